#pragma once
// The program's application object.
#include <QApplication>

// A QApplication whose event delivery lets no exception through: an event handler's exception
// (the toolkit's own code throws std::bad_alloc when memory runs out) is reported as ReportErrors
// reports it, and the event counts as not handled. The event loop cannot pass an exception on: it
// would end the program.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

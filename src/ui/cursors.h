#pragma once
// The program's own mouse cursors: eighteen 16 x 16 images with their hot spots, numbered 1 to 18.
// A control under this scheme remembers the number it was last given, so the cursor comes back
// when the mouse enters it again.
#include <vector>

#include <QCursor>
#include <QPoint>

class QWidget;

// The image and hot spot of cursor n (1 to 18); a default arrow for other numbers.
QCursor CursorOf(int n);
QPoint CursorHotSpot(int n);

// Prepares controls for the scheme: each remembers cursor 1.
void FMXCursorFormCreate(QWidget* form, const std::vector<QWidget*>& controls);
// Makes cursor n current on the control and remembers n (also a number outside 1 to 18, which
// changes no cursor).
void FMXCursorSet(QWidget* control, int n);
// FMXCursorSet with the number the control remembers.
void FMXCursorEnter(QWidget* control);
// The number the control remembers (0 for a control outside the scheme).
int FMXCursorTag(const QWidget* control);

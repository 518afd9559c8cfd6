/*
 * Builds a frameless splash window of fixed 512 x 256 size that shows the splash picture from the
 * resources, then centres it on the primary screen.
 */
#include "app/splash_frm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TSplashFrm::TSplashFrm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Form1"));
  setFixedSize(512, 256);
  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setGeometry(rect());
  image->setPixmap(QPixmap(QStringLiteral(":/splash.png")));
  // Without a primary screen, the window keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
}

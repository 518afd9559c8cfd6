#pragma once
// The splash window: a borderless 512 x 256 picture, centred on the screen.
#include <QWidget>

class TSplashFrm : public QWidget {
 public:
  TSplashFrm();
};

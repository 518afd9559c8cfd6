#pragma once
// The 3D viewport: draws a scene (scene.h) through one camera with OpenGL 3.3 core and passes
// mouse, wheel and drop events to its handlers.
//
// When no OpenGL 3.3 core context can be had, the viewport shows a message in place of the
// picture, wrapped to the view's width, and everything else keeps working (the scene is still kept
// and its data still changes; only nothing is drawn). The drawing itself is gl_renderer.h's.
//
// The mouse stays with the viewport while a button is held, also outside it.
#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/color.h"
#include "ui/control_events.h"
#include "ui/scene.h"

class TViewport3D : public TEventWidget<QWidget> {
 public:
  explicit TViewport3D(QWidget* parent = nullptr);
  ~TViewport3D() override;

  // The scene's root: objects created under it are drawn. The scene lives as long as the viewport.
  TDummy& Root();
  // The camera the view uses; null draws only the background.
  TCamera* Camera = nullptr;
  TAlphaColor Color = 0xFFC0C0C0;  // background: silver

  // Asks for a redraw at the next paint; several requests make one redraw.
  void Repaint();

  // False when OpenGL 3.3 core is not available; Message() then says so in one sentence.
  bool HasOpenGL() const;
  QString Message() const;
  // The largest texture side the driver takes, as read when the view's OpenGL came up; 0 while
  // that is unknown (before the first paint) and without OpenGL.
  int MaxTextureSize() const;

  // Renders the scene now into an image of the viewport's size (for tests and screenshots); a null
  // image without OpenGL.
  QImage RenderToImage();

  // Forces the no-OpenGL path for viewports created afterwards (tests of that path).
  static void SetOpenGLDisabledForTesting(bool disabled);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Impl;
  Impl* impl_;
};

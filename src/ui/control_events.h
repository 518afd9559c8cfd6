#pragma once
// Mouse, wheel, key and drop events of our controls, passed to handlers in the form the windows
// expect: positions in the control's own pixels, the button and the modifier keys held.
#include <functional>
#include <string>
#include <vector>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

enum class TMouseButton { Left, Right, Middle, Other };

struct TShiftState {
  bool Shift = false;
  bool Ctrl = false;  // the Control key
  bool Alt = false;
};

struct TControlEvents {
  std::function<void(TMouseButton Button, TShiftState Shift, float X, float Y)> OnMouseDown;
  std::function<void(TShiftState Shift, float X, float Y)> OnMouseMove;
  std::function<void(TMouseButton Button, TShiftState Shift, float X, float Y)> OnMouseUp;
  // One call per wheel notch: WheelDelta 120 when the wheel turns away from the user, -120 towards.
  std::function<void(TShiftState Shift, int WheelDelta)> OnMouseWheel;
  std::function<void()> OnMouseEnter;
  // Every local file name the drop carries, in order.
  std::function<void(const std::vector<std::string>& FileNames)> OnDragDrop;
  // Key, the macOS virtual key code (key_codes.h; 0 for keys the program does not use).
  std::function<void(int Key, TShiftState Shift)> OnKeyUp;

  // Translators for the widgets' event overrides; each calls its handler when one is set.
  void MousePress(QMouseEvent* e) const;
  void MouseMove(QMouseEvent* e) const;
  void MouseRelease(QMouseEvent* e) const;
  void Wheel(QWheelEvent* e);
  void KeyRelease(QKeyEvent* e) const;
  void MouseEnter() const;
  // Accepts drags that carry local files while a drop handler is set.
  void DragEnter(QDragEnterEvent* e) const;
  void Drop(QDropEvent* e) const;

 private:
  int wheel_remainder_ = 0;  // eighths of a degree not yet a whole notch
};

TShiftState ShiftStateOf(int qt_modifiers);

// A widget whose mouse, wheel, enter, key-release and drop events go to its Events handlers; a
// key release without a handler goes on to the widget's parent as usual.
template <class Base>
class TEventWidget : public Base {
 public:
  using Base::Base;
  TControlEvents Events;

 protected:
  void mousePressEvent(QMouseEvent* e) override { Events.MousePress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { Events.MouseMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Events.MouseRelease(e); }
  void wheelEvent(QWheelEvent* e) override { Events.Wheel(e); }
  void enterEvent(QEnterEvent*) override { Events.MouseEnter(); }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (Events.OnKeyUp)
      Events.KeyRelease(e);
    else
      Base::keyReleaseEvent(e);
  }
  void dragEnterEvent(QDragEnterEvent* e) override { Events.DragEnter(e); }
  void dropEvent(QDropEvent* e) override { Events.Drop(e); }
};

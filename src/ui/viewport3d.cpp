#include "ui/viewport3d.h"

#include <functional>

#include <QLabel>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSurfaceFormat>

#include "ui/gl_renderer.h"

namespace {

bool gl_disabled_for_testing = false;

const char* const kNoOpenGLMessage = "No 3D view: this system offers no OpenGL 3.3 core profile.";
const char* const kOpenGLFailedMessage = "No 3D view: the OpenGL driver could not set up the drawing.";

QSurfaceFormat RequestedFormat() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  f.setAlphaBufferSize(8);
  return f;
}

bool IsDesktopOpenGL33(const QOpenGLContext& context) {
  const QSurfaceFormat f = context.format();
  return !context.isOpenGLES() &&
         (f.majorVersion() > 3 || (f.majorVersion() == 3 && f.minorVersion() >= 3));
}

// Whether a desktop OpenGL 3.3 context can be created and made current here; asked once per run,
// on a context of its own, so that a driver without it never reaches the widget.
bool OpenGL33Available() {
  static const bool available = [] {
    QOpenGLContext context;
    context.setFormat(RequestedFormat());
    if (!context.create() || !IsDesktopOpenGL33(context)) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    context.doneCurrent();
    return true;
  }();
  return available;
}

}  // namespace

// The OpenGL surface of a viewport: renders the viewport's scene, and reports a context that
// turns out unusable after all.
class TGLView final : public QOpenGLWidget {
 public:
  TGLView(TViewport3D& owner, std::function<void()> on_failure)
      : QOpenGLWidget(&owner), owner_(owner), on_failure_(std::move(on_failure)) {
    setFormat(RequestedFormat());
    // The viewport itself takes the mouse and drops.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  ~TGLView() override {
    ReleaseGL();
    // The base class frees the context after this object's part is gone.
    if (context()) disconnect(context(), nullptr, this, nullptr);
  }

  bool Failed() const { return failed_; }
  int MaxTextureSize() const { return renderer_.MaxTextureSize(); }

 protected:
  void initializeGL() override {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGL(); },
            Qt::DirectConnection);
    if (!IsDesktopOpenGL33(*context()) || !renderer_.Initialize()) Fail();
  }

  void paintGL() override {
    if (failed_) return;
    const qreal ratio = devicePixelRatio();
    renderer_.Render(owner_.Root(), owner_.Camera, owner_.Color, int(width() * ratio),
                     int(height() * ratio));
  }

 private:
  void Fail() {
    if (failed_) return;
    failed_ = true;
    // Not from inside the widget's own initialisation: the viewport replaces it afterwards.
    QMetaObject::invokeMethod(&owner_, on_failure_, Qt::QueuedConnection);
  }

  void ReleaseGL() {
    if (!context()) return;
    makeCurrent();
    renderer_.Release();
    doneCurrent();
  }

  TViewport3D& owner_;
  std::function<void()> on_failure_;
  TGLRenderer renderer_;
  bool failed_ = false;
};

struct TViewport3D::Impl {
  TDummy root;
  TGLView* view = nullptr;    // null without OpenGL
  QLabel* message = nullptr;  // shown in place of the view
  QString message_text;
};

TViewport3D::TViewport3D(QWidget* parent) : TEventWidget<QWidget>(parent), impl_(new Impl) {
  setMouseTracking(true);
  setAcceptDrops(true);
  if (!gl_disabled_for_testing && OpenGL33Available()) {
    impl_->view = new TGLView(*this, [this] {
      delete impl_->view;
      impl_->view = nullptr;
      impl_->message_text = kOpenGLFailedMessage;
      impl_->message->setText(impl_->message_text);
      impl_->message->show();
      update();
    });
  } else {
    impl_->message_text = kNoOpenGLMessage;
  }
  impl_->message = new QLabel(impl_->message_text, this);
  impl_->message->setAlignment(Qt::AlignCenter);
  // Wrapped within a margin: the view is often narrower than the sentence, whose ends would
  // otherwise be cut off.
  impl_->message->setWordWrap(true);
  impl_->message->setMargin(8);
  impl_->message->setAttribute(Qt::WA_TransparentForMouseEvents);
  impl_->message->setVisible(!impl_->view);
}

TViewport3D::~TViewport3D() {
  // The view draws the scene: it goes first.
  delete impl_->view;
  delete impl_;
}

TDummy& TViewport3D::Root() { return impl_->root; }

void TViewport3D::Repaint() {
  if (impl_->view)
    impl_->view->update();
  else
    update();
}

bool TViewport3D::HasOpenGL() const { return impl_->view && !impl_->view->Failed(); }

QString TViewport3D::Message() const { return HasOpenGL() ? QString() : impl_->message_text; }

int TViewport3D::MaxTextureSize() const { return HasOpenGL() ? impl_->view->MaxTextureSize() : 0; }

QImage TViewport3D::RenderToImage() {
  if (!HasOpenGL()) return QImage();
  impl_->view->setGeometry(rect());
  QImage image = impl_->view->grabFramebuffer();
  if (!HasOpenGL()) return QImage();  // the context failed while it was being set up
  return image;
}

void TViewport3D::SetOpenGLDisabledForTesting(bool disabled) { gl_disabled_for_testing = disabled; }

void TViewport3D::paintEvent(QPaintEvent*) {
  if (HasOpenGL()) return;
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(Color));
}

void TViewport3D::resizeEvent(QResizeEvent*) {
  if (impl_->view) impl_->view->setGeometry(rect());
  impl_->message->setGeometry(rect());
}


/*
 * Puts the library's windows on the screen as Qt widgets. A WidgetSurface is called from the
 * library's side and turns its calls into tasks, while its Canvas lives on the application's
 * thread, holds the pixels and posts the user's actions back as window messages. They are tied by
 * a shared QPointer, which becomes null when Qt deletes the widget, so each task looks at it
 * first. WidgetOf finds a window's canvas again, for use as a parent.
 */
#include "modules/desktop/surface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <span>

#include "modules/desktop/application.h"
#include "modules/desktop/conversions.h"

namespace dqv {
namespace {

using Kind = SurfaceRequest::Kind;

/// 0 for a key that has no code.
WPARAM VirtualKey(int key) {
  constexpr std::pair<int, WPARAM> kNamed[] = {
      {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
      {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
      {Qt::Key_Delete, VK_DELETE},
  };
  for (const auto& [known, code] : kNamed) {
    if (key == known) return code;
  }
  // For the space, digits and capital letters Qt's key number and the virtual key code are the
  // same ASCII value. Qt reports a letter as its capital, so the A key gives 0x41 with or without
  // Shift.
  return key == ' ' || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ? key : 0;
}

Qt::WindowFlags FlagsFor(const SurfaceRequest& request) {
  if (request.kind == Kind::Child) return Qt::Widget;
  if (request.kind == Kind::Overlay) {
    // An overlay is kept from the window manager and lets the mouse through to whatever lies
    // below.
    return Qt::Window | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint;
  }
  return Qt::WindowFlags(request.kind == Kind::ModalWindow ? Qt::Dialog : Qt::Window)
      .setFlag(Qt::FramelessWindowHint, !request.hasFrame)
      .setFlag(Qt::WindowStaysOnTopHint, request.isTopmost);
}

QRect DefaultPlace() {
  QRect place(0, 0, 320, 200);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) place.moveCenter(screen->availableGeometry().center());
  return place;
}

/// Shows what was drawn on a window, and posts the user's actions to it.
class Canvas : public QWidget {
 public:
  Canvas(const SurfaceRequest& request, QWidget* parent)
      : QWidget(parent, FlagsFor(request)), window_(request.window), kind_(request.kind) {
    setWindowTitle(ToQt(request.title));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (kind_ == Kind::ModalWindow) setWindowModality(Qt::ApplicationModal);
    // A window without a rectangle is centred at its default size, while a child keeps its empty
    // one.
    Move(isWindow() && request.rect.IsRectEmpty() ? DefaultPlace() : ToQt(request.rect));
  }

  HWND Window() const { return window_; }

  void Move(const QRect& rect) {
    // Set before the geometry, so that resizeEvent sees no change and posts no WM_SIZE for a size
    // the library chose. After a move to 320 by 200, only a different size, such as 400 by 300
    // from the user's dragging, is reported.
    knownSize_ = rect.size();
    setGeometry(rect);
  }

  void ShowOrHide(bool isWanted) {
    // Asked before setVisible changes the answer, so that showing a visible window again does not
    // take the focus.
    const bool isNew = isWanted && isHidden();
    setVisible(isWanted);
    if (isNew && isWindow() && kind_ != Kind::Overlay) activateWindow();
  }

  void Present(const Pixmap& part, CPoint corner, CSize wholeSize) {
    // A new size starts from the window colour with the earlier picture at the top left, so areas
    // that are not presented again keep what they showed.
    if (pixels_.Size() != wholeSize) {
      const Pixmap earlier = std::exchange(pixels_, Pixmap(wholeSize));
      pixels_.Fill(pixels_.Bounds(), kWindowColour);
      pixels_.Paste(earlier, {});
    }
    // Qt wants the top byte set even where it means nothing.
    for (Pixel& pixel : std::span(part.Row(0), part.Count())) pixel |= kOpaque;
    pixels_.Paste(part, corner);
    const QRect area = ToQt(CRect(corner, part.Size()));
    // The mask grows with each part, so an overlay covers only the places that were drawn on.
    if (kind_ == Kind::Overlay) setMask(mask() + area);
    update(area);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // The widget may be larger than the picture until the window has drawn itself at the new size.
    painter.fillRect(event->rect(), QColor(kWindowColour));
    const CSize size = pixels_.Size();
    // This QImage only wraps the pixels, which stay in place while it is drawn.
    painter.drawImage(0, 0, QImage(reinterpret_cast<uchar*>(pixels_.Row(0)), size.cx, size.cy, QImage::Format_RGB32));
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (const WPARAM key = VirtualKey(event->key())) PostMessage(window_, WM_KEYDOWN, key);
  }

  void resizeEvent(QResizeEvent* /*event*/) override {
    // The exchange stores the new size and compares the one before it, so a repeated size posts
    // nothing.
    if (std::exchange(knownSize_, size()) != size()) PostMessage(window_, WM_SIZE, 0, MAKELPARAM(width(), height()));
  }

  void closeEvent(QCloseEvent* event) override {
    // The window decides what the user's click means. A client that quits closes it too, and gives up if it refuses.
    event->setAccepted(!event->spontaneous());
    PostMessage(window_, WM_CLOSE);
  }

 private:
  HWND window_;
  Kind kind_;
  QSize knownSize_;
  Pixmap pixels_;
};

class WidgetSurface final : public Surface {
 public:
  // Does not wait for the task, which keeps the shared pointer alive by itself. It is queued
  // before application_ is destroyed, and so ahead of the check that may end our application.
  ~WidgetSurface() override {
    application_.Post([canvas = canvas_] {
      if (!*canvas) return;
      (*canvas)->hide();
      // We may have been called by one of the client's controls on it.
      std::exchange(*canvas, nullptr)->deleteLater();
    });
  }

  bool Open(const SurfaceRequest& request) {
    return application_.Ask([request, canvas = canvas_] {
      if (!Application::CanShowWidgets()) return false;
      QWidget* parent = WidgetOf(request.parent);
      // A child whose parent has no canvas is not made, since without a parent it would become a
      // window of its own.
      if (parent != nullptr || request.kind != Kind::Child) *canvas = new Canvas(request, parent);
      return !canvas->isNull();
    });
  }

  // Empty when the widget is gone as well as when the application does not answer.
  std::optional<CRect> Rect() const override {
    return application_.Ask(
        [canvas = canvas_] { return *canvas ? std::optional(FromQt((*canvas)->geometry())) : std::nullopt; });
  }

  void Move(const CRect& rect) override {
    Change([rect](Canvas& canvas) { canvas.Move(ToQt(rect)); });
  }

  void SetVisible(bool isVisible) override {
    Change([isVisible](Canvas& canvas) { canvas.ShowOrHide(isVisible); });
  }

  void Present(const Pixmap& pixels, const CRect& area) override {
    // The part is taken out on the caller's thread, and Canvas::Present then writes to it on the
    // application's.
    Change([part = pixels.Copy(area), area, size = pixels.Size()](Canvas& canvas) {
      canvas.Present(part, area.TopLeft(), size);
    });
  }

  // Qt allows the use of widgets only on their own thread, so other callers get null.
  QWidget* Widget() const override { return application_.IsCalledOnClientsThread() ? canvas_->data() : nullptr; }

 private:
  // Waits for the change, but drops it silently if the widget is gone. The function must own what
  // it uses, because the task may still run after Run has given up; the callers therefore capture
  // by value.
  void Change(const std::function<void(Canvas&)>& change) {
    application_.Run([canvas = canvas_, change] {
      if (*canvas) change(**canvas);
    });
  }

  Application application_;
  /// Used only on the application's thread, by tasks that may outlive this object.
  std::shared_ptr<QPointer<Canvas>> canvas_ = std::make_shared<QPointer<Canvas>>();
};

}  // namespace

std::unique_ptr<Surface> CreateWidgetSurface(const SurfaceRequest& request) {
  auto surface = std::make_unique<WidgetSurface>();
  // If Open gave up waiting, the destructor's task follows the one that makes the canvas and
  // removes it.
  return surface->Open(request) ? std::move(surface) : nullptr;
}

// Call it only on the application's thread. A window without a canvas gives null, which leaves a
// dialog without a parent.
QWidget* WidgetOf(HWND window) {
  if (window == nullptr) return nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    // The list holds the client's own widgets too, and the cast passes over those.
    const auto* canvas = dynamic_cast<Canvas*>(widget);
    if (canvas != nullptr && canvas->Window() == window) return widget;
  }
  return nullptr;
}

}  // namespace dqv

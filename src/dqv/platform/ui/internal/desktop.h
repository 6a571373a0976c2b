#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dqv/platform/image/pixmap.h"
#include "dqv/platform/ui/font.h"
#include "dqv/platform/ui/internal/chooser.h"
#include "dqv/platform/ui/internal/screen.h"
#include "dqv/platform/ui/messagequeue.h"

class QWidget;

namespace dqv {

/// What a window shows where nothing has been drawn.
inline constexpr Pixel kWindowColour = 0xFFF0F0F0;

struct SurfaceRequest {
  enum class Kind {
    Window,
    ModalWindow,
    Child,
    Overlay,  ///< Lies over everything, takes no input, and covers only what has been drawn on it.
  };

  Kind kind = Kind::Window;
  HWND window = nullptr;  ///< Is sent the keys, the changes of size and the request to close.
  HWND parent = nullptr;
  CString title = {};
  CRect rect;
  bool hasFrame = false;
  bool isTopmost = false;
};

/// The part of a window that is on the screen. It starts hidden and remembers what was drawn on it.
class Surface {
 public:
  virtual ~Surface() = default;

  /// On the screen, or in the parent for a child. Nothing once the display is gone.
  virtual std::optional<CRect> Rect() const = 0;
  virtual void Move(const CRect& rect) = 0;
  virtual void SetVisible(bool isVisible) = 0;
  /// Shows that area of the pixels, and keeps no reference to them.
  virtual void Present(const Pixmap& pixels, const CRect& area) = 0;
  /// Null unless the client runs the Qt application, and calls on its thread.
  virtual QWidget* Widget() const = 0;
};

/// Whatever needs a screen or a font; the desktop module implements it. Any thread may call. Text needs no display, and
/// without one everything else gives its empty result.
class Desktop {
 public:
  /// One line on a transparent ground: the top byte of each pixel is its opacity.
  virtual Pixmap RenderText(const CString& text, const LOGFONT& font, COLORREF colour) = 0;

  virtual std::vector<MonitorInfo> Monitors() = 0;
  virtual std::unique_ptr<Surface> CreateSurface(const SurfaceRequest& request) = 0;

  // These three deliver the caller's messages while they wait.

  /// False when it could not be shown.
  virtual bool ShowMessage(HWND owner, const CString& text, const CString& caption, UINT type) = 0;
  /// The chosen path, empty when there is none.
  virtual CString Choose(const ChooserRequest& request) = 0;
  /// Also ends when the display is lost or the client's Qt application quits.
  virtual void WaitUntil(const std::function<bool()>& isDone) = 0;

 protected:
  ~Desktop() = default;
};

/// Opens the module on first use, for good. Null when it is missing.
DQV_API Desktop* TheDesktop();
/// The same, but null at once when the environment names no display.
DQV_API Desktop* DesktopWithDisplay();

/// What the module exports.
extern "C" DQV_API Desktop* DqvOpenDesktop();

}  // namespace dqv

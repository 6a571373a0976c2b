// The desktop module: the one place where the library meets Qt.

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "dqv/platform/ui/internal/desktop.h"
#include "modules/desktop/application.h"
#include "modules/desktop/conversions.h"
#include "modules/desktop/dialogs.h"
#include "modules/desktop/screens.h"
#include "modules/desktop/surface.h"

namespace dqv {
namespace {

QFont FontFor(const LOGFONT& description) {
  constexpr int kUsualHeight = 12;
  constexpr int kLargestHeight = 4096;
  // The limit keeps the square of the height, taken below, within an int.
  const int height = std::clamp(description.lfHeight, -kLargestHeight, kLargestHeight);
  QFont font;
  if (description.lfFaceName[0] != '\0') font.setFamilies({ToQt(CString(description.lfFaceName))});
  font.setPixelSize(height != 0 ? std::abs(height) : kUsualHeight);
  // A positive height means the whole line, a negative one the characters alone. The first guess
  // is therefore scaled by what it measures: for a height of 20 that measures 24, 400 / 24 gives
  // 16 pixels.
  if (height > 0) font.setPixelSize(std::max(height * height / std::max(QFontMetrics(font).height(), 1), 1));
  // A weight of 0 leaves the font's own, and 1000 is the largest that Qt takes.
  if (description.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::min(description.lfWeight, 1000)));
  font.setItalic(description.lfItalic != 0);
  font.setUnderline(description.lfUnderline != 0);
  font.setStrikeOut(description.lfStrikeOut != 0);
  return font;
}

Pixmap PaintText(const QString& text, const QFont& font, COLORREF colour) {
  const QFontMetrics metrics(font);
  // Slanted letters can reach beyond the advance, so the wider measure counts. Empty text still
  // gets a width of 1.
  const CSize size(std::max({metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1, 1}),
                   metrics.height());
  if (!Pixmap::IsPossible(size)) return {};
  QImage image(size.cx, size.cy, QImage::Format_ARGB32);
  // A new QImage has undefined contents.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(QColor(ToPixel(colour)));
  painter.drawText(0, metrics.ascent(), text);
  // The painter must let go of the image before it is moved away.
  painter.end();
  return FromQt(std::move(image));
}

// The methods that make a temporary Application hold it until their call is finished. If nobody
// else holds one, our own application starts and ends within that call, so a caller with much to
// do gains by keeping an Application.
class QtDesktop final : public Desktop {
 public:
  Pixmap RenderText(const CString& text, const LOGFONT& font, COLORREF colour) override {
    return Application().Ask([=] {
      // Fonts need a QGuiApplication but no display, so text is painted under "offscreen" too.
      const bool hasFonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
      return hasFonts ? PaintText(ToQt(text), FontFor(font), colour) : Pixmap();
    });
  }

  std::vector<MonitorInfo> Monitors() override { return Application().Ask(ListMonitors); }

  std::unique_ptr<Surface> CreateSurface(const SurfaceRequest& request) override {
    return CreateWidgetSurface(request);
  }

  bool ShowMessage(HWND owner, const CString& text, const CString& caption, UINT type) override {
    return RunMessageBox(owner, text, caption, type);
  }

  CString Choose(const ChooserRequest& request) override { return RunChooser(request); }

  void WaitUntil(const std::function<bool()>& isDone) override { Application().WaitUntil(isDone); }
};

constinit QtDesktop desktop;

}  // namespace

// The object is static, so the caller must not delete it.
Desktop* DqvOpenDesktop() { return &desktop; }

}  // namespace dqv

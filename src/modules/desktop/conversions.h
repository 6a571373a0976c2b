/*
 * Converts text, rectangles and images between Qt and the library, with ANSI text passing through
 * UTF-8 both ways.
 */
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/image/pixmap.h"

namespace dqv {

inline QString ToQt(const Utf8Text& text) { return QString::fromStdString(text.str()); }
inline QString ToQt(const CString& text) { return ToQt(AnsiToUtf8(text)); }
inline QRect ToQt(const CRect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

inline Utf8Text ToUtf8(const QString& text) { return Utf8Text(text.toStdString()); }
inline CString FromQt(const QString& text) { return Utf8ToAnsi(ToUtf8(text)); }
// Built from the size, since QRect counts its right edge inclusively: 319 for a width of 320 at 0.
inline CRect FromQt(const QRect& rect) { return {CPoint(rect.x(), rect.y()), CSize(rect.width(), rect.height())}; }

/// Takes over the pixels of a 32-bit image.
inline Pixmap FromQt(QImage image) {
  const auto owner = std::make_shared<QImage>(std::move(image));
  auto* const pixels = reinterpret_cast<Pixel*>(owner->bits());
  // The pointer handed over shares ownership of the QImage, which keeps the pixels alive.
  return pixels != nullptr ? Pixmap({owner->width(), owner->height()}, {owner, pixels}) : Pixmap();
}

}  // namespace dqv

// The members of CDC that touch pixels.

#include <cmath>

#include "dqv/platform/ui/dc.h"
#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/internal/devicecontext.h"

namespace dqv {
namespace {

// Needed since a mapped rectangle can have its right before its left, or its bottom before its
// top, when an axis is flipped.
CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

// The part of a logical rectangle that may be drawn, in device pixels. It is put upright before
// the intersection, because in a mode whose y grows upwards the mapped top lies below the mapped
// bottom.
CRect ClippedArea(const DeviceContext& context, const CRect& logical) {
  return Normalized(context.mapping.ToDevice(logical)) & context.clip;
}

// Shifts by the distance between the two points and keeps the size: a corner at (12, 7), moved
// from (10, 5) to (0, 0), lands on (2, 2).
CRect Moved(const CRect& rect, CPoint from, CPoint to) {
  return {CPoint(rect.left - from.x + to.x, rect.top - from.y + to.y), rect.Size()};
}

/// Fills `area` of the target from the source, whose point `from` lands on `to`.
void CopyArea(const Pixmap& target, const CRect& area, CPoint to, const Pixmap& source, CPoint from) {
  // The source's bounds in the target's coordinates, cut to the area. Target pixels that the
  // source does not reach keep their colour.
  const CRect readable = Moved(source.Bounds(), from, to) & area;
  if (readable.IsRectEmpty()) return;
  // Through a copy, since the two may be one bitmap.
  target.Paste(source.Copy(Moved(readable, to, from)), readable.TopLeft());
}

/// The same where the rectangle `from` lands on `to`; either may be upside down or mirrored.
void StretchArea(const Pixmap& target, const CRect& area, const CRect& to, const Pixmap& source, const CRect& from) {
  // Maps a pixel's centre back to the source. When 2 pixels are stretched to 4, target pixel 1
  // gives 1.5 * 2 / 4 = 0.75 and reads pixel 0, while pixel 2 gives 1.25 and reads pixel 1. A
  // negative size flips the direction without a special case.
  const auto across = [](int at, LONG toStart, LONG toSize, LONG fromStart, LONG fromSize) {
    return static_cast<LONG>(std::floor(fromStart + (at + 0.5 - toStart) * fromSize / toSize));
  };
  // Starting from the target's own pixels keeps those that have no counterpart in the source. The
  // result goes back only after the loop, so the source is still unchanged while it is read, even
  // when it is the same bitmap.
  const Pixmap stretched = target.Copy(area);
  for (int y = 0; y < stretched.Size().cy; ++y) {
    for (int x = 0; x < stretched.Size().cx; ++x) {
      const CPoint at(across(area.left + x, to.left, to.Width(), from.left, from.Width()),
                      across(area.top + y, to.top, to.Height(), from.top, from.Height()));
      if (source.Bounds().PtInRect(at)) stretched.Row(y)[x] = source.Row(at.y)[at.x];
    }
  }
  target.Paste(stretched, area.TopLeft());
}

}  // namespace

// The clip is kept in device pixels, so the logical result depends on the current mapping and can
// be upside down.
BOOL CDC::GetClipBox(CRect* rect) const {
  *rect = m_hDC != nullptr ? m_hDC->mapping.ToLogical(m_hDC->clip) : CRect();
  return m_hDC != nullptr && !m_hDC->clip.IsRectEmpty();
}

// Can only narrow the clip, since the new area is intersected with the old one.
void CDC::IntersectClipRect(const CRect& rect) {
  if (m_hDC != nullptr) m_hDC->clip = ClippedArea(*m_hDC, rect);
}

COLORREF CDC::GetPixel(int x, int y) const {
  if (m_hDC == nullptr) return CLR_INVALID;
  const CPoint at = m_hDC->mapping.ToDevice(CPoint(x, y));
  // The clip test also guards the row and column used as indexes, so the clip must never reach
  // beyond the pixels.
  return m_hDC->clip.PtInRect(at) ? ToColour(m_hDC->pixels.Row(at.y)[at.x]) : CLR_INVALID;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
  if (m_hDC == nullptr) return;
  const CRect area = ClippedArea(*m_hDC, rect);
  // Set even when the clip leaves nothing to fill.
  m_hDC->backgroundColour = colour;
  m_hDC->pixels.Fill(area, ToPixel(colour));
  m_hDC->Changed(area);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY, DWORD operation) {
  if (m_hDC == nullptr || source == nullptr || source->m_hDC == nullptr || operation != SRCCOPY) return FALSE;
  const DeviceContext& origin = *source->m_hDC;
  // Each rectangle goes through its own context's mapping, so one logical size can become two
  // different pixel sizes.
  const CRect to = m_hDC->mapping.ToDevice(CRect(CPoint(x, y), CSize(width, height)));
  const CRect from = origin.mapping.ToDevice(CRect(CPoint(sourceX, sourceY), CSize(width, height)));
  const CRect area = Normalized(to) & m_hDC->clip;
  // At one scale the sizes can still differ by a rounding, which must not blur the picture.
  if (m_hDC->mapping.HasScaleOf(origin.mapping)) {
    // A shift is enough even if both are upside down, because their first corners still
    // correspond.
    CopyArea(m_hDC->pixels, area, to.TopLeft(), origin.pixels, from.TopLeft());
  } else {
    StretchArea(m_hDC->pixels, area, to, origin.pixels, from);
  }
  m_hDC->Changed(area);
  return TRUE;
}

BOOL CDC::DrawPixels(int x, int y, const Pixmap& pixels, bool hasAlpha) {
  if (m_hDC == nullptr || !pixels) return FALSE;
  const CPoint corner = m_hDC->mapping.ToDevice(CPoint(x, y));
  const CRect area = CRect(corner, pixels.Size()) & m_hDC->clip;
  // Cuts off what the clip hides: with the corner at x = -3 and the clip starting at 0, the copy
  // begins at column 3. Equal sizes mean that nothing was cut, so no copy is needed.
  const Pixmap inside = area.Size() == pixels.Size() ? pixels : pixels.Copy(Moved(area, corner, {}));
  if (hasAlpha) {
    m_hDC->pixels.Blend(inside, area.TopLeft());
  } else {
    m_hDC->pixels.Paste(inside, area.TopLeft());
  }
  m_hDC->Changed(area);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
  // Asks for the desktop without checking for a display, since text on a bitmap needs none.
  Desktop* desktop = m_hDC != nullptr ? TheDesktop() : nullptr;
  return desktop != nullptr &&
         DrawPixels(x, y, desktop->RenderText(text, m_hDC->fontDescription, m_hDC->textColour), true);
}

Pixmap CDC::GetPixels() {
  if (m_hDC == nullptr) return {};
  // Whoever paints on the returned pixels does not call Changed, so the context has to remember
  // that they may differ from what was last shown.
  m_hDC->werePixelsHandedOut = true;
  return m_hDC->pixels;
}

}  // namespace dqv

/*
 * Implements drawing contexts as a thin owner, CDC, around a heap-allocated DeviceContext that
 * holds the pixels, clip, colours, font and coordinate mapping. Setters return the previous value,
 * so a caller can restore it later. Calls on a CDC without a context do nothing and return a null,
 * zero or CLR_INVALID result. Contexts for a window or for the screen are made with a callback
 * that presents changed pixels on a surface; memory contexts have none and draw into a selected
 * bitmap.
 */
#include "dqv/platform/ui/dc.h"

#include <array>

#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/internal/devicecontext.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {
namespace {

template <class Value>
Value Get(HDC context, Value Mapping::*field) {
  return context != nullptr ? context->mapping.*field : Value();
}

CPoint SetOrigin(HDC context, CPoint Mapping::*origin, CPoint value) {
  return context != nullptr ? std::exchange(context->mapping.*origin, value) : CPoint();
}

// Extents change only in the isotropic and anisotropic modes, and never to zero. A null context
// reads as mode 0 and is refused by the same test. A refusal returns the current extent, which
// looks just like the previous one that a success returns.
CSize SetExtent(HDC context, CSize Mapping::*extent, CSize value) {
  const bool isAllowed = Get(context, &Mapping::mode) >= MM_ISOTROPIC && value.cx != 0 && value.cy != 0;
  return isAllowed ? std::exchange(context->mapping.*extent, value) : Get(context, extent);
}

}  // namespace

CDC::~CDC() { DeleteDC(); }

// The null test comes first because Attach would refuse a second context and the new one would
// then leak.
BOOL CDC::CreateCompatibleDC(const CDC* /*model*/) { return m_hDC == nullptr && Attach(new DeviceContext); }

BOOL CDC::Attach(HDC context) {
  if (context == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = m_hAttribDC = context;
  return TRUE;
}

HDC CDC::Detach() {
  m_hAttribDC = nullptr;
  return std::exchange(m_hDC, nullptr);
}

BOOL CDC::DeleteDC() {
  const std::unique_ptr<DeviceContext> context(Detach());
  // Pixels that were handed out may have been written to directly, so the whole area is reported
  // as changed. This must happen while the context still exists.
  if (context && context->werePixelsHandedOut) context->Changed(context->pixels.Bounds());
  return context != nullptr;
}

// Refused when the context presents to a surface, or when the bitmap has no pixels. The clip is
// reset to the new bitmap's bounds. The context stores the CBitmap's address without owning it.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  const Pixmap pixels = bitmap != nullptr ? bitmap->GetPixels() : Pixmap();
  if (m_hDC == nullptr || m_hDC->present || !pixels) return nullptr;
  m_hDC->pixels = pixels;
  m_hDC->clip = pixels.Bounds();
  return std::exchange(m_hDC->bitmap, bitmap);
}

CFont* CDC::SelectObject(CFont* font) {
  if (m_hDC == nullptr || font == nullptr || !font->GetLogFont(&m_hDC->fontDescription)) return nullptr;
  return std::exchange(m_hDC->font, font);
}

COLORREF CDC::GetBkColor() const { return m_hDC != nullptr ? m_hDC->backgroundColour : CLR_INVALID; }

COLORREF CDC::SetBkColor(COLORREF colour) {
  return m_hDC != nullptr ? std::exchange(m_hDC->backgroundColour, colour) : CLR_INVALID;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
  return m_hDC != nullptr ? std::exchange(m_hDC->textColour, colour) : CLR_INVALID;
}

int CDC::GetMapMode() const { return Get(m_hDC, &Mapping::mode); }

// Returns the previous mode, or 0 on refusal. Text mode maps one unit to one pixel, and the
// fixed-unit modes set both extents from the table. The two scalable modes keep the extents in
// force, as a starting point for SetWindowExt and SetViewportExt. Origins stay as they are in
// every mode.
int CDC::SetMapMode(int mode) {
  if (m_hDC == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  Mapping& mapping = m_hDC->mapping;
  if (mode == MM_TEXT) {
    mapping.windowExtent = mapping.viewportExtent = {1, 1};
  } else if (mode <= MM_TWIPS) {
    constexpr std::array kUnitsPerInch = {254, 2540, 100, 1000, 1440};
    // The index relies on the modes from MM_LOMETRIC to MM_TWIPS being consecutive, in the table's
    // order. MM_LOMETRIC takes entry 0, so 254 units span one inch of pixels.
    mapping.windowExtent = {kUnitsPerInch[mode - MM_LOMETRIC], kUnitsPerInch[mode - MM_LOMETRIC]};
    // The negative height makes logical y grow upwards.
    mapping.viewportExtent = {kPixelsPerInch, -kPixelsPerInch};
  }
  return std::exchange(mapping.mode, mode);
}

CSize CDC::GetWindowExt() const { return Get(m_hDC, &Mapping::windowExtent); }
CSize CDC::GetViewportExt() const { return Get(m_hDC, &Mapping::viewportExtent); }

CPoint CDC::SetWindowOrg(int x, int y) { return SetOrigin(m_hDC, &Mapping::windowOrigin, {x, y}); }
CPoint CDC::SetViewportOrg(int x, int y) { return SetOrigin(m_hDC, &Mapping::viewportOrigin, {x, y}); }
CSize CDC::SetWindowExt(int width, int height) { return SetExtent(m_hDC, &Mapping::windowExtent, {width, height}); }
CSize CDC::SetViewportExt(int width, int height) { return SetExtent(m_hDC, &Mapping::viewportExtent, {width, height}); }

void CDC::LPtoDP(CRect* rect) const {
  if (m_hDC != nullptr) *rect = m_hDC->mapping.ToDevice(*rect);
}

void CDC::DPtoLP(CRect* rect) const {
  if (m_hDC != nullptr) *rect = m_hDC->mapping.ToLogical(*rect);
}

CClientDC::CClientDC(CWnd* window) {
  if (window == nullptr) {
    CreateCompatibleDC(nullptr);
  } else if (HWND handle = window->m_hWnd) {
    // The callback captures the handle, not the window's address, and looks the window up each
    // time, since the window may be gone when the context reports its changes. A window without a
    // handle leaves this object with no context.
    Attach(new DeviceContext(window->ClientPixels(), [handle](const Pixmap& pixels, const CRect& area) {
      const CWnd* stillThere = CWnd::FromHandle(handle);
      if (stillThere != nullptr && stillThere->surface_) stillThere->surface_->Present(pixels, area);
    }));
  }
}

// The caller owns the result and can pass it to CDC::Attach, whose DeleteDC frees it. Null when
// there is no display or no overlay.
HDC CreateScreenDC(const CRect& area) {
  Desktop* desktop = DesktopWithDisplay();
  if (desktop == nullptr) return nullptr;
  const std::shared_ptr<Surface> overlay =
      desktop->CreateSurface({.kind = SurfaceRequest::Kind::Overlay, .rect = area});
  if (!overlay) return nullptr;
  // The callback's shared pointer keeps the overlay alive as long as the context holds the
  // callback. The overlay is made visible only after pixels have been presented to it.
  return new DeviceContext(Pixmap(area.Size()), [overlay](const Pixmap& pixels, const CRect& changed) {
    overlay->Present(pixels, changed);
    overlay->SetVisible(true);
  });
}

}  // namespace dqv

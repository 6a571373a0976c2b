#pragma once

#include "dqv/platform/ui/bitmap.h"
#include "dqv/platform/ui/font.h"

namespace dqv {

class CWnd;

/// Owned by the `CDC` that it is attached to.
using HDC = struct DeviceContext*;

// In the modes from MM_LOMETRIC to MM_TWIPS, y grows upwards.
inline constexpr int MM_TEXT = 1;       ///< Pixels.
inline constexpr int MM_LOMETRIC = 2;   ///< 0.1 mm.
inline constexpr int MM_HIMETRIC = 3;   ///< 0.01 mm.
inline constexpr int MM_LOENGLISH = 4;  ///< 0.01 inch.
inline constexpr int MM_HIENGLISH = 5;  ///< 0.001 inch.
inline constexpr int MM_TWIPS = 6;      ///< 1/1440 inch.
inline constexpr int MM_ISOTROPIC = 7;  ///< By the extents, with the smaller of the two scales on both axes.
inline constexpr int MM_ANISOTROPIC = 8;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

/// Draws on a bitmap or a window, in logical units, and belongs to one thread at a time. Setters return the earlier
/// value. Without a context nothing is drawn, and every result is zero, null or `CLR_INVALID`.
class DQV_API CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  /// A context for drawing on bitmaps. All have one format, so the model may be null. FALSE when there is one already.
  BOOL CreateCompatibleDC(const CDC* model);
  BOOL Attach(HDC context);
  HDC Detach();
  BOOL DeleteDC();
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL IsPrinting() const { return m_bPrinting; }

  /// The object selected before; null when this one holds nothing, and for a bitmap in a window's context. A bitmap's
  /// pixels outlive it while they are selected. Selecting a bitmap lifts the clipping.
  CBitmap* SelectObject(CBitmap* bitmap);
  CFont* SelectObject(CFont* font);

  COLORREF GetBkColor() const;
  COLORREF SetBkColor(COLORREF colour);
  COLORREF SetTextColor(COLORREF colour);

  int GetMapMode() const;
  int SetMapMode(int mode);
  CPoint SetWindowOrg(int x, int y);
  CPoint SetViewportOrg(int x, int y);
  /// The extents can be set only in the last two modes, and never to zero.
  CSize GetWindowExt() const;
  CSize SetWindowExt(int width, int height);
  CSize GetViewportExt() const;
  CSize SetViewportExt(int width, int height);
  void LPtoDP(CRect* rect) const;
  void DPtoLP(CRect* rect) const;

  /// The area that drawing can change. FALSE when it is empty.
  BOOL GetClipBox(CRect* rect) const;
  void IntersectClipRect(const CRect& rect);

  COLORREF GetPixel(int x, int y) const;
  /// Also makes the colour the background colour.
  void FillSolidRect(const CRect& rect, COLORREF colour);
  /// Stretches when the two contexts differ in scale. `SRCCOPY` is the only operation.
  BOOL BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY, DWORD operation);
  /// Pixel for pixel, whatever the scale; with `hasAlpha` the top byte of each is its opacity.
  BOOL DrawPixels(int x, int y, const Pixmap& pixels, bool hasAlpha);
  /// One level line in the selected font, on a transparent ground.
  BOOL TextOut(int x, int y, const CString& text);

  /// The pixels themselves, for any other painter. A window shows them when the context is deleted.
  Pixmap GetPixels();

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
  BOOL m_bPrinting = FALSE;
};

/// Draws on a window, which shows each change at once and remembers it, also while it is hidden. With a null window it
/// only serves as the model for other contexts.
class DQV_API CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
};

/// Draws over everything in that area of the screen, whose corner is the device's origin. The drawing disappears with
/// the context, which the caller owns. Null without a display.
DQV_API HDC CreateScreenDC(const CRect& area);

}  // namespace dqv

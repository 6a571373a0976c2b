/*
 * Builds a window from the bytes of a dialog template and runs it modeless or modal. Both ways go
 * through Open, which reads the template, creates the hidden window and its surface, calls
 * OnInitDialog and only then shows it. Enter, Escape and a request to close lead by way of OnOK or
 * OnCancel to EndDialog, which stores a code and hides the window. DoModal waits for that code and
 * destroys the window afterwards.
 */
#include "dqv/platform/ui/dialog.h"

#include "dqv/platform/base/internal/rawbytes.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/ui/internal/desktop.h"

namespace dqv {
namespace {

constexpr int kNoEndCode = -1;

/// Reads up to the terminating zero and steps `position` over it.
CString TakeText(std::string_view bytes, std::size_t& position) {
  std::u16string text;
  for (char16_t unit = 0; (unit = ValueAt<char16_t>(bytes, std::exchange(position, position + 2))) != 0;) text += unit;
  return Utf16ToAnsi(text);
}

LOGFONT ReadFont(std::string_view bytes, std::size_t position) {
  constexpr int kPointsPerInch = 72;
  LOGFONT font;
  // Negative, so that the height is that of the characters. Adding half the divisor rounds to the
  // nearest pixel: at 96 pixels per inch, 8 points would give 804 / 72 = 11, not 10.
  font.lfHeight = -(ValueAt<WORD>(bytes, position) * kPixelsPerInch + kPointsPerInch / 2) / kPointsPerInch;
  position += sizeof(WORD);
  // One byte less than the array holds, so the zero at its end survives.
  CutToSize(TakeText(bytes, position), LF_FACESIZE - 1).copy(font.lfFaceName, LF_FACESIZE - 1);
  return font;
}

/// Four dialog units are a character's width, and eight its height.
CRect PixelRect(const DLGTEMPLATE& header) {
  // A width of 40 units becomes 40 * 6 / 4 = 60 pixels, and a height of 8 becomes 13. Fractions
  // are dropped.
  constexpr CSize kCharacter(6, 13);
  return {CPoint(header.x * kCharacter.cx / 4, header.y * kCharacter.cy / 8),
          CSize(header.cx * kCharacter.cx / 4, header.cy * kCharacter.cy / 8)};
}

}  // namespace

const CRuntimeClass CDialog::classCDialog = {"CDialog", &classCWnd};

bool CDialog::Open(std::string_view dialogTemplate, CWnd* parent, bool isModal) {
  // The caption starts behind the 18 bytes of the header and the two words for menu and class.
  std::size_t position = sizeof(DLGTEMPLATE) + 2 * sizeof(WORD);
  const auto header = ValueAt<DLGTEMPLATE>(dialogTemplate, 0);
  const bool lacksParent = (header.style & WS_CHILD) != 0 && (parent == nullptr || parent->m_hWnd == nullptr);
  if (m_hWnd != nullptr || dialogTemplate.size() < position || lacksParent) return false;

  const CString caption = TakeText(dialogTemplate, position);
  const LOGFONT font = ReadFont(dialogTemplate, position);
  if ((header.style & DS_SETFONT) != 0) font_.CreateFontIndirect(&font);
  exStyle_ = header.dwExtendedStyle;
  isModal_ = isModal;
  // The object can be opened again, and a code left from the previous run would keep the dialog
  // hidden and end DoModal at once.
  endCode_.reset();
  // The visible flag is held back so that nothing appears before OnInitDialog has finished.
  if (!Create(caption, header.style & ~WS_VISIBLE, PixelRect(header), parent)) return false;

  const bool isToBeShown = isModal || (header.style & WS_VISIBLE) != 0;
  CreateSurface();  // Also for a hidden dialog, since OnInitDialog adds the controls to it.
  // The child of a window that has not been shown yet gets its surface later.
  if (isToBeShown && !surface_ && (!IsChild() || EnumDisplayMonitors().empty())) {
    DestroyWindow();
    return false;
  }
  OnInitDialog();
  // OnInitDialog may already have called EndDialog, and then the dialog must stay hidden.
  if (isToBeShown && !endCode_) ShowWindow(SW_SHOW);
  return m_hWnd != nullptr;
}

BOOL CDialog::CreateIndirect(std::string_view dialogTemplate, CWnd* parent) {
  return Open(dialogTemplate, parent, false);
}

void CDialog::InitModalIndirect(std::string_view dialogTemplate, CWnd* parent) {
  modalTemplate_ = dialogTemplate;
  // Kept as a handle, which DoModal turns back into a window. With null, DoModal takes the main
  // window as the parent.
  modalParent_ = parent != nullptr ? parent->m_hWnd : nullptr;
}

int CDialog::DoModal() {
  if (!Open(modalTemplate_, modalParent_ != nullptr ? FromHandle(modalParent_) : AfxGetMainWnd(), true)) {
    return kNoEndCode;
  }
  // Also stops when the window is destroyed without a code, which gives -1. Without a surface
  // there is nothing the user could answer, so the wait is skipped.
  if (surface_) TheDesktop()->WaitUntil([this] { return endCode_ || m_hWnd == nullptr; });
  DestroyWindow();
  return endCode_.value_or(kNoEndCode);
}

void CDialog::EndDialog(int code) {
  endCode_ = code;
  ShowWindow(SW_HIDE);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    OnOK();
  } else if (message == WM_CLOSE || (message == WM_KEYDOWN && wParam == VK_ESCAPE)) {
    OnCancel();
  } else {
    return CWnd::WindowProc(message, wParam, lParam);
  }
  return 0;
}

BOOL CDialog::OnInitDialog() {
  // The same DoDataExchange serves both directions, and the flag tells an override which one is
  // meant.
  CDataExchange exchange{.m_bSaveAndValidate = FALSE};
  DoDataExchange(&exchange);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*exchange*/) {}

void CDialog::OnOK() {
  CDataExchange exchange{.m_bSaveAndValidate = TRUE};
  // Runs before EndDialog, while the dialog is still open. OnCancel leaves this step out, so
  // cancelling transfers nothing.
  DoDataExchange(&exchange);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

}  // namespace dqv

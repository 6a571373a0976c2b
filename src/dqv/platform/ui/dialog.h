#pragma once

#include <string>
#include <string_view>

#include "dqv/platform/ui/font.h"
#include "dqv/platform/ui/messagebox.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {

inline constexpr DWORD DS_SETFONT = 0x40;

/// The start of a dialog template. Two zero words follow, for no menu and the usual class, then the caption, the point
/// size and the typeface; the texts are UTF-16 and end in a zero. The place is in dialog units.
struct __attribute__((packed)) DLGTEMPLATE {
  DWORD style = 0;
  DWORD dwExtendedStyle = 0;
  WORD cdit = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t cx = 0;
  std::int16_t cy = 0;
};

struct CDataExchange {
  BOOL m_bSaveAndValidate = FALSE;  ///< FALSE when the dialog opens, TRUE when it is confirmed.
};

/// A window made from a template without controls. Enter confirms it; Escape and the frame's button cancel it.
class DQV_API CDialog : public CWnd {
 public:
  DQV_DECLARE_RUNTIME_CLASS(CDialog)

  /// Makes a modeless dialog. FALSE for a broken template, a child without a parent, or a visible one without a
  /// display.
  BOOL CreateIndirect(std::string_view dialogTemplate, CWnd* parent);

  /// Keeps a copy of the template for `DoModal`.
  void InitModalIndirect(std::string_view dialogTemplate, CWnd* parent);
  /// Shows the dialog and delivers the thread's messages until it ends. Returns the code given to `EndDialog`, and -1
  /// when it could not be shown or was destroyed without one.
  virtual int DoModal();
  /// A modeless dialog is only hidden.
  void EndDialog(int code);

  /// The template's font when its style has `DS_SETFONT`; otherwise an object that holds none.
  CFont* GetFont() { return &font_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  /// The place to set the size and add controls: the window and its widget exist, but are not shown yet. A child has
  /// no widget while its parent has none.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* exchange);
  virtual void OnOK();
  virtual void OnCancel();

 private:
  bool Open(std::string_view dialogTemplate, CWnd* parent, bool isModal);

  std::string modalTemplate_;
  HWND modalParent_ = nullptr;
  std::optional<int> endCode_;
  CFont font_;
};

}  // namespace dqv

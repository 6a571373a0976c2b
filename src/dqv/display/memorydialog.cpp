#include "dqv/display/memorydialog.h"

namespace dqv {
namespace {

struct Template {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD windowClass = 0;
  char16_t caption[1] = u"";
  WORD pointSize = 8;
  char16_t typeface[14] = u"MS Sans Serif";
};

static_assert(sizeof(Template) == 54);

}  // namespace

const CRuntimeClass CMemoryDialog::classCMemoryDialog = {"CMemoryDialog", &classCDialog};

int CMemoryDialog::CreateMemoryDlg(CWnd* parent) {
  const Template block{.header = header_};
  const std::string_view bytes(reinterpret_cast<const char*>(&block), sizeof block);
  if ((header_.style & WS_CHILD) != 0) return CreateIndirect(bytes, parent);
  InitModalIndirect(bytes, parent);
  return DoModal();
}

LRESULT CMemoryDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return message == WM_KEYDOWN && wParam == VK_ESCAPE ? 1 : CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace dqv

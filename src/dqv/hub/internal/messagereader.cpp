#include "dqv/hub/internal/messagereader.h"

#include <charconv>

#include "dqv/platform/base/text.h"
#include "dqv/platform/net/url.h"

namespace dqv {
namespace {

constexpr std::size_t kLongestLine = 16 << 10;

CString TextOf(std::string_view field) { return Utf8ToAnsi(PercentDecode(Utf8View(field))); }

}  // namespace

void MessageReader::Read(std::string_view bytes) {
  while (true) {
    const std::size_t end = bytes.find('\n');
    // One byte more than the limit is enough to know a line as too long.
    line_ += bytes.substr(0, std::min(end, kLongestLine + 1 - line_.size()));
    if (end == std::string_view::npos) return;
    if (line_.size() <= kLongestLine) Deliver();
    line_.clear();
    bytes.remove_prefix(end + 1);
  }
}

void MessageReader::Deliver() {
  const std::vector<std::string_view> fields = Split(line_, ' ');
  if (fields.size() != 4 || !IsDigits(fields[0]) || !IsDigits(fields[1])) return;
  std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), lastNumber_);

  Tamso_MsgInfo message;
  message.source = Tamso_MsgInfo::kFromRecorder;
  message.kind = static_cast<DWORD>(ToInt(fields[1]));
  const CString text = TextOf(fields[3]);
  CutToSize(text, sizeof message.text - 1).copy(message.text, sizeof message.text);
  receiver_(message, TextOf(fields[2]));
}

}  // namespace dqv

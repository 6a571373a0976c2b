#include "dqv/hub/internal/messagereader.h"

#include <charconv>
#include <utility>

#include "dqv/core/fsystemapi.h"
#include "dqv/core/internal/json.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/net/internal/url.h"

namespace dqv {
namespace {

/// Far above any alarm that a recorder raises, and still a small cost for a server that means harm.
constexpr std::size_t kLongestLine = 1 << 20;

CString TextOf(std::string_view field) { return Utf8ToAnsi(PercentDecode(Utf8View(field))); }

}  // namespace

void MessageReader::Read(std::string_view bytes) {
  while (true) {
    const std::size_t end = bytes.find('\n');
    // One byte more than the limit is enough to know a line as too long.
    line_ += bytes.substr(0, std::min(end, kLongestLine + 1 - line_.size()));
    if (end == std::string_view::npos) return;
    if (line_.size() <= kLongestLine) {
      Deliver();
    } else {
      CFSystemApi::Trace("\nQv_NetDevice: a line of more than %d bytes from the message server is skipped ",
                         static_cast<int>(kLongestLine));
    }
    line_.clear();
    bytes.remove_prefix(end + 1);
  }
}

void MessageReader::Deliver() {
  const std::vector<std::string_view> fields = Split(line_, ' ');
  if (line_.empty()) return;  // The server is alive.
  const bool isPlace = std::exchange(isAtStart_, false) && fields.size() == 1 && IsDigits(fields[0]);
  std::uint64_t number = 0;
  if ((!isPlace && (fields.size() != 4 || !IsDigits(fields[1]))) || !IsDigits(fields[0]) ||
      std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), number).ec != std::errc()) {
    CFSystemApi::Trace("\nQv_NetDevice: a line of %d bytes from the message server is no message and is skipped ",
                       static_cast<int>(line_.size()));
    return;
  }
  lastNumber_ = number;
  if (isPlace) {
    if (!place_) place_ = number;
    return;
  }

  Tamso_MsgInfoWhole message;
  message.info.reserved = Tamso_MsgInfoWhole::kMark;
  message.info.source = Tamso_MsgInfo::kFromRecorder;
  message.info.kind = static_cast<DWORD>(ToInt(fields[1]));
  const CString text = message.info.kind == Tamso_MsgInfo::kAlarm ? Utf8JsonToAnsi(PercentDecode(Utf8View(fields[3])))
                                                                  : TextOf(fields[3]);
  CutToSize(text, sizeof message.info.text - 1).copy(message.info.text, sizeof message.info.text);
  message.text = text.Bytes().data();
  message.size = text.Bytes().size();
  message.number = number;
  receiver_(message, TextOf(fields[2]));
}

}  // namespace dqv

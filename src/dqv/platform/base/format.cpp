#include "dqv/platform/base/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dqv/platform/base/internal/classiclocale.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

using Kind = FormatArgument::Kind;

constexpr int kLargestField = 1 << 20;

struct Conversion {
  std::string flags;
  int width = 0;
  int precision = -1;
  char letter = '\0';
};

template <class T>
void AppendPrinted(std::string& out, const Conversion& conversion, const char* size, T value) {
  const std::string format = '%' + conversion.flags + "*.*" + size + conversion.letter;
  const locale_t previous = uselocale(ClassicLocale());
  const std::size_t start = out.size();
  for (std::size_t room = 32;;) {
    out.resize(start + room);
    const int printed = std::snprintf(&out[start], room, format.c_str(), conversion.width, conversion.precision, value);
    const auto length = static_cast<std::size_t>(std::max(printed, 0));
    if (length < room) {
      out.resize(start + length);
      break;
    }
    room = length + 1;
  }
  uselocale(previous);
}

void AppendPadded(std::string& out, const Conversion& conversion, std::string_view text) {
  if (conversion.precision >= 0) text = CutToSize(text, static_cast<std::size_t>(conversion.precision));
  const auto width = static_cast<std::size_t>(std::abs(conversion.width));
  const std::size_t padding = width - std::min(width, text.size());
  const bool alignLeft = conversion.width < 0 || conversion.flags.find('-') != std::string::npos;
  out.append(alignLeft ? 0 : padding, ' ').append(text).append(alignLeft ? padding : 0, ' ');
}

void AppendInteger(std::string& out, Conversion conversion, const FormatArgument& argument) {
  if (conversion.letter == 'c') {
    AppendPadded(out, conversion, std::string(1, static_cast<char>(argument.bits)));
  } else if (conversion.letter == 'd' || conversion.letter == 'i' || conversion.letter == 's') {
    conversion.letter = argument.kind == Kind::Signed ? 'd' : 'u';
    AppendPrinted(out, conversion, "ll", static_cast<unsigned long long>(argument.bits));
  } else {
    if (conversion.letter == 'p') conversion.letter = 'X';
    const unsigned long long bits = argument.isWide ? argument.bits : static_cast<std::uint32_t>(argument.bits);
    AppendPrinted(out, conversion, "ll", bits);
  }
}

void Append(std::string& out, Conversion conversion, const FormatArgument& argument) {
  const bool wantsReal = std::string_view("fFeEgG").find(conversion.letter) != std::string_view::npos;
  if (argument.kind == Kind::Text) {
    AppendPadded(out, conversion, argument.text);
  } else if (argument.kind == Kind::Real) {
    if (!wantsReal) conversion.letter = 'g';
    AppendPrinted(out, conversion, "", argument.real);
  } else if (!wantsReal) {
    AppendInteger(out, conversion, argument);
  } else if (argument.kind == Kind::Signed) {
    AppendPrinted(out, conversion, "", static_cast<double>(static_cast<std::int64_t>(argument.bits)));
  } else {
    AppendPrinted(out, conversion, "", static_cast<double>(argument.bits));
  }
}

/// Walks a format and its arguments together.
class Reader {
 public:
  Reader(std::string_view format, std::initializer_list<FormatArgument> arguments)
      : rest_(format), next_(arguments.begin()), end_(arguments.end()) {}

  std::string_view Rest() const { return rest_; }
  const FormatArgument* TakeArgument() { return next_ == end_ ? nullptr : next_++; }
  std::string_view TakePlainText() { return Take(rest_.find('%')); }

  Conversion TakeConversion() {
    Conversion conversion;
    Take(1);
    conversion.flags = TakeAnyOf("-+ #0");
    conversion.width = TakeNumber();
    if (Skip(".")) conversion.precision = TakeNumber();
    if (!Skip("I64") && !Skip("I32")) TakeAnyOf("hlLjzt");
    if (!rest_.empty()) conversion.letter = Take(1)[0];
    return conversion;
  }

 private:
  std::string_view Take(std::size_t size) {
    const std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  std::string_view TakeAnyOf(std::string_view characters) { return Take(rest_.find_first_not_of(characters)); }

  bool Skip(std::string_view text) { return rest_.starts_with(text) && !Take(text.size()).empty(); }

  int TakeNumber() {
    if (!Skip("*")) return std::min(ToInt(TakeAnyOf("0123456789")), kLargestField);
    const FormatArgument* argument = TakeArgument();
    return argument == nullptr ? 0 : std::clamp(static_cast<int>(argument->bits), -kLargestField, kLargestField);
  }

  std::string_view rest_;
  const FormatArgument* next_;
  const FormatArgument* end_;
};

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  Reader reader(format, arguments);
  std::string out(reader.TakePlainText());
  while (!reader.Rest().empty()) {
    const std::string_view start = reader.Rest();
    const Conversion conversion = reader.TakeConversion();
    const bool isKnown = std::string_view("diuxXocspfFeEgG").find(conversion.letter) != std::string_view::npos;
    if (conversion.letter == '%') {
      out += '%';
    } else if (const FormatArgument* argument = isKnown ? reader.TakeArgument() : nullptr) {
      Append(out, conversion, *argument);
    } else {
      out += start.substr(0, start.size() - reader.Rest().size());
    }
    out += reader.TakePlainText();
  }
  return out;
}

}  // namespace dqv

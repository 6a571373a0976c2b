/*
 * Escapes, joins and splits URL text without keeping any state. Both encoders run through one
 * byte-wise loop and differ only in the reserved characters they let through. SplitAtPath yields
 * an origin and a target, the two parts that HttpConnection joins again after passing the target
 * through EncodeTarget. IsHttpOrigin applies its own character test first and leaves the rest of
 * the syntax to libcurl's URL parser.
 */
#include "dqv/platform/net/internal/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "dqv/platform/base/format.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

bool IsUnreserved(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

// Works on bytes, so one UTF-8 character may become several escapes: "é" is C3 A9 and gives
// "%C3%A9". The unsigned copy matters because a negative char would shift to an index outside the
// digits.
Utf8Text EncodeAllBut(Utf8View text, std::string_view kept) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string encoded;
  for (const char byte : text.view()) {
    const auto code = static_cast<unsigned char>(byte);
    if (IsUnreserved(byte) || kept.find(byte) != std::string_view::npos) {
      encoded += byte;
    } else {
      encoded += {'%', kDigits[code >> 4], kDigits[code & 0xF]};
    }
  }
  return Utf8Text(std::move(encoded));
}

bool EndsHost(char byte) {
  return static_cast<unsigned char>(byte) <= ' ' || std::string_view("/\\?#@").find(byte) != std::string_view::npos;
}

}  // namespace

Utf8Text PercentEncode(Utf8View value) { return EncodeAllBut(value, ""); }

Utf8Text PercentDecode(Utf8View encoded) {
  const std::string_view text = encoded.view();
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<char> byte = text[i] == '%' ? HexByte(text.substr(i + 1)) : std::nullopt;
    decoded += byte.value_or(text[i]);
    // With the loop's own step this passes the whole escape. Decoding is a single pass: "%2541"
    // becomes "%41", not "A".
    if (byte) i += 2;
  }
  return Utf8Text(std::move(decoded));
}

Utf8Text EncodeTarget(Utf8View target) { return EncodeAllBut(target, "%/?:@!$&'()*+,;="); }

Utf8Text QueryText(const QueryValues& values) {
  std::string text;
  for (const auto& [name, value] : values) {
    text += (text.empty() ? "" : "&") + name + '=' + PercentEncode(Utf8View(value)).str();
  }
  return Utf8Text(std::move(text));
}

SplitUrl SplitAtPath(Utf8View whole) {
  const std::string_view url = whole.view();
  const std::size_t mark = url.find("://");
  // Without "://" this carries npos on, so the one test below covers both a missing mark and a
  // missing path.
  const std::size_t path = mark != std::string_view::npos ? url.find('/', mark + 3) : mark;
  if (path == std::string_view::npos) return {};
  std::string_view host = url.substr(mark + 3, path - mark - 3);
  // Without an '@', npos + 1 wraps to 0 and nothing is removed. Searching from the end drops a
  // password that itself holds an '@'.
  host.remove_prefix(host.rfind('@') + 1);
  return {Utf8Text(std::string(url.substr(0, mark + 3)).append(host)), Utf8Text(url.substr(path))};
}

Utf8Text HttpOrigin(Utf8View name, int port) {
  const std::string_view host = name.view();
  const bool needsBrackets = host.find(':') != std::string_view::npos && !host.starts_with('[');
  return Utf8Text(FormatText(needsBrackets ? "http://[%s]:%d" : "http://%s:%d", {host, port}));
}

bool IsHttpOrigin(Utf8View text) {
  const std::string_view origin = text.view();
  const std::size_t mark = origin.find("://");
  if (mark == std::string_view::npos) return false;
  const std::string scheme = ToLower(origin.substr(0, mark));
  // Must come before the parser, which would accept a path, a query or a user name as parts of a
  // valid URL.
  if ((scheme != "http" && scheme != "https") || std::ranges::any_of(origin.substr(mark + 3), EndsHost)) return false;

  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  return url != nullptr && curl_url_set(url.get(), CURLUPART_URL, std::string(origin).c_str(), 0) == CURLUE_OK;
}

}  // namespace dqv

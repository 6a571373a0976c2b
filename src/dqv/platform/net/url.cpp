/*
 * Turns URL parts into text and back with free functions that share no state. Encoding goes
 * through EncodeAllBut, where the caller's list of kept characters decides whether separators
 * survive. Splitting and origin checks look for "://" first and treat text without it as no URL.
 * Only the final check of an origin needs libcurl, and it creates a parser handle for each call.
 */
#include "dqv/platform/net/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "dqv/platform/base/format.h"
#include "dqv/platform/base/text.h"

namespace dqv {
namespace {

bool IsUnreserved(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

// A byte is kept if it is unreserved or listed in `kept`; otherwise its two halves pick the
// digits. A space, 0x20, gives digits 2 and 0, so "%20".
std::string EncodeAllBut(std::string_view text, std::string_view kept) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string encoded;
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (IsUnreserved(byte) || kept.find(byte) != std::string_view::npos) {
      encoded += byte;
    } else {
      encoded += {'%', kDigits[code >> 4], kDigits[code & 0xF]};
    }
  }
  return encoded;
}

// The cast keeps UTF-8 bytes from 0x80 up out of the control range, where a signed char would put
// them.
bool EndsHost(char byte) {
  return static_cast<unsigned char>(byte) <= ' ' || std::string_view("/\\?#@").find(byte) != std::string_view::npos;
}

}  // namespace

std::string PercentEncode(std::string_view value) { return EncodeAllBut(value, ""); }

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<char> byte = text[i] == '%' ? HexByte(text.substr(i + 1)) : std::nullopt;
    decoded += byte.value_or(text[i]);
    if (byte) i += 2;
  }
  return decoded;
}

// '%' is kept, so "/a b%20c" becomes "/a%20b%20c" and not "%2520". '#' is not kept and becomes
// "%23".
std::string EncodeTarget(std::string_view target) { return EncodeAllBut(target, "%/?:@!$&'()*+,;="); }

std::string QueryText(const QueryValues& values) {
  std::string text;
  // Each pair adds at least its '=', so the text is empty only before the first one, and no '&'
  // leads.
  for (const auto& [name, value] : values) text += (text.empty() ? "" : "&") + name + '=' + PercentEncode(value);
  return text;
}

SplitUrl SplitAtPath(std::string_view url) {
  const std::size_t mark = url.find("://");
  const std::size_t path = mark != std::string_view::npos ? url.find('/', mark + 3) : mark;
  if (path == std::string_view::npos) return {};
  std::string_view host = url.substr(mark + 3, path - mark - 3);
  host.remove_prefix(host.rfind('@') + 1);
  return {std::string(url.substr(0, mark + 3)).append(host), std::string(url.substr(path))};
}

std::string HttpOrigin(std::string_view host, int port) {
  const bool needsBrackets = host.find(':') != std::string_view::npos && !host.starts_with('[');
  return FormatText(needsBrackets ? "http://[%s]:%d" : "http://%s:%d", {host, port});
}

bool IsHttpOrigin(std::string_view origin) {
  const std::size_t mark = origin.find("://");
  if (mark == std::string_view::npos) return false;
  const std::string scheme = ToLower(origin.substr(0, mark));
  if ((scheme != "http" && scheme != "https") || std::ranges::any_of(origin.substr(mark + 3), EndsHost)) return false;

  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  return url != nullptr && curl_url_set(url.get(), CURLUPART_URL, std::string(origin).c_str(), 0) == CURLUE_OK;
}

}  // namespace dqv

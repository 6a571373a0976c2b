/*
 * Converts between JSON text and jsoncpp values whose strings and member names are in the ANSI
 * code page. UTF-8 input is parsed first and its tree converted afterwards, whereas ANSI input is
 * rewritten before parsing, because jsoncpp looks at single bytes and a two-byte character may end
 * in a backslash byte. Both ways lead through `ParseBytes`, which turns a failure into an empty
 * optional. `JsonLines` keeps one reader and one writer for many texts, and the accessors at the
 * end answer a wrong type with null, an empty text or a fallback.
 */
#include "dqv/core/internal/json.h"

#include <algorithm>

#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

// jsoncpp throws beyond this depth. The limit also bounds the recursion of `ConvertToAnsi`, which
// descends once per level.
constexpr int kDeepestNesting = 200;
constexpr std::size_t kUnicodeEscapeSize = 6;

std::unique_ptr<Json::CharReader> NewReader() {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = kDeepestNesting;
  return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

std::optional<Json::Value> ParseBytes(Json::CharReader& reader, std::string_view text) {
  try {
    Json::Value root;
    if (!text.empty() && reader.parse(text.data(), text.data() + text.size(), &root, nullptr)) return root;
  } catch (const Json::Exception&) {
    // That is how the reader reports the depth.
  }
  return std::nullopt;
}

// Works in place and depth first. Numbers, truth values and null pass through untouched.
void ConvertToAnsi(Json::Value& value) {
  if (value.isString()) {
    value = Utf8ToAnsi(Utf8View(value.asString())).Bytes();
  } else if (value.isArray()) {
    for (Json::Value& element : value) ConvertToAnsi(element);
  } else if (value.isObject()) {
    // A name is a key, which cannot change in place; but most names are ASCII, so an object seldom needs a copy.
    bool hasAsciiNames = true;
    for (auto member = value.begin(); member != value.end() && hasAsciiNames; ++member) {
      const char* end = nullptr;
      const char* name = member.memberName(&end);
      hasAsciiNames = std::all_of(name, end, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    }
    if (hasAsciiNames) {
      for (Json::Value& member : value) ConvertToAnsi(member);
      return;
    }
    Json::Value converted(Json::objectValue);
    for (auto member = value.begin(); member != value.end(); ++member) {
      // The child moves first and is converted in its new place. Two names that become the same
      // ANSI bytes share one slot, so the later member replaces the earlier.
      ConvertToAnsi(converted[Utf8ToAnsi(Utf8View(member.name())).Bytes()] = std::move(*member));
    }
    value = std::move(converted);
  }
}

/// Takes the \uXXXX escapes beyond ASCII that open `text`.
std::u16string TakeUnicodeEscapes(std::string_view& text) {
  // Neighbouring escapes are gathered into one string, so that both halves of a surrogate pair
  // reach the conversion together.
  std::u16string units;
  while (text.starts_with("\\u") && text.size() >= kUnicodeEscapeSize) {
    const std::optional<char> high = HexByte(text.substr(2));
    const std::optional<char> low = HexByte(text.substr(4));
    const int unit = high && low ? static_cast<BYTE>(*high) << 8 | static_cast<BYTE>(*low) : 0;
    if (unit < 0x80) break;
    units += static_cast<char16_t>(unit);
    text.remove_prefix(kUnicodeEscapeSize);
  }
  return units;
}

// Doubles each backslash byte, even one that is half of a character, so that the reader's
// unescaping gives back the single byte.
void AppendEscaped(std::string& json, std::string_view bytes) {
  for (const char byte : bytes) json.append(byte == '\\' ? 2 : 1, byte);
}

// Tells whether a backslash that is a character's second byte already stands doubled in the text.
enum class SecondBytes { Escaped, Bare };

/// The reader knows only bytes, and would decode a \uXXXX escape to UTF-8 in the middle of ANSI text.
std::string ForByteReader(std::string_view text, SecondBytes secondBytes) {
  std::string json;
  while (!text.empty()) {
    // Stays 0 after a run of escapes, which `TakeUnicodeEscapes` has already cut off `text`.
    std::size_t size = 0;
    if (const std::u16string units = TakeUnicodeEscapes(text); !units.empty()) {
      AppendEscaped(json, Utf16ToAnsi(units));
    } else if (secondBytes == SecondBytes::Bare && CharSize(text, 0) == 2) {
      size = 2;
      AppendEscaped(json, text.substr(0, size));
    } else {
      // An escaped backslash passes as a pair. Taken singly, its second half could join a
      // following u and four digits into an escape that the text does not contain.
      size = text.starts_with("\\\\") ? 2 : 1;
      json += text.substr(0, size);
    }
    text.remove_prefix(size);
  }
  return json;
}

std::optional<Json::Value> ParseAnsi(Json::CharReader& reader, std::string_view text) {
  // Without a backslash there is neither an escape nor an ambiguous second byte, so nothing needs
  // rewriting.
  if (text.find('\\') == std::string_view::npos) return ParseBytes(reader, text);
  // Our own form goes first, so that whatever we wrote reads back exactly.
  std::optional<Json::Value> root = ParseBytes(reader, ForByteReader(text, SecondBytes::Escaped));
  // Take a lead byte followed by 5C 22. The first reading sees an escaped quote, so the string
  // runs on and parsing usually fails; the second doubles the 5C and lets the 22 close the string.
  return root ? std::move(root) : ParseBytes(reader, ForByteReader(text, SecondBytes::Bare));
}

Json::StreamWriterBuilder WriterWith(const char* indentation) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = indentation;
  builder["commentStyle"] = "None";
  builder["emitUTF8"] = true;  // In effect: leave the bytes alone.
  return builder;
}

}  // namespace

std::optional<Json::Value> ParseUtf8Json(Utf8View text) {
  std::optional<Json::Value> root = ParseBytes(*NewReader(), text.view());
  if (root) ConvertToAnsi(*root);
  return root;
}

std::optional<Json::Value> ParseAnsiJson(std::string_view text) { return ParseAnsi(*NewReader(), text); }

CString Utf8JsonToAnsi(Utf8View text) {
  const std::string ansi = Utf8ToAnsi(text).Bytes();
  std::string json;
  json.reserve(ansi.size());
  // Goes by character, since a backslash byte means something different alone and as a second
  // byte.
  for (std::size_t at = 0; at < ansi.size();) {
    const std::string_view character = std::string_view(ansi).substr(at, CharSize(ansi, at));
    if (character.size() == 2 && character[1] == '\\') {
      for (const char16_t unit : AnsiToUtf16(character)) json += Formatted("\\u%04x", static_cast<int>(unit)).Bytes();
    } else {
      json += character;
    }
    at += character.size();
  }
  return json;
}

CString ToCompactJson(const Json::Value& value) { return Json::writeString(WriterWith(""), value) + '\n'; }

CString ToStyledJson(const Json::Value& value) { return Json::writeString(WriterWith("   "), value) + '\n'; }

JsonLines::JsonLines() : reader_(NewReader()), writer_(WriterWith("").newStreamWriter()) {}

std::optional<Json::Value> JsonLines::Parse(std::string_view text) { return ParseAnsi(*reader_, text); }

CString JsonLines::Write(const Json::Value& value) {
  // The stream is reused, so without this each line would repeat the ones before it.
  line_.str("");
  writer_->write(value, &line_);
  line_ << '\n';
  return line_.view();
}

const Json::Value& JsonMember(const Json::Value& object, std::string_view name) {
  // jsoncpp's `find` throws on a value that is neither an object nor null, hence the type check.
  // The result points into `object` or to a static null value, so it must not outlive a temporary
  // passed as `object`.
  const Json::Value* member = object.isObject() ? object.find(name.data(), name.data() + name.size()) : nullptr;
  return member != nullptr ? *member : Json::Value::nullSingleton();
}

const Json::Value& JsonArray(const Json::Value& object, std::string_view name) {
  const Json::Value& member = JsonMember(object, name);
  return member.isArray() ? member : Json::Value::nullSingleton();
}

CString JsonText(const Json::Value& value) { return value.isArray() || value.isObject() ? "" : value.asString(); }

int JsonInt(const Json::Value& value, int fallback) {
  if (value.isString()) return value.asString().empty() ? fallback : ToInt(value.asString());
  // Null is convertible to an integer for jsoncpp, so the type test has to exclude it. The range
  // test keeps `asInt` from throwing: 2.7 gives 2, while 3000000000 gives the fallback.
  return (value.isNumeric() || value.isBool()) && value.isConvertibleTo(Json::intValue) ? value.asInt() : fallback;
}

}  // namespace dqv

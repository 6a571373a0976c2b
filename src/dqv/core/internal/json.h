#pragma once

// jsoncpp without its exceptions, and with every text and member name of a value in ANSI.

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

/// Nothing for a text that is not JSON or is nested absurdly deep. Comments, and whatever follows the value, are
/// skipped.
DQV_API std::optional<Json::Value> ParseUtf8Json(Utf8View text);
/// The same for ANSI text. A backslash that is the second byte of a character may be escaped or bare.
DQV_API std::optional<Json::Value> ParseAnsiJson(std::string_view text);

/// UTF-8 JSON text in ANSI, which `ParseAnsiJson` reads to the values that it holds: a character whose second byte is a
/// backslash stands as its \uXXXX escape, so that the bytes after it can make no escape.
DQV_API CString Utf8JsonToAnsi(Utf8View text);

/// One line, and several indented ones; both end in a line feed. Bytes beyond ASCII stand as they are, and every
/// backslash byte is escaped, so a reader that knows no code page gets the same bytes back.
DQV_API CString ToCompactJson(const Json::Value& value);
DQV_API CString ToStyledJson(const Json::Value& value);

/// `ParseAnsiJson` and `ToCompactJson` for a stream of small texts, where setting up a reader and a writer each time
/// would cost more than the work. Belongs to one thread.
class JsonLines {
 public:
  JsonLines();

  std::optional<Json::Value> Parse(std::string_view text);
  CString Write(const Json::Value& value);

 private:
  std::unique_ptr<Json::CharReader> reader_;
  std::unique_ptr<Json::StreamWriter> writer_;
  std::ostringstream line_;
};

/// Keeps zero bytes, which the conversion through a pointer would not.
inline Json::Value JsonFrom(const CString& text) { return text.Bytes(); }

/// The null value when `object` is no object or has no such member.
DQV_API const Json::Value& JsonMember(const Json::Value& object, std::string_view name);
/// The member when it is an array, and otherwise the null value, which has no elements to walk.
DQV_API const Json::Value& JsonArray(const Json::Value& object, std::string_view name);
/// A number or truth value is spelled out; null, an array and an object are empty.
DQV_API CString JsonText(const Json::Value& value);
/// A fraction is cut off, and a text is read by its leading number. The fallback stands in for a number that does not
/// fit and for null, the empty text, an array and an object.
DQV_API int JsonInt(const Json::Value& value, int fallback = 0);

}  // namespace dqv

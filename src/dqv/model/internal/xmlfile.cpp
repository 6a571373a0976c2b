#include "dqv/model/internal/xmlfile.h"

#include <cerrno>
#include <optional>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr int kDeepestNesting = 100;

/// The size of the comment, declaration or the like that opens `text`: 0 for a tag, `npos` when it never ends.
std::size_t SizeOfNonElement(std::string_view text) {
  using Brackets = std::pair<std::string_view, std::string_view>;
  for (const auto& [open, close] : {Brackets{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}, {"<?", ">"}}) {
    if (!text.starts_with(open)) continue;
    const std::size_t end = text.find(close, open.size());
    return end == npos ? npos : end + close.size();
  }
  return 0;
}

/// TinyXML skips from "&#" to the next ';', over any quotes and tags between them.
bool OpensBrokenReference(std::string_view text) {
  if (!text.starts_with("&#")) return false;
  const std::size_t end = text.find_first_not_of("0123456789abcdefABCDEF", text.starts_with("&#x") ? 3 : 2);
  return end == npos || text[end] != ';';
}

/// Appends the tag that opens `text`, in a form that cannot be read as more than one. Returns its size in `text`, or
/// `npos` when it never ends.
std::size_t CopyTag(std::string_view text, std::string& tags) {
  char openQuote = 0;
  tags += '<';
  for (std::size_t at = 1; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '<') {
      tags += "&lt;";
    } else if (c == '&' && OpensBrokenReference(text.substr(at))) {
      tags += "&amp;";
    } else {
      tags += c;
    }
    if (openQuote == 0 && c == '>') return at + 1;
    if (c == '"' || c == '\'') openQuote = openQuote == 0 ? c : openQuote == c ? '\0' : openQuote;
  }
  return npos;
}

/// TinyXML recurses once for each level, so the depth must be known beforehand. Handing it nothing but the tags that
/// were counted keeps a file from showing us one structure and the parser another.
std::optional<std::string> TagsOfBoundedDepth(std::string_view text) {
  std::string tags;
  int depth = 0;
  for (std::size_t start = text.find('<'); start != npos; start = text.find('<')) {
    text.remove_prefix(start);
    std::size_t size = SizeOfNonElement(text);
    if (size == 0) {
      size = CopyTag(text, tags);
      depth += text.starts_with("</") ? -1 : tags.ends_with("/>") ? 0 : 1;
    }
    if (size == npos || depth < 0 || depth > kDeepestNesting) return std::nullopt;
    text.remove_prefix(size);
  }
  return depth == 0 ? std::optional(std::move(tags)) : std::nullopt;
}

const TiXmlElement* Parse(std::string_view text, const char* rootName, TiXmlDocument& document) {
  const std::optional<std::string> tags = TagsOfBoundedDepth(text);
  if (!tags) return nullptr;
  // Taken as UTF-8, a double-byte character could swallow the quote behind it.
  document.Parse(tags->c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return document.Error() ? nullptr : document.FirstChildElement(rootName);
}

}  // namespace

const TiXmlElement* LoadXmlFile(const CString& path, const char* rootName, TiXmlDocument& document) {
  const std::optional<std::string> text = ReadWholeFile(path);
  // A file that was not read may be sound: it must not be replaced by what was loaded without it.
  const int readError = text ? 0 : errno;
  const TiXmlElement* root = text ? Parse(*text, rootName, document) : nullptr;
  NoteReadResult(path, readError, root != nullptr);
  return root;
}

TiXmlElement& StartXmlFile(TiXmlDocument& document, const char* rootName) {
  document.InsertEndChild(TiXmlDeclaration("1.0", "GB2312", "yes"));
  return AppendElement(document, rootName);
}

bool SaveXmlFile(const CString& path, const TiXmlDocument& document) {
  // TinyXML's own save reports success on a full disk.
  TiXmlPrinter printer;
  document.Accept(&printer);
  return SaveFile(path, printer.Str());
}

TiXmlElement& AppendElement(TiXmlNode& parent, const char* name) {
  return *parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

void SetTextAttribute(TiXmlElement& element, const char* name, const CString& text) {
  element.SetAttribute(std::string(name), text.Bytes());
}

CString TextAttribute(const TiXmlElement& element, const char* name) {
  const std::string* value = element.Attribute(std::string(name));
  return value != nullptr ? CString(*value) : CString();
}

int IntAttribute(const TiXmlElement& element, const char* name) { return ToInt(TextAttribute(element, name)); }

}  // namespace dqv

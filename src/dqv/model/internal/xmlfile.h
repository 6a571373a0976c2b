#pragma once

// The XML files that keep every value in an attribute, as ANSI bytes under a GB2312 declaration.

#include <tinyxml.h>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Fills an empty document and returns its first top-level element of that name. Null when the file is missing,
/// unreadable, malformed, nested absurdly deep or without that element. The next save sets a file aside that was read
/// but did not load, and refuses to replace one that could not be read. Only elements and their attributes are loaded.
const TiXmlElement* LoadXmlFile(const CString& path, const char* rootName, TiXmlDocument& document);

/// Puts the declaration and the root element into an empty document.
TiXmlElement& StartXmlFile(TiXmlDocument& document, const char* rootName);
/// After a failure an earlier file is still whole.
bool SaveXmlFile(const CString& path, const TiXmlDocument& document);

/// The parent owns the new element.
TiXmlElement& AppendElement(TiXmlNode& parent, const char* name);

/// Any bytes survive saving and loading, zero bytes included.
void SetTextAttribute(TiXmlElement& element, const char* name, const CString& text);
/// A missing attribute is the empty text, or 0.
CString TextAttribute(const TiXmlElement& element, const char* name);
int IntAttribute(const TiXmlElement& element, const char* name);

/// Visits the children of that name in document order.
template <class Visit>
void ForEachElement(const TiXmlElement& parent, const char* name, const Visit& visit) {
  for (auto* child = parent.FirstChildElement(name); child != nullptr; child = child->NextSiblingElement(name)) {
    visit(*child);
  }
}

}  // namespace dqv

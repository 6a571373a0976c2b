/*
 * Holds a tree of named nodes with values in one of two forms: compact, grown by AddChild and
 * WriteValue and printed straight to a file, or a pugixml tree, which loading, reading and copying
 * bring about. The root knows which form holds, and the change goes one way, for the whole tree at
 * once. Names and values are converted through two buffers of the root, so converted text lasts
 * only until the next use of the same buffer.
 */
#include "xmlstream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "xmltext.h"

namespace dqv {
namespace {

// Digits may be followed by other text: "12ab" gives 12. Empty text, "+5" or a number beyond int
// returns 0 and leaves the destination as it was.
int CopyInteger(std::string_view text, void* destination) {
  int value = 0;
  text = Trimmed(text);
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
  std::memcpy(destination, &value, sizeof value);
  return sizeof value;
}

// The result is the size of the whole value with its zero, not of what was copied: ten bytes read
// into a size of 4 store at most three and a zero, and return 11, which tells the caller of the
// cut.
int CopyString(std::string_view text, char* destination, int size) {
  const auto room = static_cast<std::size_t>(size > 0 ? size : IDVRStream::kDefaultStringSize);
  const std::string_view fitting = CutToSize(text, room - 1);
  destination[fitting.copy(destination, fitting.size())] = '\0';
  return static_cast<int>(text.size()) + 1;
}

/// A string given with its size holds every byte before its terminating zero, NULs too; one given with the size 0 ends
/// at its first zero.
std::string_view StringOf(const void* data, int size) {
  const auto* text = static_cast<const char*>(data);
  if (size > 0 && text[size - 1] == '\0') return {text, static_cast<std::size_t>(size - 1)};
  return text;
}

/// Returns 0 or a failure of `XmlNode`.
int Parse(const char* path, pugi::xml_document& document) try {
  CFile file(path);
  if (file.GetLength() >= INT_MAX) return XmlNode::kUnreadable;
  // The document takes over this buffer and parses it in place, which saves a copy of a large file.
  const std::size_t size = file.GetLength();
  std::unique_ptr<void, pugi::deallocation_function> bytes(pugi::get_memory_allocation_function()(size + 1),
                                                           pugi::get_memory_deallocation_function());
  if (!bytes) return XmlNode::kUnreadable;
  const std::size_t count = file.Read(bytes.get(), size);
  // The document owns the buffer from this call on, even when parsing fails. With parse_escapes
  // alone, tabs and line breaks in attribute values stay as they are. Text without an element is
  // an error to pugixml, so 0 means that Adopt will find a document element.
  return document.load_buffer_inplace_own(bytes.release(), count, pugi::parse_escapes) ? 0 : XmlNode::kMalformed;
} catch (const CFileException&) {
  return XmlNode::kUnreadable;
}

/// Gathers pugixml's small pieces into writes of a useful size.
class FileWriter : public pugi::xml_writer {
 public:
  explicit FileWriter(const char* path) : file_(path) {}

  void write(const void* data, std::size_t size) override {
    constexpr std::size_t kWriteSize = 256 << 10;
    // A large piece skips the copy, but only with nothing pending, or it would overtake earlier
    // text. The first piece is therefore appended, since pending_ starts with the XML declaration.
    if (pending_.empty() && size >= kWriteSize) {
      file_.Write({static_cast<const char*>(data), size});
      return;
    }
    pending_.append(static_cast<const char*>(data), size);
    if (pending_.size() < kWriteSize) return;
    file_.Write(pending_);
    pending_.clear();
  }

  bool Commit() { return file_.Write(pending_) && file_.Commit(); }
  int Error() const { return file_.Error(); }

 private:
  FileReplacement file_;
  std::string pending_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
};

constexpr std::size_t kPrintChunk = 256 << 10;

/// Appends the value that starts at `value`, as pugixml escapes it between double quotes, and returns where its
/// terminating zero is.
const char* AppendAttributeValue(std::string& text, const char* value) {
  static constexpr auto kIsSpecial = [] {
    std::array<bool, 256> isSpecial{};
    for (int c = 0; c < ' '; ++c) isSpecial[c] = true;
    isSpecial['&'] = isSpecial['<'] = isSpecial['"'] = true;
    return isSpecial;
  }();
  for (const char* start = value;;) {
    const char* at = start;
    while (!kIsSpecial[static_cast<unsigned char>(*at)]) ++at;
    text.append(start, at);
    const char c = *at;
    if (c == '\0') return at;
    if (c == '&') {
      text += "&amp;";
    } else if (c == '<') {
      text += "&lt;";
    } else if (c == '"') {
      text += "&quot;";
    } else {
      const int code = static_cast<unsigned char>(c);
      text += "&#";
      text += static_cast<char>('0' + code / 10);
      text += static_cast<char>('0' + code % 10);
      text += ';';
    }
    start = at + 1;
  }
}

/// Calls `visit` with each name and value of a node's compact values.
template <class Visit>
void ForEachBuiltValue(const char* values, std::uint32_t size, const Visit& visit) {
  // Pairs lie end to end: a=1 and b=22 take 4 and 5 bytes. Zeros can serve as ends because
  // ToXmlValue writes a zero inside a value as an escape.
  for (const char* at = values; at < values + size;) {
    const std::string_view name = at;
    const std::string_view value = at + name.size() + 1;
    visit(name, value, at);
    at = value.data() + value.size() + 1;
  }
}

}  // namespace

bool XmlNode::IsBuilt() const { return root_->isBuilt_; }

const char* XmlNode::XmlName() const { return IsBuilt() ? builtName_->c_str() : element_.name(); }

void XmlNode::WriteBuilt(const char* name, const char* value) {
  const std::string_view newName = name;
  const std::string_view newValue = value;
  const char* found = nullptr;
  std::size_t foundSize = 0;
  // A clear bit proves the name new and spares the scan. A set bit may come from another name that
  // falls on the same bit, so then only the scan decides.
  const std::uint64_t nameBit = std::uint64_t{1} << (std::hash<std::string_view>()(newName) & 63);
  const bool mayBeThere = (builtNameBits_ & nameBit) != 0;
  builtNameBits_ |= nameBit;
  if (mayBeThere) {
    ForEachBuiltValue(builtValues_, builtValuesSize_,
                      [&](std::string_view oldName, std::string_view oldValue, const char* at) {
                        if (found == nullptr && oldName == newName) {
                          found = at;
                          foundSize = oldName.size() + oldValue.size() + 2;
                        }
                      });
  }
  std::string replaced;
  if (found != nullptr) {
    // Rare: the value takes the place of the old one, as pugixml's attribute keeps its place.
    const std::string_view all(builtValues_, builtValuesSize_);
    // For a=1 and b=2, writing a=10 gives offset 0 and foundSize 4, so the new pair of 5 bytes is
    // followed by the 4 old bytes of b.
    const std::size_t offset = static_cast<std::size_t>(found - builtValues_);
    replaced.append(all.substr(0, offset));
    replaced.append(newName).append(1, '\0').append(newValue).append(1, '\0');
    replaced.append(all.substr(offset + foundSize));
    // Starting from null makes Extend treat the whole list as a new string. The old bytes stay in
    // the arena until it is cleared.
    builtValues_ = nullptr;
    builtValuesSize_ = 0;
    std::memcpy(root_->values_.Extend(builtValues_, builtValuesSize_, replaced.size()), replaced.data(),
                replaced.size());
    return;
  }
  char* at = root_->values_.Extend(builtValues_, builtValuesSize_, newName.size() + newValue.size() + 2);
  at = std::copy(newName.begin(), newName.end(), at);
  *at++ = '\0';
  at = std::copy(newValue.begin(), newValue.end(), at);
  *at = '\0';
}

void XmlNode::PrintBuilt(std::string& text, pugi::xml_writer& writer) const {
  // Without a recursion, since a tree may be deep: the nodes whose end tags are still due.
  std::vector<const XmlNode*> open;
  for (const XmlNode* node = this;;) {
    text.append(2 * open.size(), ' ');
    (text += '<') += *node->builtName_;
    for (const char *at = node->builtValues_, *end = at + node->builtValuesSize_; at < end;) {
      const std::size_t nameSize = std::strlen(at);
      (text += ' ').append(at, nameSize) += "=\"";
      at = AppendAttributeValue(text, at + nameSize + 1) + 1;
      text += '"';
    }
    if (text.size() >= kPrintChunk) {
      writer.write(text.data(), text.size());
      text.clear();
    }
    if (node->firstChild_ != nullptr) {
      text += ">\n";
      open.push_back(node);
      node = node->firstChild_;
      continue;
    }
    text += " />\n";
    // A node without a next sibling ends its parent too, and perhaps further ancestors: after the
    // leaf of a chain three deep, two end tags follow.
    while (!open.empty() && node->nextSibling_ == nullptr) {
      node = open.back();
      open.pop_back();
      text.append(2 * open.size(), ' ');
      ((text += "</") += *node->builtName_) += ">\n";
    }
    // Stops before the starting node's own siblings, which matters when a node other than the root
    // is saved.
    if (open.empty()) return;
    node = node->nextSibling_;
  }
}

void XmlNode::Show(pugi::xml_node element) {
  element_ = element;
  // pugixml takes the hint only for an attribute of the same element, so it must not outlive the
  // old one.
  nextToRead_ = pugi::xml_attribute();
  // nextSibling_ is left alone: the node keeps its place in its parent's list while its content
  // changes.
  firstChild_ = lastChild_ = cursor_ = nullptr;
  givenName_ = nullptr;
}

const char* XmlNode::GetName() const {
  if (givenName_ == nullptr) givenName_ = root_->KeepGivenName(FromXml(XmlName(), root_->nameBuffer_));
  return givenName_;
}

void XmlNode::SetName(const char* name) {
  const CString given(name);
  const char* xmlName = ToXmlName(given, root_->nameBuffer_);
  if (IsBuilt()) {
    builtName_ = root_->Intern(xmlName);
  } else {
    element_.set_name(xmlName);
  }
  givenName_ = nullptr;
}

int XmlNode::ReadValue(const char* name, int type, void* destination, int size, int /*reserved*/) {
  if (name == nullptr || destination == nullptr) return 0;
  if (IsBuilt()) root_->Materialize();
  // The search starts after the attribute found last and wraps around, so values read in the order
  // of the file are found at once.
  const pugi::xml_attribute attribute = element_.attribute(ToXmlName(name, root_->nameBuffer_), nextToRead_);
  if (!attribute) return 0;
  if (type == DVR_VALUE_INT) return CopyInteger(attribute.value(), destination);
  if (type != DVR_VALUE_STRING) return 0;
  return CopyString(FromXml(attribute.value(), root_->valueBuffer_), static_cast<char*>(destination), size);
}

int XmlNode::WriteValue(const char* name, int type, const void* data, int size, int /*reserved*/) {
  if (name == nullptr || data == nullptr || (type != DVR_VALUE_INT && type != DVR_VALUE_STRING)) return 0;
  name = ToXmlName(name, root_->nameBuffer_);
  if (IsBuilt()) {
    std::array<char, 16> digits{};
    const char* value = digits.data();
    if (type == DVR_VALUE_INT) {
      std::to_chars(digits.data(), digits.data() + digits.size() - 1, *static_cast<const int*>(data));
    } else {
      value = ToXmlValue(StringOf(data, size), root_->valueBuffer_);
    }
    WriteBuilt(name, value);
    return 1;
  }
  pugi::xml_attribute attribute = element_.attribute(name);
  if (!attribute) attribute = element_.append_attribute(name);

  // If appending failed, the attribute is empty and set_value returns false too, so one check
  // covers both steps.
  const bool isStored = type == DVR_VALUE_INT
                            ? attribute.set_value(*static_cast<const int*>(data))
                            : attribute.set_value(ToXmlValue(StringOf(data, size), root_->valueBuffer_));
  if (!isStored) throw std::bad_alloc();  // Saving the tree without the value would lose it unnoticed.
  return 1;
}

XmlNode* XmlNode::ChildAfter(XmlNode* previous) {
  XmlNode*& link = previous != nullptr ? previous->nextSibling_ : firstChild_;
  // A compact tree has all of its nodes, so a null link there is the end. In a pugixml tree it may
  // only mean that no node was made yet.
  if (link != nullptr || IsBuilt()) return link;
  pugi::xml_node element = previous != nullptr ? previous->element_.next_sibling() : element_.first_child();
  while (!element.empty() && element.type() != pugi::node_element) element = element.next_sibling();
  // A deque keeps its elements where they are when it grows at the end, so the links between nodes
  // stay good.
  if (!element.empty()) lastChild_ = link = &root_->nodes_.emplace_back(*root_, element);
  return link;
}

IDVRStream* XmlNode::GetFirstChild() { return cursor_ = ChildAfter(nullptr); }

IDVRStream* XmlNode::GetNextChild() { return cursor_ = cursor_ != nullptr ? ChildAfter(cursor_) : nullptr; }

IDVRStream* XmlNode::AddChild(const char* name) {
  if (IsBuilt()) {
    XmlNode& child = root_->nodes_.emplace_back(*root_, pugi::xml_node());
    child.builtName_ = root_->Intern(ToXmlName(name != nullptr ? name : "", root_->nameBuffer_));
    (lastChild_ != nullptr ? lastChild_->nextSibling_ : firstChild_) = &child;
    return lastChild_ = &child;
  }
  // Earlier children may have no node yet. The loop below makes nodes in order until it reaches
  // the new element: with three loaded children and none handed out, it makes four.
  const pugi::xml_node element = element_.append_child(ToXmlName(name != nullptr ? name : "", root_->nameBuffer_));
  if (!element) throw std::bad_alloc();
  while (lastChild_ == nullptr || lastChild_->element_ != element) ChildAfter(lastChild_);
  return lastChild_;
}

int XmlNode::LoadFile(const char* path) {
  // A child is replaced within its pugixml parent, so the compact form must end first. The file is
  // parsed into a document of its own, so a failed load keeps the present content.
  if (IsBuilt()) root_->Materialize();
  pugi::xml_document document;
  const int result = Parse(path, document);
  if (result == 0) Adopt(document);
  return result;
}

void XmlNode::Adopt(pugi::xml_document& document) {
  // For a node below the root: the copy goes in ahead of the old element before that is removed,
  // so the order among the siblings stays.
  const pugi::xml_node copy = element_.parent().insert_copy_before(document.document_element(), element_);
  element_.parent().remove_child(element_);
  Show(copy);
}

int XmlNode::SaveFile(const char* path) {
  int error = 0;
  {
    FileWriter writer(path);
    if (IsBuilt()) {
      std::string text;
      PrintBuilt(text, writer);
      writer.write(text.data(), text.size());
    } else {
      element_.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    }
    if (writer.Commit()) return 0;
    error = writer.Error();
  }
  errno = error;  // Removing the temporary must not take the reason from the caller.
  return kUnwritable;
}

XmlStream::XmlStream() : XmlNode(*this, {}) { builtName_ = Intern("IDVRStream"); }

// Equal names share one string. Elements of a set do not move, so the pointer holds until names_
// is cleared.
const std::string* XmlStream::Intern(const char* name) {
  auto found = names_.find(std::string_view(name));
  if (found == names_.end()) found = names_.emplace(name).first;
  return &*found;
}

const char* XmlStream::KeepGivenName(std::string_view name) {
  auto found = givenNames_.find(name);
  if (found == givenNames_.end()) found = givenNames_.emplace(name).first;
  return found->c_str();
}

void XmlStream::Materialize() {
  isBuilt_ = false;
  std::vector<std::pair<XmlNode*, pugi::xml_node>> due{{this, document_}};
  while (!due.empty()) {
    XmlNode* const node = due.back().first;
    pugi::xml_node parent = due.back().second;
    due.pop_back();
    node->element_ = parent.append_child(node->builtName_->c_str());
    if (!node->element_) throw std::bad_alloc();
    node->builtName_ = nullptr;
    ForEachBuiltValue(node->builtValues_, node->builtValuesSize_,
                      [&](std::string_view name, std::string_view value, const char* /*at*/) {
                        if (!node->element_.append_attribute(name.data()).set_value(value.data())) {
                          throw std::bad_alloc();
                        }
                      });
    // Children are appended in their order, so they are taken from the stack in it.
    const std::size_t mark = due.size();
    for (XmlNode* child = node->firstChild_; child != nullptr; child = child->nextSibling_) {
      due.emplace_back(child, node->element_);
    }
    // The stack gives its last entry first: children A, B, C are turned to C, B, A, and A is taken
    // next.
    std::reverse(due.begin() + static_cast<std::ptrdiff_t>(mark), due.end());
  }
  // Only now, since the loop reads both stores to its end. The nodes' builtValues_ are not read
  // once isBuilt_ is false.
  names_.clear();
  values_.Clear();
}

XmlStream& XmlStream::operator=(const XmlStream& source) {
  if (source.isBuilt_) const_cast<XmlStream&>(source).Materialize();
  // The copy is complete before Adopt clears anything, so assigning a stream to itself keeps its
  // content.
  pugi::xml_document copy;
  copy.reset(source.document_);
  Adopt(copy);
  CDVRObject::operator=(source);
  return *this;
}

// Every node except the root is destroyed here, so pointers to children handed out earlier end
// with a load into the root or an assignment. An assignment may come while this stream is still
// compact; its old content is then dropped without being converted.
void XmlStream::Adopt(pugi::xml_document& document) {
  isBuilt_ = false;
  names_.clear();
  values_.Clear();
  nodes_.clear();
  document_ = std::move(document);
  Show(document_.document_element());
}

}  // namespace dqv

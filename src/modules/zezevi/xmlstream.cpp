#include "xmlstream.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "xmltext.h"

namespace dqv {
namespace {

int CopyInteger(std::string_view text, void* destination) {
  int value = 0;
  text = Trimmed(text);
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
  std::memcpy(destination, &value, sizeof value);
  return sizeof value;
}

int CopyString(std::string_view text, char* destination, int size) {
  const auto room = static_cast<std::size_t>(size > 0 ? size : IDVRStream::kDefaultStringSize);
  const std::string_view fitting = CutToSize(text, room - 1);
  destination[fitting.copy(destination, fitting.size())] = '\0';
  return static_cast<int>(text.size()) + 1;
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
    pending_.append(static_cast<const char*>(data), size);
    if (pending_.size() < kWriteSize) return;
    file_.Write(pending_);
    pending_.clear();
  }

  bool Commit() { return file_.Write(pending_) && file_.Commit(); }

 private:
  FileReplacement file_;
  std::string pending_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
};

}  // namespace

void XmlNode::Show(pugi::xml_node element) {
  element_ = element;
  nextToRead_ = pugi::xml_attribute();
  firstChild_ = lastChild_ = cursor_ = nullptr;
  decodedName_.reset();
}

const char* XmlNode::GetName() const {
  if (!decodedName_) {
    const std::string_view name = FromXml(element_.name(), root_->nameBuffer_);
    if (name.data() == element_.name()) return element_.name();
    decodedName_ = std::make_unique<std::string>(name);
  }
  return decodedName_->c_str();
}

void XmlNode::SetName(const char* name) {
  element_.set_name(ToXmlName(CString(name), root_->nameBuffer_));
  decodedName_.reset();
}

int XmlNode::ReadValue(const char* name, int type, void* destination, int size, int /*reserved*/) {
  if (name == nullptr || destination == nullptr) return 0;
  const pugi::xml_attribute attribute = element_.attribute(ToXmlName(name, root_->nameBuffer_), nextToRead_);
  if (!attribute) return 0;
  if (type == DVR_VALUE_INT) return CopyInteger(attribute.value(), destination);
  if (type != DVR_VALUE_STRING) return 0;
  return CopyString(FromXml(attribute.value(), root_->valueBuffer_), static_cast<char*>(destination), size);
}

int XmlNode::WriteValue(const char* name, int type, const void* data, int /*size*/, int /*reserved*/) {
  if (name == nullptr || data == nullptr || (type != DVR_VALUE_INT && type != DVR_VALUE_STRING)) return 0;
  name = ToXmlName(name, root_->nameBuffer_);
  pugi::xml_attribute attribute = element_.attribute(name);
  if (!attribute) attribute = element_.append_attribute(name);

  const bool isStored = type == DVR_VALUE_INT
                            ? attribute.set_value(*static_cast<const int*>(data))
                            : attribute.set_value(ToXmlValue(static_cast<const char*>(data), root_->valueBuffer_));
  if (!isStored) throw std::bad_alloc();  // Saving the tree without the value would lose it unnoticed.
  return 1;
}

XmlNode* XmlNode::ChildAfter(XmlNode* previous) {
  XmlNode*& link = previous != nullptr ? previous->nextSibling_ : firstChild_;
  if (link != nullptr) return link;
  pugi::xml_node element = previous != nullptr ? previous->element_.next_sibling() : element_.first_child();
  while (!element.empty() && element.type() != pugi::node_element) element = element.next_sibling();
  if (!element.empty()) lastChild_ = link = &root_->nodes_.emplace_back(*root_, element);
  return link;
}

IDVRStream* XmlNode::GetFirstChild() { return cursor_ = ChildAfter(nullptr); }

IDVRStream* XmlNode::GetNextChild() { return cursor_ = cursor_ != nullptr ? ChildAfter(cursor_) : nullptr; }

IDVRStream* XmlNode::AddChild(const char* name) {
  const pugi::xml_node element = element_.append_child(ToXmlName(name != nullptr ? name : "", root_->nameBuffer_));
  if (!element) throw std::bad_alloc();
  while (lastChild_ == nullptr || lastChild_->element_ != element) ChildAfter(lastChild_);
  return lastChild_;
}

int XmlNode::LoadFile(const char* path) {
  pugi::xml_document document;
  const int result = Parse(path, document);
  if (result == 0) Adopt(document);
  return result;
}

void XmlNode::Adopt(pugi::xml_document& document) {
  const pugi::xml_node copy = element_.parent().insert_copy_before(document.document_element(), element_);
  element_.parent().remove_child(element_);
  Show(copy);
}

int XmlNode::SaveFile(const char* path) {
  FileWriter writer(path);
  element_.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return writer.Commit() ? 0 : kUnwritable;
}

XmlStream::XmlStream() : XmlNode(*this, {}) { Show(document_.append_child("IDVRStream")); }

XmlStream& XmlStream::operator=(const XmlStream& source) {
  pugi::xml_document copy;
  copy.reset(source.document_);
  Adopt(copy);
  CDVRObject::operator=(source);
  return *this;
}

void XmlStream::Adopt(pugi::xml_document& document) {
  nodes_.clear();
  document_ = std::move(document);
  Show(document_.document_element());
}

}  // namespace dqv

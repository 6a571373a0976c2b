#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "dqv/framework/dvrstream.h"
#include "textarena.h"

namespace dqv {

class XmlStream;

/// A stream node as an XML element, with its values as attributes.
class XmlNode : public IDVRStream {
 public:
  /// What `LoadFile` and `SaveFile` return besides 0.
  enum Failure { kUnreadable = 1, kMalformed, kUnwritable };

  XmlNode(XmlStream& root, pugi::xml_node element) : root_(&root), element_(element) {}

  const char* GetName() const override;
  void SetName(const char* name) override;
  int ReadValue(const char* name, int type, void* destination, int size, int reserved) override;
  int WriteValue(const char* name, int type, const void* data, int size, int reserved) override;
  IDVRStream* GetFirstChild() override;
  IDVRStream* GetNextChild() override;
  IDVRStream* AddChild(const char* name) override;
  int LoadFile(const char* path) override;
  int SaveFile(const char* path) override;

 protected:
  /// Takes over the content of `document`.
  virtual void Adopt(pugi::xml_document& document);
  void Show(pugi::xml_node element);

 private:
  friend class XmlStream;

  XmlNode* ChildAfter(XmlNode* previous);
  bool IsBuilt() const;
  const char* XmlName() const;
  void WriteBuilt(const char* name, const char* value);
  void PrintBuilt(std::string& text, pugi::xml_writer& writer) const;

  XmlStream* root_;
  pugi::xml_node element_;
  // In a tree that is built rather than loaded: the name in its file form, and the values as pairs of a name and a
  // value, in that form too, each ending in a zero.
  const std::string* builtName_ = nullptr;
  char* builtValues_ = nullptr;
  std::uint32_t builtValuesSize_ = 0;
  /// One bit for each name of a value, by its hash, which spares the search for nearly every new name.
  std::uint64_t builtNameBits_ = 0;
  pugi::xml_attribute nextToRead_;
  // Nodes are made as they are first handed out, and the root owns them all, so no depth needs a recursion.
  XmlNode* firstChild_ = nullptr;
  XmlNode* lastChild_ = nullptr;
  XmlNode* nextSibling_ = nullptr;
  XmlNode* cursor_ = nullptr;
  mutable const char* givenName_ = nullptr;
};

/// The serializer: the root node, and the owner of its tree. A tree that is only built and saved, as every save
/// does, is kept in a compact form of its own and printed as pugixml would print it; the first use of anything else
/// turns it into a pugixml tree.
class XmlStream : public XmlNode, public CDVRObject<XmlStream, IDVRObject, 1> {
 public:
  XmlStream();
  XmlStream& operator=(const XmlStream& source);

 private:
  friend class XmlNode;

  void Adopt(pugi::xml_document& document) override;
  /// Ends the compact form.
  void Materialize();
  const std::string* Intern(const char* name);
  /// A name as `GetName` hands it out: it lasts as long as the stream, whatever becomes of its node.
  const char* KeepGivenName(std::string_view name);

  pugi::xml_document document_;
  std::deque<XmlNode> nodes_;
  std::string nameBuffer_;
  std::string valueBuffer_;
  bool isBuilt_ = true;
  std::set<std::string, std::less<>> names_;
  std::set<std::string, std::less<>> givenNames_;
  TextArena values_;
};

IDVRClassObject* ClassObjectOf(const XmlStream* tag);

}  // namespace dqv

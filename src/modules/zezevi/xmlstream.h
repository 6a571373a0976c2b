#pragma once

#include <deque>
#include <pugixml.hpp>
#include <string>

#include "dqv/framework/dvrstream.h"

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
  XmlNode* ChildAfter(XmlNode* previous);

  XmlStream* root_;
  pugi::xml_node element_;
  pugi::xml_attribute nextToRead_;
  // Nodes are made as they are first handed out, and the root owns them all, so no depth needs a recursion.
  XmlNode* firstChild_ = nullptr;
  XmlNode* lastChild_ = nullptr;
  XmlNode* nextSibling_ = nullptr;
  XmlNode* cursor_ = nullptr;
  mutable std::unique_ptr<std::string> decodedName_;
};

/// The serializer: the root node, and the owner of its tree.
class XmlStream : public XmlNode, public CDVRObject<XmlStream, IDVRObject, 1> {
 public:
  XmlStream();
  XmlStream& operator=(const XmlStream& source);

 private:
  friend class XmlNode;

  void Adopt(pugi::xml_document& document) override;

  pugi::xml_document document_;
  std::deque<XmlNode> nodes_;
  std::string nameBuffer_;
  std::string valueBuffer_;
};

IDVRClassObject* ClassObjectOf(const XmlStream* tag);

}  // namespace dqv

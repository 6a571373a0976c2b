#include "dqv/framework/dvrdataobject.h"

#include "dqv/framework/classregistry.h"
#include "dqv/framework/internal/nestedload.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

std::unique_ptr<IDVRStream> CreateSerializer() {
  ObjectPtr<IDVRObject> object(CreateObject("IDVRStream", nullptr, IZEZEVI::kByAlias));
  if (dynamic_cast<IDVRStream*>(object.get()) == nullptr) return nullptr;
  return std::unique_ptr<IDVRStream>(dynamic_cast<IDVRStream*>(object.release()));
}

CString HolderName(const IDVRStream& node, std::string_view propertyName) {
  constexpr std::size_t kLongestName = 255;
  return CutToSize(Formatted("%s.%s", node.GetName(), propertyName), kLongestName);
}

void LoadObjectProperty(IDVRPropertyObject& record, IDVRProperty& property, IDVRStream* node) {
  IDVRStream* holder = FindChildObject(node, property.GetName());
  IDVRStream* content = holder != nullptr ? holder->GetFirstChild() : nullptr;
  if (content == nullptr) return;
  const ObjectPtr<IDVRObject> object(CreateNamedObject(content->GetName()));
  if (!object) return;
  if (auto* child = dynamic_cast<IDVRPropertyObject*>(object.get())) child->SetParent(&record);
  if (auto* data = dynamic_cast<IDVRData*>(object.get())) LoadNested(*data, content);
  property.SetObject(object.get());
}

void SaveObjectProperty(const IDVRProperty& property, IDVRStream& node) {
  IDVRObject* object = property.GetObject();
  auto* data = dynamic_cast<IDVRData*>(object);
  IDVRStream* holder = data != nullptr ? node.AddChild(HolderName(node, property.GetName())) : nullptr;
  if (holder != nullptr) data->Save(holder->AddChild(object->GetClassObject()->GetName()));
}

}  // namespace

IDVRStream* FindChildObject(IDVRStream* node, const char* propertyName) {
  if (node == nullptr || propertyName == nullptr) return nullptr;
  constexpr std::size_t kLongestListName = 63;
  std::string_view name = propertyName;
  if (const std::size_t suffix = name.find(".LIST"); suffix != std::string_view::npos) {
    name = CutToSize(name.substr(0, suffix), kLongestListName);
  }
  const CString wanted = HolderName(*node, name);
  IDVRStream* child = node->GetFirstChild();
  while (child != nullptr && wanted != child->GetName()) child = node->GetNextChild();
  return child;
}

void LoadProperties(IDVRPropertyObject& record, IDVRStream* node) {
  for (IDVRProperty* property = record.GetFirstProperty(); property != nullptr; property = record.GetNextProperty()) {
    if (property->IsObject()) {
      LoadObjectProperty(record, *property, node);
    } else {
      property->Read(node, nullptr, &record);
    }
  }
}

void SaveProperties(IDVRPropertyObject& record, IDVRStream* node) {
  if (node == nullptr) return;
  for (IDVRProperty* property = record.GetFirstProperty(); property != nullptr; property = record.GetNextProperty()) {
    if (property->IsObject()) {
      SaveObjectProperty(*property, *node);
    } else {
      property->Write(node, nullptr);
    }
  }
}

template <class Base>
int IDVRDataImp<Base>::LoadFromFile(const char* path) {
  stream_ = CreateSerializer();
  const int result = stream_ ? stream_->LoadFile(path) : kNoSerializer;
  if (result == 0) this->Load(stream_.get());
  return result;
}

template <class Base>
int IDVRDataImp<Base>::SaveToFile(const char* path) {
  const auto* object = dynamic_cast<IDVRObject*>(this);
  const std::unique_ptr<IDVRStream> stream = CreateSerializer();
  if (object == nullptr || !stream) return kNoSerializer;
  stream->SetName(object->GetClassObject()->GetName());
  this->Save(stream.get());
  return stream->SaveFile(path);
}

template class IDVRDataImp<IDVRData>;

}  // namespace dqv

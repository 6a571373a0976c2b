#include "dqv/framework/dvrstream.h"

#include <array>

namespace dqv {

template <>
int DVRStreamRead<int>(IDVRStream* node, const char* name, int& value) {
  return node != nullptr ? node->ReadValue(name, DVR_VALUE_INT, &value, 0, 0) : 0;
}

template <>
int DVRStreamRead<CString>(IDVRStream* node, const char* name, CString& value) {
  std::array<char, IDVRStream::kDefaultStringSize> buffer;
  const int size = node != nullptr ? node->ReadValue(name, DVR_VALUE_STRING, buffer.data(), 0, 0) : 0;
  if (size != 0) value = buffer.data();
  return size;
}

int DVRStreamReadWhole(IDVRStream* node, const char* name, CString& value) {
  const int size = DVRStreamRead(node, name, value);
  if (size > IDVRStream::kDefaultStringSize) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    node->ReadValue(name, DVR_VALUE_STRING, buffer.data(), size, 0);
    value = buffer.c_str();
  }
  return size;
}

template <>
void DVRStreamWrite<int>(IDVRStream* node, const char* name, const int& value) {
  if (node != nullptr) node->WriteValue(name, DVR_VALUE_INT, &value, sizeof value, 0);
}

template <>
void DVRStreamWrite<CString>(IDVRStream* node, const char* name, const CString& value) {
  if (node != nullptr) node->WriteValue(name, DVR_VALUE_STRING, value.GetString(), 0, 0);
}

}  // namespace dqv

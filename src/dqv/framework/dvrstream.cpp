#include "dqv/framework/dvrstream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dqv {
namespace {

/// The text in `buffer`, of `room` bytes, for a read that answered `size`. A value that fitted keeps its NULs, as long
/// as the serializer answers the whole size of what it holds; one that was cut, or a smaller answer, ends at a NUL.
CString Received(const char* buffer, std::size_t room, int size) {
  const std::size_t toNul = strnlen(buffer, room);
  const auto whole = static_cast<std::size_t>(size) - 1;
  return CString(std::string_view(buffer, whole < room && whole > toNul ? whole : toNul));
}

}  // namespace

template <>
int DVRStreamRead<int>(IDVRStream* node, const char* name, int& value) {
  return node != nullptr ? node->ReadValue(name, DVR_VALUE_INT, &value, 0, 0) : 0;
}

template <>
int DVRStreamRead<CString>(IDVRStream* node, const char* name, CString& value) {
  std::array<char, IDVRStream::kDefaultStringSize> buffer{};
  const int size = node != nullptr ? node->ReadValue(name, DVR_VALUE_STRING, buffer.data(), 0, 0) : 0;
  if (size != 0) value = Received(buffer.data(), buffer.size(), size);
  return size;
}

int DVRStreamReadWhole(IDVRStream* node, const char* name, CString& value) {
  const int size = DVRStreamRead(node, name, value);
  if (size > IDVRStream::kDefaultStringSize) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    node->ReadValue(name, DVR_VALUE_STRING, buffer.data(), size, 0);
    value = Received(buffer.data(), buffer.size(), size);
  }
  return size;
}

template <>
void DVRStreamWrite<int>(IDVRStream* node, const char* name, const int& value) {
  if (node != nullptr) node->WriteValue(name, DVR_VALUE_INT, &value, sizeof value, 0);
}

template <>
void DVRStreamWrite<CString>(IDVRStream* node, const char* name, const CString& value) {
  // The size tells a serializer where a text that holds a NUL ends; any other text goes as a plain string.
  const bool holdsNul = value.Bytes().find('\0') != std::string_view::npos;
  if (node != nullptr)
    node->WriteValue(name, DVR_VALUE_STRING, value.GetString(), holdsNul ? value.GetLength() + 1 : 0, 0);
}

}  // namespace dqv

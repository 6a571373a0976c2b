#pragma once

#include "dqv/framework/dvrobject.h"
#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr int DVR_VALUE_INT = 2;
inline constexpr int DVR_VALUE_STRING = 12;

/// A node of a serializer's tree: a name, named values and child nodes in order. Whoever created the root owns the
/// whole tree; a child is never deleted on its own.
class DQV_API IDVRStream : public virtual IDVRInterface {
 public:
  /// The room that `ReadValue` assumes for a string when it is given the size 0.
  static constexpr int kDefaultStringSize = 256;

  /// The text lasts as long as the root, also after the node is renamed or its tree is read or loaded.
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;

  /// Copies the value into `destination`, cutting a string so that it fits `size` bytes with its terminating zero.
  /// Returns the size that the whole value needs, or 0 when the node has none of that name and type.
  virtual int ReadValue(const char* name, int type, void* destination, int size, int reserved) = 0;
  /// Replaces a value of the same name. A string ends at its terminating zero; given with a size above 0, it is the
  /// bytes before `data[size - 1]`, its terminating zero, and may hold NULs.
  virtual int WriteValue(const char* name, int type, const void* data, int size, int reserved) = 0;

  /// Null after the last. Each node keeps its own place.
  virtual IDVRStream* GetFirstChild() = 0;
  virtual IDVRStream* GetNextChild() = 0;
  virtual IDVRStream* AddChild(const char* name) = 0;

  /// Both return 0 for success. After a failure the tree, or the earlier file, is unchanged.
  virtual int LoadFile(const char* path) = 0;
  virtual int SaveFile(const char* path) = 0;
};

/// Non-zero when the node had the value; otherwise `value` is unchanged. A string is cut to 255 bytes. Only `int` and
/// `CString` are values: for a list this answers 0 and `DVRStreamWrite` writes nothing.
template <class T>
int DVRStreamRead(IDVRStream* /*node*/, const char* /*name*/, T& /*value*/) {
  return 0;
}
template <>
DQV_API int DVRStreamRead<int>(IDVRStream* node, const char* name, int& value);
template <>
DQV_API int DVRStreamRead<CString>(IDVRStream* node, const char* name, CString& value);

/// Reads a string of any length.
DQV_API int DVRStreamReadWhole(IDVRStream* node, const char* name, CString& value);

template <class T>
void DVRStreamWrite(IDVRStream* /*node*/, const char* /*name*/, const T& /*value*/) {}
template <>
DQV_API void DVRStreamWrite<int>(IDVRStream* node, const char* name, const int& value);
template <>
DQV_API void DVRStreamWrite<CString>(IDVRStream* node, const char* name, const CString& value);

}  // namespace dqv

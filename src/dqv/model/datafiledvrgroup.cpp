/*
 * Builds records for folders and their entries from a few values and finds them again. Folders are
 * found by scanning the table in its order, entries by a key made from the parent's key and their
 * own name. The clip root has to be stored before the clip folders, or they get no parent.
 */
#include "dqv/model/datafiledvrgroup.h"

namespace dqv {
namespace {

// Parent "D1" and name "x" give "D1_x". Adding, finding and deleting by name share this, so their
// keys agree.
CString ItemKey(const CString& parentId, const CString& name) { return parentId + '_' + name; }

}  // namespace

SDataFileDvrGroup* CDataFileDvrGroup::AddData(const CString& path, EQvDataType type) {
  // Also refuses a path held by a record with another key, which the store's own check would let
  // through.
  if (FindPath(path) != nullptr) return nullptr;
  SDataFileDvrGroup folder;
  folder.sId = folder.name = folder.sPath = path;
  folder.dataType = type;
  if (type == EQvDataType_Folder) folder.parent = GetMainFolderClipMain();
  return AddData(folder);
}

SDataFileDvrGroup* CDataFileDvrGroup::FindPath(const CString& path) const {
  if (path.IsEmpty()) return nullptr;
  for (SDataFileDvrGroup& folder : *this) {
    if (folder.sPath == path) return &folder;
  }
  return nullptr;
}

SDataFileDvrGroup* CDataFileDvrGroup::FindKind(EQvDataType type) const {
  for (SDataFileDvrGroup& folder : *this) {
    if (folder.dataType == type) return &folder;
  }
  return nullptr;
}

SDataFileDvrGroupItem* CDataFileDvrGroupItem::AddData(SBaseDataInfo* parent, const CString& name, const CString& data,
                                                      EQvDataType type, int number) {
  if (parent == nullptr) return nullptr;
  SDataFileDvrGroupItem item;
  item.sId = ItemKey(parent->sId, name);
  item.name = name;
  item.dataType = type;
  item.parent = parent;
  item.sData = data;
  item.nData = number;
  return AddData(item);
}

SDataFileDvrGroupItem* CDataFileDvrGroupItem::GetData(const CString& parentId, const CString& name) {
  return GetData(ItemKey(parentId, name));
}

int CDataFileDvrGroupItem::Delete(const CString& parentId, const CString& name) {
  return DeleteData(ItemKey(parentId, name));
}

int CDataFileDvrGroupItem::Delete() {
  CBaseDataInfo::Delete();
  return 1;
}

}  // namespace dqv

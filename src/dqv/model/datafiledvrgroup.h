#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// A folder of recordings or clips, the root of such folders, or a group of disks. The caller chooses the kind.
struct SDataFileDvrGroup : SBaseDataInfo {
  CString sPath;
};

/// `InitData` is the store's, and leaves the path alone.
class DQV_API CDataFileDvrGroup : public CBaseDataInfo<SDataFileDvrGroup> {
 public:
  /// Stores a copy. Null when the key is taken.
  SDataFileDvrGroup* AddData(SDataFileDvrGroup& folder) { return Store(folder); }
  /// The path is also the key and the name, and a clip folder goes under the clip root. Null for a path that is there.
  SDataFileDvrGroup* AddData(const CString& path, EQvDataType type);

  /// Each finds the earliest match, or null. Paths are compared exactly, and an empty one is never found.
  SDataFileDvrGroup* FindPath(const CString& path) const;
  SDataFileDvrGroup* GetMainFolderClipMain() const { return FindKind(EQvDataType_Folder_Main); }
  SDataFileDvrGroup* GetMainFolderRcordMain() const { return FindKind(EQvDataType_Folder_Record); }

 private:
  using CBaseDataInfo::AddData;

  SDataFileDvrGroup* FindKind(EQvDataType type) const;
};

/// A disk or an entry of a folder. Its parent is its group.
struct SDataFileDvrGroupItem : SBaseDataInfo {
  CString sData;  ///< The path, for a folder of a local disk.
  int nData = 0;
  /// The client's own.
  CString sExt1;
  CString sExt2;
  CString sExt3;
  CString sExt4;
};

/// An item that is given by parent and name has the key "parent_name".
class DQV_API CDataFileDvrGroupItem : public CBaseDataInfo<SDataFileDvrGroupItem> {
 public:
  /// Null when the key is taken, or there is no parent to make it from.
  SDataFileDvrGroupItem* AddData(SBaseDataInfo* parent, const CString& name, const CString& data, EQvDataType type,
                                 int number);
  SDataFileDvrGroupItem* AddData(SDataFileDvrGroupItem& item) { return Store(item); }

  using CBaseDataInfo::GetData;
  SDataFileDvrGroupItem* GetData(const CString& parentId, const CString& name);

  int Delete(const CString& parentId, const CString& name);
  /// Empties the table. Always 1.
  int Delete();

 private:
  using CBaseDataInfo::AddData;
};

}  // namespace dqv

#pragma once

// Between the records of the data model and the schema objects of data.xml. A reader looks the parent up in the given
// table, and leaves it null when it is not there.

#include "dqv/model/datachannelgroup.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/datafiledvrgroup.h"
#include "dqv/model/datagroupinfo.h"
#include "dqv/model/datauserpermission.h"
#include "dqv/store/schema.h"
#include "dqv/store/secretbox.h"

namespace dqv {

DQV_API void WriteGroupInfoObject(const SDataGroupInfo& group, WSDataGroupInfo& object);
DQV_API void ReadGroupInfoObject(const WSDataGroupInfo& object, SDataGroupInfo& group,
                                 const CBaseDataInfo<SDataGroupInfo>& groups);

DQV_API void WriteCarInfoObject(const SDataCarInfo& car, WSDataCarInfo& object);
DQV_API void ReadCarInfoObject(const WSDataCarInfo& object, SDataCarInfo& car,
                               const CBaseDataInfo<SDataGroupInfo>& groups);

/// False, with the object unchanged, when the password cannot be sealed.
DQV_API bool WriteDeviceInfoObject(const SDataDeviceInfo& recorder, WSDataDeviceInfo& object,
                                   const SecretBox& secrets = SecretBox());
DQV_API void ReadDeviceInfoObject(const WSDataDeviceInfo& object, SDataDeviceInfo& recorder,
                                  const CBaseDataInfo<SDataCarInfo>& cars, const SecretBox& secrets = SecretBox());

/// False, with the object unchanged, when the password cannot be sealed.
DQV_API bool WriteUserItemObject(const CDataUserPermission& user, WSDataUserItem& object,
                                 const SecretBox& secrets = SecretBox());
/// Creates the user, unless the name is taken. "Admin" is an old spelling of "admin".
DQV_API void LoadUserPermissionObjects(const WSDataUserItem& object, CDataUserManager& users,
                                       const SecretBox& secrets = SecretBox());

// The central store keeps none of the following in data.xml; they are for clients with files of their own.

DQV_API void WriteFileDvrGroupObject(const SDataFileDvrGroup& folder, WSDataFileDvrGroup& object);
DQV_API void ReadFileDvrGroupObject(const WSDataFileDvrGroup& object, SDataFileDvrGroup& folder,
                                    const CBaseDataInfo<SDataFileDvrGroup>& folders);

/// These two carry only the key, the data text and the parent, and leave everything else as it is.
DQV_API void WriteFileDvrGroupItemObject(const SDataFileDvrGroupItem& item, WSDataFileDvrGroupItem& object);
DQV_API void ReadFileDvrGroupItemObject(const WSDataFileDvrGroupItem& object, SDataFileDvrGroupItem& item,
                                        const CBaseDataInfo<SDataFileDvrGroup>& folders);

DQV_API void WriteChannelGroupObject(const SDataChannelGroup& group, WSDataChannelGroup& object);
DQV_API void ReadChannelGroupObject(const WSDataChannelGroup& object, SDataChannelGroup& group);

/// The object's id is "prefix_key", so the prefix must hold no underscore.
DQV_API void WriteChannelGroupItemObject(const SDataChannelGroupItem& member, WSDataChannelInfo& object,
                                         const CString& prefix);
DQV_API void ReadChannelGroupItemObject(const WSDataChannelInfo& object, SDataChannelGroupItem& member,
                                        CString& prefix);

}  // namespace dqv

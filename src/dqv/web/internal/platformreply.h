#pragma once

// Readers of what the web platforms answer, in UTF-8. Each is false, and changes nothing, for a reply that is empty,
// cut short, not UTF-8 or not of its form.

#include <string_view>

#include "dqv/store/qvdatainfo.h"

namespace dqv {

/// The older platform: a table in an XML element. It may be empty, and otherwise needs its id column. Rows without an
/// id are passed over, because the store would make one up that a later row may need, and so is a recorder whose port
/// lies outside 0 to 65,535.
DQV_API bool ImportGroupTable(std::string_view reply, CQvDataInfo& store);
DQV_API bool ImportCarTable(std::string_view reply, CQvDataInfo& store);
DQV_API bool ImportRecorderTable(std::string_view reply, CQvDataInfo& store);

/// The newer platform: a JSON object, bare or in XML, whose "Result" holds the token or the ids. A vehicle whose port
/// lies outside 0 to 65,535 is refused whole.
DQV_API bool ReadToken(std::string_view reply, CString& token);
DQV_API bool ImportGroup(std::string_view reply, CQvDataInfo& store);
DQV_API bool ImportVehicle(std::string_view reply, CQvDataInfo& store);

}  // namespace dqv

#include "dqv/web/internal/platformreply.h"

#include <new>
#include <pugixml.hpp>
#include <unordered_set>

#include "dqv/core/fsystemapi.h"
#include "dqv/core/internal/json.h"
#include "dqv/core/stringsplit.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/store/internal/parentorder.h"

namespace dqv {
namespace {

constexpr int kDefaultLinkType = 121;
constexpr int kDefaultChannelCount = 4;
constexpr int kHighestPort = 65535;
/// Of a reply of the newer platform, line ends left out.
constexpr std::size_t kLongestRecord = 102'400;

bool IsPort(int port) { return port >= 0 && port <= kHighestPort; }

/// Nothing for a number that names no port; the default for a value that is no number.
std::optional<int> JsonPort(const Json::Value& value) {
  if (value.isNumeric()) {
    const double number = value.asDouble();
    return number >= 0 && number <= kHighestPort ? std::optional(static_cast<int>(number)) : std::nullopt;
  }
  const int port = JsonInt(value, SDataDeviceInfo::kDefaultServerPort);
  return IsPort(port) ? std::optional(port) : std::nullopt;
}

void TraceBadPort(const CString& recorderId) {
  CFSystemApi::Trace("\nQv_CenterData: recorder %s is not imported, as its forwarding port is none ", recorderId);
}

/// All text of an XML document, with its entities decoded. Nothing for a web page.
std::optional<std::string> XmlText(std::string_view reply) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(reply.data(), reply.size(), pugi::parse_default, pugi::encoding_utf8);
  // Missing memory is no fault of the reply, and is reported as such.
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  if (!parsed || EqualsNoCase(document.document_element().name(), "html")) return std::nullopt;
  std::string text;
  document.find_node([&](pugi::xml_node node) {
    text += node.value();
    return false;
  });
  return text;
}

bool ReadTable(std::string_view reply, const CString& idColumn, CStringSplit& table) {
  CString text;
  {
    // Each form of the text goes as soon as the next is made, so that a long table is not held in all of them.
    const std::optional<std::string> utf8 = XmlText(reply);
    if (!utf8 || !IsValidUtf8(*utf8)) return false;
    text = Utf8ToAnsi(Utf8View(*utf8));
  }
  const bool isEmpty = text.IsEmpty();
  table.Init(std::move(text));
  return isEmpty || table.GetColoum(idColumn) >= 0;
}

/// Calls `take(id, table, row)` for each row that has an id.
template <class Take>
bool ForEachRow(std::string_view reply, const CString& idColumn, const Take& take) {
  CStringSplit table;
  if (!ReadTable(reply, idColumn, table)) return false;
  for (int row = 0; row < table.GetRowCount(); ++row) {
    const CString id = table.GetRecordDataCString(row, idColumn);
    if (!id.IsEmpty()) take(id, table, row);
  }
  return true;
}

/// The null value when the reply holds no object. A reply holds one record, and one longer than any record can be is
/// refused before it costs a tree of values.
Json::Value ReadObject(std::string_view reply) {
  if (reply.size() >= kLongestRecord) {
    CFSystemApi::Trace("\nQv_CenterData: a reply of %d bytes is refused, as one record takes less than %d ",
                       static_cast<long long>(reply.size()), static_cast<int>(kLongestRecord));
    return {};
  }
  const bool isXml = reply.find('<') < reply.find('{');
  const std::string text = isXml ? XmlText(reply).value_or("") : std::string(reply);
  const std::size_t first = text.find('{');
  const std::size_t last = text.rfind('}');
  if (last == std::string::npos || first > last || !IsValidUtf8(text)) return {};
  return ParseUtf8Json(Utf8View(std::string_view(text).substr(first, last - first + 1))).value_or(Json::Value());
}

const Json::Value& ResultMember(const Json::Value& root, std::string_view name) {
  return JsonMember(JsonMember(root, "Result"), name);
}

CString ResultText(const Json::Value& root, std::string_view name) { return JsonText(ResultMember(root, name)); }

/// Adds imported records to a store, each under the parent that is there by then.
class FleetBuilder {
 public:
  struct Link {
    int type;
    CString serverIp;
    int serverPort;
    int channelCount;
  };

  explicit FleetBuilder(CQvDataInfo& store) : store_(store) {
    CDataGroupInfo::InitData(group_);
    CDataCarInfo::InitData(car_);
    CDataDeviceInfo::InitData(recorder_);
  }

  void AddGroup(const CString& id, const CString& name, const CString& parentId) {
    Describe(group_, id, name, store_.m_dataGroup.Find(parentId));
    store_.m_dataGroup.AddData(group_);
  }

  void AddCar(const CString& id, const CString& name, const CString& groupId) {
    Describe(car_, id, name, store_.m_dataGroup.Find(groupId));
    store_.m_dataCar.AddData(car_);
  }

  void AddRecorder(const CString& id, const CString& carId, const Link& link) {
    Describe(recorder_, id, carId, store_.m_dataCar.Find(carId));
    recorder_.nDevType = link.type;
    recorder_.sServerIp = link.serverIp;
    recorder_.nServerPort = link.serverPort;
    recorder_.nChannelCount = link.channelCount;
    store_.m_dataDevice.AddData(recorder_);
  }

 private:
  static void Describe(SBaseDataInfo& record, const CString& id, const CString& name, SBaseDataInfo* parent) {
    record.sId = id;
    record.name = name;
    record.parent = parent;
  }

  CQvDataInfo& store_;
  // Used again for each row, since a recorder's defaults are costly to build.
  SDataGroupInfo group_;
  SDataCarInfo car_;
  SDataDeviceInfo recorder_;
};

}  // namespace

bool ImportGroupTable(std::string_view reply, CQvDataInfo& store) {
  std::vector<TreeLink> links;
  std::vector<CString> names;
  // The store would refuse a second group of an id, so only the first of each is kept.
  std::unordered_set<std::string> ids;
  const bool isRead = ForEachRow(reply, "GroupID", [&](const CString& id, const CStringSplit& table, int row) {
    if (store.m_dataGroup.Find(id) != nullptr || !ids.insert(id.Bytes()).second) return;
    links.push_back({id, table.GetRecordDataCString(row, "GroupFatherName")});
    names.push_back(table.GetRecordDataCString(row, "GroupName"));
  });
  FleetBuilder fleet(store);
  for (const std::size_t at : ParentsFirst(links)) fleet.AddGroup(links[at].id, names[at], links[at].parentId);
  return isRead;
}

bool ImportCarTable(std::string_view reply, CQvDataInfo& store) {
  FleetBuilder fleet(store);
  return ForEachRow(reply, "CarLicense", [&](const CString& id, const CStringSplit& table, int row) {
    fleet.AddCar(id, table.GetRecordDataCString(row, "ConductorName"), table.GetRecordDataCString(row, "GroupID"));
  });
}

bool ImportRecorderTable(std::string_view reply, CQvDataInfo& store) {
  FleetBuilder fleet(store);
  return ForEachRow(reply, "TerminalID", [&](const CString& id, const CStringSplit& table, int row) {
    const int port = table.GetData(row, "TransmitPort", SDataDeviceInfo::kDefaultServerPort);
    if (!IsPort(port)) return TraceBadPort(id);
    fleet.AddRecorder(id, table.GetRecordDataCString(row, "CarLicense"),
                      {.type = table.GetData(row, "LinkType", kDefaultLinkType),
                       .serverIp = table.GetRecordDataCString(row, "TransmitIP"),
                       .serverPort = port,
                       .channelCount = table.GetData(row, "ChannelCount", kDefaultChannelCount)});
  });
}

bool ReadToken(std::string_view reply, CString& token) {
  const Json::Value root = ReadObject(reply);
  const CString given = ResultText(root, "Token");
  if (JsonText(JsonMember(root, "Code")) != "200" || given.IsEmpty()) return false;
  token = given;
  return true;
}

bool ImportGroup(std::string_view reply, CQvDataInfo& store) {
  const Json::Value root = ReadObject(reply);
  const CString id = ResultText(root, "GroupID");
  if (id.IsEmpty()) return false;
  FleetBuilder(store).AddGroup(id, ResultText(root, "GroupName"), ResultText(root, "GroupFatherID"));
  return true;
}

bool ImportVehicle(std::string_view reply, CQvDataInfo& store) {
  const Json::Value root = ReadObject(reply);
  const CString carId = ResultText(root, "CarLicence");
  const CString recorderId = ResultText(root, "DeviceID");
  if (carId.IsEmpty() || recorderId.IsEmpty()) return false;
  const std::optional<int> port = JsonPort(ResultMember(root, "TransmitPort"));
  if (!port) {
    TraceBadPort(recorderId);
    return false;
  }
  FleetBuilder fleet(store);
  fleet.AddCar(carId, "", ResultText(root, "GroupID"));
  fleet.AddRecorder(recorderId, carId,
                    {.type = kDefaultLinkType,
                     .serverIp = ResultText(root, "TransmitIP"),
                     .serverPort = *port,
                     .channelCount = kDefaultChannelCount});
  return true;
}

}  // namespace dqv

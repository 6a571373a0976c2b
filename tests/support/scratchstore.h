/*
 * Gives a test an empty `CQvDataInfo` store and helpers that fill it with groups, cars and
 * recorders. The base class installs the scratch environment first, so the login goes into that
 * one, and the store is emptied again before the base restores the previous environment. The
 * helpers share `Add`, which links a record to the parent it is given.
 */
#pragma once

#include <memory>

#include "dqv/store/qvdatainfo.h"
#include "support/scratchenvironment.h"

namespace dqv::test {

/// A scratch environment with "admin" logged in locally, and the process's store empty before and after.
class ScratchStore : public ScratchEnvironment {
 public:
  explicit ScratchStore(std::string_view programIni = "") : ScratchEnvironment(programIni) {
    CDataEnvironment::GetData()->Init("admin", "", "");
    Empty();
  }
  ~ScratchStore() { Empty(); }

  /// As at the start of a program.
  static void Empty() {
    // Rebuilt in place, so the store keeps its address, but pointers to records from before are
    // dead.
    std::destroy_at(CQvDataInfo::GetData());
    std::construct_at(CQvDataInfo::GetData());
  }

  static SDataGroupInfo* AddGroup(const CString& id, SBaseDataInfo* parent = nullptr) {
    return Add<SDataGroupInfo>(CQvDataInfo::GetData()->m_dataGroup, id, parent);
  }
  static SDataCarInfo* AddCar(const CString& id, SBaseDataInfo* group) {
    return Add<SDataCarInfo>(CQvDataInfo::GetData()->m_dataCar, id, group);
  }
  static SDataDeviceInfo* AddRecorder(const CString& id, SBaseDataInfo* car) {
    return Add<SDataDeviceInfo>(CQvDataInfo::GetData()->m_dataDevice, id, car);
  }

 private:
  template <class Record, class Table>
  static Record* Add(Table& table, const CString& id, SBaseDataInfo* parent) {
    // Defaults go in first, so that they cannot overwrite the id and parent.
    Record record;
    Table::InitData(record);
    record.sId = id;
    record.parent = parent;
    return table.AddData(record);
  }
};

}  // namespace dqv::test

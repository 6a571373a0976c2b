/*
 * Gives each store test its own scratch store and reloads the shared data object as a client
 * would, setting the user before that user's data is loaded.
 */
#pragma once

#include "support/scratchstore.h"
#include "testing.h"

namespace dqv {

class StoreFixture : public testing::Test {
 protected:
  /// Forgets everything and loads it as a client does.
  void Restart() {
    test::ScratchStore::Empty();
    store.ReadData();
    store.LoadUserPerssion();
    store.SetUser("admin");
    store.LoadUserData();
  }

  SDataDeviceInfo& AddBus(const CString& id) {
    return *test::ScratchStore::AddRecorder(id, test::ScratchStore::AddCar("car of " + id, nullptr));
  }

  // Declared before store, so it is constructed before GetData() is called.
  test::ScratchStore scratch{"[System]\nAdminKey=first key"};
  CQvDataInfo& store = *CQvDataInfo::GetData();
};

}  // namespace dqv

/*
 * Fills the program's shared store with the fleet of a web platform, and reports whether the
 * import was complete.
 */
#include <dqv/DQvPublicData.h>

#include <memory>

using namespace dqv;

bool Import(const CString& user, const CString& password) {
  // snippet
  const std::unique_ptr<CCenterData> platform(CCenterDataFactory::Create("Web2"));
  // LoadData is not told where to put the records, so the store has to be set first.
  platform->SetData(CQvDataInfo::GetData());
  const bool isComplete = platform->LoadData("cms.example:8080", user, password);
  // end of snippet
  return isComplete;
}

int main() {}

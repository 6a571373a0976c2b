/*
 * Checks how rights are granted to a user, how a manager keeps its users apart, and which rights
 * the configuration leaves on offer. A right is set by name and sub-name and asked for the same
 * way, unless the user's type grants everything.
 */
#include "dqv/model/datauserpermission.h"
#include "support/scratchenvironment.h"
#include "testing.h"

namespace dqv {
namespace {

TEST(Users, OnlyTheValueOneOrTheAllTypeGrantsARight) {
  CDataUserPermission user;
  user.Init("li", "secret", EUserPermission_Unset);
  // The result tells a new right, 1, from a change to one already there, 0.
  EXPECT_EQ(user.SetPermission("DvrClip", 0, ""), 1);
  EXPECT_EQ(user.SetPermission("DvrClip", 1, ""), 0);
  // A zero under a sub-name neither takes back the right itself nor gets an index of its own, as
  // DvrPtz at index 1 shows.
  user.SetPermission("DvrClip", 0, "sub");
  user.SetPermission("DvrPtz", 2, "");
  EXPECT_TRUE(user.GetPermission("DvrClip", ""));
  EXPECT_FALSE(user.GetPermission("DvrPtz", "") || user.GetPermission("DvrConfig", ""));
  EXPECT_EQ(user.GetPermissionByIndex(1), "DvrPtz");
  EXPECT_EQ(user.GetPermissionByIndex(2), "");

  const test::TraceCapture trace;
  user.SetPermissionType(EUserPermission_All);
  EXPECT_EQ(trace.Text(), "\nDQvPublicData: SetPermissionType li, 1 ");
  EXPECT_TRUE(user.GetPermission("anything", ""));
}

TEST(Users, NamesAreUniqueAndACopyHasItsOwn) {
  CDataUserManager users;
  EXPECT_TRUE(users.Create("admin", "a") && users.Create("Admin", "b") && !users.Create("admin", "c"));
  users.GetData("admin")->SetPermission("DvrClip", 1, "");
  CDataUserManager copy = users;
  EXPECT_TRUE(users.Delete("admin") && !users.Delete("admin"));
  EXPECT_EQ(users.GetDataByIndex(0)->GetKey(), "b");
  EXPECT_FALSE(users.GetDataByIndex(1) || users.GetDataByIndex(-1));
  EXPECT_TRUE(copy.GetData("admin")->GetPermission("DvrClip", ""));
  EXPECT_FALSE(copy.GetData("Admin")->GetPermission("DvrClip", ""));
}

TEST(Users, OnlyAZeroHidesARightFromConfiguration) {
  const test::ScratchEnvironment scratch("[ConfigPermission]\nDvrPtz=0\nDvrClip=no\nDvrConfig=\n");
  const CDataUserPermissionType rights;
  std::vector<CString> names;
  // Goes one past the end on purpose: that index must give an empty name, the last one expected.
  for (int index = 0; index <= rights.GetCount(); ++index) names.push_back(rights.GetDataByIndex(index));
  EXPECT_THAT(names,
              ElementsAre("DvrOpenVideoLiveView", "DvrPlayback", "DvrClip", "DvrVideoCatchImage", "DvrConfig", ""));
}

}  // namespace
}  // namespace dqv

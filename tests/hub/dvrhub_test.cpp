#include "dqv/hub/dvrhub.h"

#include "testing.h"

namespace dqv {
namespace {

struct Listener final : CHubListen {
  void ListenMessage(CHubMessage*) override { onMessage(); }
  std::function<void()> onMessage;
};

TEST(HubTarget, NotifiesByAddressOnceEachAndSurvivesChangesFromInside) {
  CDVRHubTarget source;
  CDVRHubTarget relay;
  source.AddListen(&relay);
  std::array<Listener, 4> listeners;
  std::string heard;
  for (const int i : {2, 0, 3, 1, 0}) {
    listeners[i].onMessage = [&heard, i] { heard += std::to_string(i); };
    relay.AddListen(&listeners[i]);
  }
  relay.AddListen(nullptr);
  relay.RemoveListen(&source);
  const auto round = [&] {
    CHubMessage message;
    source.NotifyMessage(&message);
    return std::exchange(heard, "");
  };
  EXPECT_EQ(round(), "0123");

  listeners[1].onMessage = [&] {
    relay.RemoveListen(&listeners[1]);
    relay.RemoveListen(&listeners[2]);
  };
  EXPECT_EQ(round(), "03");
  listeners[0].onMessage = [&] { relay.RemoveAllListens(); };
  EXPECT_EQ(round(), "");
}

struct Stream : CProviderNetStream {
  ~Stream() override { Destroyed(); }
  MOCK_METHOD(void, Destroyed, ());
  MOCK_METHOD(CProviderBase*, GetParentProvider, (), (override));
  MOCK_METHOD(int, SendProviderMessage, (int, int, int, std::intptr_t), (override));
  MOCK_METHOD(int, GetProviderMessage, (int, int&, int&, int&), (override));
};

TEST(ProviderOwner, KeepsTheFolderMessagesForwardsTheRestAndDeletesOnlyItsLastProvider) {
  using testing::_;
  using testing::Return;
  testing::StrictMock<Stream> first;
  auto* second = new testing::StrictMock<Stream>;
  {
    CNetStream owner;
    EXPECT_EQ(owner.SendProviderMessage(3, 0, 0, 0), 0);
    EXPECT_EQ(owner.GetParentProvider(), nullptr);
    owner.SetProvider(&first);
    owner.SetProvider(second);

    EXPECT_EQ(owner.SendProviderMessage(1, 0, 0, reinterpret_cast<std::intptr_t>("config\\")), 0);
    EXPECT_EQ(owner.SendProviderMessage(2, 0, 0, reinterpret_cast<std::intptr_t>("temp\\")), 0);
    EXPECT_EQ(owner.GetConfigFolder() + owner.GetTempFolder(), "config\\temp\\");

    EXPECT_CALL(*second, SendProviderMessage(3, 4, 5, 6)).WillOnce(Return(7));
    EXPECT_EQ(owner.SendProviderMessage(3, 4, 5, 6), 7);
    EXPECT_CALL(*second, GetProviderMessage(8, _, _, _))
        .WillOnce(testing::DoAll(testing::SetArgReferee<3>(9), Return(1)));
    int values[3] = {};
    EXPECT_EQ(owner.GetProviderMessage(8, values[0], values[1], values[2]), 1);
    EXPECT_THAT(values, ElementsAre(0, 0, 9));
    EXPECT_CALL(*second, GetParentProvider()).WillOnce(Return(&first));
    EXPECT_EQ(owner.GetParentProvider(), &first);
    EXPECT_EQ(owner.GetParentOwner(), nullptr);
    EXPECT_CALL(*second, Destroyed());
  }
  EXPECT_CALL(first, Destroyed());
}

TEST(ProviderOwner, TasksWithoutAProviderFailInsteadOfRunningForEver) {
  struct : CProviderFactory {
    std::unique_ptr<CProviderNetDownload> CreateNetDownload(CHubListen&) override { return nullptr; }
    std::unique_ptr<CProviderNetSearchFile> CreateNetSearchFile(CHubListen&) override { return nullptr; }
  } factory;
  CDVRHub::SetProviderFactory(&factory);
  std::uint64_t bytes = 0;
  int percent = 0;
  EXPECT_EQ(CNetDownload().GetProvider(), nullptr);
  EXPECT_EQ(CNetDownload().GetNetDownloadFileState(bytes, bytes), kTaskFailed);
  EXPECT_EQ(CNetSearchFile().GetFormatProcess(percent), kTaskFailed);
  EXPECT_NE(CNetDevice().GetProvider(), nullptr);
  EXPECT_EQ(CDVRHub::SetProviderFactory(nullptr), &factory);
}

}  // namespace
}  // namespace dqv

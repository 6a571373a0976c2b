/*
 * Runs the download client as a child that calls `exit` in the middle of a download, once per
 * manager family, and expects status 0 each time and no stray files.
 */
#include "support/childprocess.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

class ClientThatEnds : public testing::TestWithParam<const char*> {};

/// A crash would leave its report and dump beside the program.
TEST_P(ClientThatEnds, WhileADownloadRunsEndsCleanly) {
  const test::ScratchFolder scratch;
  test::Simulator simulator;
  // The pause lies within the clip, so the download is still unfinished when the client ends.
  simulator.AddRecorder("D1", {{"clipSize", "300001"}, {"clipPauseAt", "150000"}});
  fs::create_directory(scratch.Native("clips"));
  // The client runs from a copy in the scratch folder, so whatever it leaves beside itself shows
  // in the listing below.
  fs::copy_file(DQV_DOWNLOAD_CLIENT, scratch.Native("client"));
  for (int run = 0; run < 3; ++run) {
    const test::ProcessResult result = test::RunProcess(
        {scratch.Native("client"), GetParam(), std::to_string(simulator.Port()), scratch.Native("clips") + "/"},
        scratch.Native());
    EXPECT_EQ(result.status, 0) << result.output;
  }
  EXPECT_THAT(scratch.List(), ElementsAre("client", "clips/"));
}

INSTANTIATE_TEST_SUITE_P(Families, ClientThatEnds, testing::Values("queued", "timed"),
                         [](const auto& family) { return std::string(family.param); });

}  // namespace
}  // namespace dqv

/*
 * Gives the download tests two settings. In one, a provider made by the fixture itself answers
 * polls from a script and notes its calls, so no network or disk is involved and the course of a
 * download is fixed in advance. In the other, the built-in provider downloads from a simulated
 * recorder into a scratch folder, and the resulting files are compared byte for byte.
 */
#pragma once

#include <deque>

#include "dqv/download/internal/downloadintervals.h"
#include "dqv/hub/dvrhub.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv::test {

inline COleDateTime At(int hour, int minute = 0) { return {2024, 3, 1, hour, minute, 0}; }

/// Downloads whose provider notes its calls and answers each poll from a script. A clip whose path is "no open" or
/// "no start" is refused there.
class ScriptedDownloads : public testing::Test, CProviderFactory {
 protected:
  // The defaults give 25 percent, which is the number that most expected reports show.
  struct Poll {
    int code;
    std::uint64_t done = 250;
    std::uint64_t whole = 1000;
  };

  ScriptedDownloads() {
    CDVRHub::SetProviderFactory(this);
    // No wait between polls, so that scripted downloads run through at once.
    TheDownloadIntervals().poll = 0ms;
  }
  ~ScriptedDownloads() override { CDVRHub::SetProviderFactory(nullptr); }

  std::deque<Poll> polls;
  // Repeated once `polls` is used up. As it stands a download goes on until something stops it.
  Poll afterwards{kTaskRunning};
  std::vector<CString> calls;

 private:
  struct Provider : CProviderNetDownload {
    // Holds a reference to the test, which must therefore outlive each download it serves.
    explicit Provider(ScriptedDownloads& test) : script(test) {}

    int NetDownloadOpen(CProviderNetDevice*, const CString& source, int type) override {
      script.calls.push_back(Formatted("open %s %d", source, type));
      path = source;
      return path != "no open";
    }
    int NetDownloadFileStart(const CString& folder, const CString& name, COleDateTime* start, COleDateTime* end,
                             int mask) override {
      // The mask is written in hexadecimal, so channel 31 shows as 80000000 and not as a negative
      // number.
      script.calls.push_back(
          Formatted("start %s %s %d-%d %x", folder, name, start->GetHour(), end->GetHour(), static_cast<DWORD>(mask)));
      return path != "no start";
    }
    int GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done) override {
      // Takes each scripted answer once, in order, and then falls back on `afterwards`.
      const Poll poll = script.polls.empty() ? script.afterwards : script.polls.front();
      if (!script.polls.empty()) script.polls.pop_front();
      whole = poll.whole;
      done = poll.done;
      return poll.code;
    }
    int SetNetDownloadInfo(int question, int isYes, int reserved) override {
      script.calls.push_back(Formatted("answer %d %d %d", question, isYes, reserved));
      return 1;
    }
    int NetDownloadClose() override { return 1; }

    ScriptedDownloads& script;
    CString path;
  };

  std::unique_ptr<CProviderNetDownload> CreateNetDownload(CHubListen&) override {
    return std::make_unique<Provider>(*this);
  }
};

/// The built-in provider with the simulator's recorder "D1".
class RealDownloads : public testing::Test {
 protected:
  static constexpr std::size_t kSize = 300'001;

  void SetUp() override {
    TheDownloadIntervals().poll = 1ms;
    ASSERT_TRUE(device.OpenNetDevice(&info));
  }

  // Holds only if the folder has exactly `count` files and each equals the full clip; otherwise
  // the failure lists the names that were found.
  testing::AssertionResult HoldsWholeClips(std::size_t count, const std::string& folder = "") const {
    const std::vector<std::string> files = scratch.List(folder);
    const auto isWhole = [&](const std::string& file) {
      return scratch.Read(std::filesystem::path(folder) / file) == Simulator::Clip(kSize);
    };
    if (files.size() == count && std::ranges::all_of(files, isWhole)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(files);
  }

  // The order matters: the recorder can be added only to a simulator that exists, and the handle
  // needs the device. In the reverse order, the device goes before the simulator it talks to.
  ScratchFolder scratch;
  Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder("D1", {{"clipSize", std::to_string(kSize)}});
  CNetDevice device;
  DWORD* const recorder = HandleOf(&device);
};

}  // namespace dqv::test

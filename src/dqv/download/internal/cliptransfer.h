#pragma once

#include <array>
#include <functional>
#include <vector>

#include "dqv/hub/dvrhub.h"

namespace dqv {

/// What the two families of download tell a provider differently.
struct ClipDialect {
  /// The provider's number for each of the family's three source types.
  std::array<int, 3> sourceTypes;
  const char* finishedLineEnd;
};

struct ClipOrder {
  DWORD* recorder;
  CString recorderName;
  int sourceType;
  CString path;
  CString savePath;
  COleDateTime start;
  COleDateTime end;
  std::vector<int> channels;  ///< Those outside 0 to 31 have no bit in the mask, and are left out.
};

struct ClipProgress {
  /// The numbers that the states of both families have.
  enum State { kFailed = 2, kDownloading = 3, kFinished = 4 };
  static constexpr int kUnknown = -1;

  State state = kFailed;
  int percent = kUnknown;
};

/// One clip after another through one provider, for both families. It has no lock.
class ClipTransfer {
 public:
  /// Whether to go on after `kDownloadFileExists` or `kDownloadWrongFolder`.
  using Consent = std::function<bool(int question)>;

  explicit ClipTransfer(ClipDialect dialect) : dialect_(dialect) {}

  /// Closes the earlier clip first. After a result of 0 the clip reads as failed, whatever the provider would say.
  int Start(ClipOrder order);
  /// Traces one line for a clip that fails, which says why.
  ClipProgress Poll(const Consent& consents);
  /// Unlike `Poll`, this answers no question and writes no trace.
  bool IsFinished();
  /// A clip that was closed fails without a line.
  int Close();

 private:
  /// The result of the provider's start, or 0 with the reason.
  int OpenAndStart(ClipOrder& order, const char*& refusal);
  ClipProgress::State Answer(int question, bool isYes);
  void TellFailure(const char* reason);

  ClipDialect dialect_;
  CNetDownload download_;
  const char* refusal_ = nullptr;  ///< Why the clip was not started; null when it was.
  bool hasNoChannel_ = false;
  CString clip_;  ///< The clip, as its trace line names it.
  bool isTold_ = true;
};

}  // namespace dqv

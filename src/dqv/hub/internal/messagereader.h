#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dqv/hub/hubtypes.h"

namespace dqv {

/// Turns the message server's stream into messages. A line that is malformed or longer than 1 MiB is skipped with a
/// trace line. Each message comes marked as a `Tamso_MsgInfoWhole`, with its number and its whole text.
///
/// A stream may open with a line that holds only a number: the place of the newest message that the server holds, for a
/// client that asked for none of them.
class DQV_API MessageReader {
 public:
  using Receiver = std::function<void(Tamso_MsgInfoWhole& message, const CString& recorderId)>;

  explicit MessageReader(Receiver receiver) : receiver_(std::move(receiver)) {}

  /// The bytes may be cut anywhere.
  void Read(std::string_view bytes);
  /// Forgets a line that a lost connection left unfinished, and expects a new stream.
  void Restart() {
    line_.clear();
    isAtStart_ = true;
  }

  /// The number of the last message handed to the receiver, or the place that a stream opened with. Nothing before
  /// either.
  std::optional<std::uint64_t> LastNumber() const { return lastNumber_; }
  /// The place that the first stream which had one opened with.
  std::optional<std::uint64_t> Place() const { return place_; }

 private:
  void Deliver();

  Receiver receiver_;
  std::string line_;
  bool isAtStart_ = true;
  std::optional<std::uint64_t> lastNumber_;
  std::optional<std::uint64_t> place_;
};

}  // namespace dqv

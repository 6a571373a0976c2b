#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dqv/hub/hubtypes.h"

namespace dqv {

/// Turns the message server's stream into messages. A line that is malformed or too long is skipped.
class DQV_API MessageReader {
 public:
  using Receiver = std::function<void(Tamso_MsgInfo& message, const CString& recorderId)>;

  explicit MessageReader(Receiver receiver) : receiver_(std::move(receiver)) {}

  /// The bytes may be cut anywhere.
  void Read(std::string_view bytes);
  /// Forgets a line that a lost connection left unfinished.
  void Restart() { line_.clear(); }

  /// The number of the last message delivered, 0 before the first.
  std::uint64_t LastNumber() const { return lastNumber_; }

 private:
  void Deliver();

  Receiver receiver_;
  std::string line_;
  std::uint64_t lastNumber_ = 0;
};

}  // namespace dqv

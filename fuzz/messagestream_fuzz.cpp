/*
 * Checks that the messages read from a stream do not depend on where it is cut, by comparing
 * pieces of three bytes with the whole.
 */
#include <vector>

#include "dqv/hub/internal/messagereader.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  const auto read = [&](std::size_t step) {
    std::vector<std::string> messages;
    MessageReader reader([&](Tamso_MsgInfoWhole& message, const CString& id) {
      Check(message.info.text[sizeof message.info.text - 1] == '\0');
      messages.push_back(std::to_string(message.number) + id.Bytes() + std::string(message.text, message.size));
    });
    // An empty input makes the step 0, but then the loop never starts.
    for (std::size_t i = 0; i < input.size(); i += step) reader.Read(input.substr(i, step));
    return messages;
  };
  Check(read(3) == read(input.size()));
}

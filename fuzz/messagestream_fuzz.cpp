#include <vector>

#include "dqv/hub/internal/messagereader.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  const auto read = [&](std::size_t step) {
    std::vector<std::string> messages;
    MessageReader reader([&](Tamso_MsgInfo& message, const CString& id) {
      Check(message.text[sizeof message.text - 1] == '\0');
      messages.push_back(id.Bytes() + message.text);
    });
    for (std::size_t i = 0; i < input.size(); i += step) reader.Read(input.substr(i, step));
    return messages;
  };
  Check(read(3) == read(input.size()));
}

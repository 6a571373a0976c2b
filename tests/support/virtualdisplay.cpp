/*
 * Runs Xvfb for window tests and works it with the command-line tools xdotool and import, each
 * call a process of its own. These find the server through DISPLAY, which the constructor sets for
 * the whole test process, so the display must exist before anything that opens a window. Queries
 * go through RunUntil, which polls because windows and pixels appear some time after the code
 * under test asks for them.
 */
#include "support/virtualdisplay.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::test {
namespace {

/// Repeats the command until it succeeds, with that output if one is given. Returns the output, or an empty text.
std::string RunUntil(const std::vector<std::string>& command, const std::string& wanted = "") {
  // After 30 seconds the answer is an empty text, so a command that succeeds without output looks
  // the same as one that timed out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const ProcessResult result = RunProcess(command);
    if (result.status == 0 && result.output.starts_with(wanted)) return result.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

}  // namespace

VirtualDisplay::VirtualDisplay(int depth)
    : server_({"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "1000x600x" + std::to_string(depth)}) {
  // Complaints about display numbers that are taken may come first.
  std::string line;
  // The display number is the first line made of digits alone. An empty line means that the server
  // ended without giving one.
  while (!IsDigits(line = server_.ReadLine())) {
    if (line.empty()) throw std::runtime_error("Xvfb did not start");
  }
  setenv("DISPLAY", (":" + line).c_str(), 1);
}

void VirtualDisplay::Stop() {
  server_.Signal(SIGTERM);
  server_.Wait();
}

std::string VirtualDisplay::Focus(const std::string& title) const {
  const std::string found = RunUntil({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
  // The title is matched as a regular expression over its whole length. Of several matches the
  // first counts.
  std::string window(FieldAt(found, '\n', 0));
  if (window.empty()) throw std::runtime_error("no window " + title);
  RunProcess({"xdotool", "windowfocus", "--sync", window});
  return window;
}

std::string VirtualDisplay::FocusAt(int x, int y) const {
  const std::string place =
      RunUntil({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "getmouselocation"});
  // The output ends in "window:123" and a line end, so what follows the last colon is the id.
  std::string window(Trimmed(place.substr(place.rfind(':') + 1)));
  RunProcess({"xdotool", "windowfocus", "--sync", window});
  return window;
}

void VirtualDisplay::Press(const std::string& key) const { RunProcess({"xdotool", "key", key}); }

void VirtualDisplay::Type(const std::string& text) const { RunProcess({"xdotool", "type", "--delay", "2", text}); }

bool VirtualDisplay::Shows(int x, int y, const std::string& colour) const {
  const std::string place = Formatted("1x1+%d+%d", x, y).Bytes();
  return !RunUntil({"import", "-silent", "-window", "root", "-crop", place, "-depth", "8", "-format", "%[hex:p{0,0}]",
                    "info:"},
                   colour)
              .empty();
}

}  // namespace dqv::test

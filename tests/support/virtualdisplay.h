#pragma once

#include <string>
#include <vector>

#include "support/childprocess.h"

namespace dqv::test {

/// An X server of 1000 by 600 pixels without a window manager, which DISPLAY names while it lives.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(int depth = 24);
  ~VirtualDisplay() { Stop(); }

  /// Leaves DISPLAY naming a server that is gone.
  void Stop();

  /// Waits for a window with that title and gives it the keyboard. Returns its id.
  std::string Focus(const std::string& title) const;
  /// The same for the window that is now at that point.
  std::string FocusAt(int x, int y) const;
  void Press(const std::string& key) const;
  void Type(const std::string& text) const;
  /// Waits for the pixel to have that colour, written "RRGGBB".
  bool Shows(int x, int y, const std::string& colour) const;

 private:
  ChildProcess server_;
};

}  // namespace dqv::test

#pragma once

#include "dqv/core/dataenvironment.h"
#include "support/scratchfolder.h"

namespace dqv::test {

/// Moves the process's environment into a scratch folder, which holds program.ini, config/ and Temp/.
class ScratchEnvironment : public ScratchFolder {
 public:
  explicit ScratchEnvironment(std::string_view programIni = "") : previous_(*CDataEnvironment::GetData()) {
    Write("program.ini", programIni);
    *CDataEnvironment::GetData() = CDataEnvironment(Path());
  }
  ~ScratchEnvironment() { *CDataEnvironment::GetData() = previous_; }

 private:
  CDataEnvironment previous_;
};

}  // namespace dqv::test

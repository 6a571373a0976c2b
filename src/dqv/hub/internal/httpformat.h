#pragma once

#include <filesystem>

#include "dqv/hub/internal/recorderlink.h"
#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"

namespace dqv {

/// The built-in provider's formatting; progress is in percent. A local disk is only ever a folder that holds a file
/// named ".simulated-recorder-disk", and formatting removes everything else in it.
class HttpFormat final : public CProviderNetSearchFile {
 public:
  int FormatOpen(int location, CProviderNetDevice* device, const char* path) override;
  int FormatStart() override;
  int FormatStop() override;
  int FormatClose() override;
  int GetFormatProcess(int& progress) override;

 private:
  std::shared_ptr<RecorderLink> link_;
  std::filesystem::path folder_;
  std::unique_ptr<Task> clearing_;
};

}  // namespace dqv

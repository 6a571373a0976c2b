#include "dqv/hub/provider.h"

#include "dqv/hub/internal/httpdevice.h"
#include "dqv/hub/internal/httpdownload.h"
#include "dqv/hub/internal/httpformat.h"
#include "dqv/hub/internal/httpmessages.h"

namespace dqv {

std::unique_ptr<CProviderNetDevice> CProviderFactory::CreateNetDevice(CHubListen& /*owner*/) {
  return std::make_unique<HttpDevice>();
}

std::unique_ptr<CProviderNetManage> CProviderFactory::CreateNetManage(CHubListen& /*owner*/) {
  return std::make_unique<HttpMessages>();
}

std::unique_ptr<CProviderNetDownload> CProviderFactory::CreateNetDownload(CHubListen& /*owner*/) {
  return std::make_unique<HttpDownload>();
}

std::unique_ptr<CProviderNetSearchFile> CProviderFactory::CreateNetSearchFile(CHubListen& /*owner*/) {
  return std::make_unique<HttpFormat>();
}

}  // namespace dqv

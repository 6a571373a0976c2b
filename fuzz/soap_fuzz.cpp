/*
 * Only feeds replies to ReadCheckResult, whose answer is not looked at.
 */
#include "dqv/web/internal/cmswebservice.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) { CmsWebService::ReadCheckResult(input); }

#include "dqv/platform/ado/comerror.h"

namespace dqv {

_com_error::~_com_error() = default;

}  // namespace dqv

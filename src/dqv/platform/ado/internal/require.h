/*
 * Guards that throw the matching `_com_error` when a precondition does not hold. The argument
 * states what must be true, so `RequireClosed` takes true for a closed object.
 */
#pragma once

#include "dqv/platform/ado/comerror.h"

namespace dqv::ado {

inline void RequireArgument(bool isValid) {
  if (!isValid) throw _com_error(adErrInvalidArgument, "An argument is of the wrong type or out of range.");
}

inline void RequireOpen(bool isOpen) {
  if (!isOpen) throw _com_error(adErrObjectClosed, "The operation is not allowed while the object is closed.");
}

inline void RequireClosed(bool isClosed) {
  if (!isClosed) throw _com_error(adErrObjectOpen, "The operation is not allowed while the object is open.");
}

}  // namespace dqv::ado

#pragma once

#include <string_view>

#include "dqv/core/exceptionreport.h"

namespace dqv {

/// The code under which a report files the signal. Called on the thread that crashed.
DWORD ExceptionCodeOf(const ExceptionPointers& crash);

/// The code's name, or the system's words for the signal when it has none.
std::string_view GetExceptionString(DWORD code, int signal);

}  // namespace dqv

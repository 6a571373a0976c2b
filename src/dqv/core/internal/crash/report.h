#pragma once

#include "dqv/core/exceptionreport.h"

namespace dqv {

/// Called at load, since reading the zone's rules needs the heap.
void RememberTimeZone();

/// Writes the text report. Called on the thread that crashed, after `ReadMemoryMap`. Makes its own attempts.
void CreateReport(int file, const ExceptionPointers& crash);

}  // namespace dqv

/*
 * Reads the processor once, at construction, and formats that record on demand; the memory line is
 * built afresh on every call.
 */
#include "dqv/core/systeminfo.h"

#include "dqv/core/internal/memorystatus.h"
#include "dqv/core/internal/processor.h"

namespace dqv {

CProcessorInfo::CProcessorInfo() : processor_(ReadProcessor()) {}

CString CProcessorInfo::GetProcessorName() const { return CString(ProcessorText(processor_).View()); }

CString CMemoryInfo::GetMemoryInfo() const { return CString(MemoryText().View()); }

}  // namespace dqv

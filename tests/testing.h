/*
 * Shared ground of the tests: the usual matchers without their namespace, and printers through
 * which a failed expectation shows a CString in quotes and a COleDateTime as date and time.
 */
#pragma once

// Precompiled and included ahead of every test file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "dqv/platform/base/datetime.h"
#include "support/scratchfolder.h"
#include "support/tracecapture.h"

namespace dqv {

using namespace std::literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

inline void PrintTo(const CString& text, std::ostream* stream) { *stream << '"' << text << '"'; }
inline void PrintTo(const COleDateTime& time, std::ostream* stream) { *stream << time.Format("%F %T"); }

}  // namespace dqv

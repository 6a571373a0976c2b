#pragma once

#include <exception>
#include <string_view>
#include <type_traits>

#include "dqv/platform/base/types.h"

namespace dqv {

/// How the trace names a failed operation, and where that operation stands.
struct FailureText {
  /// The usual wording. `words` stand between the name and "发生异常".
  FailureText(const char* operation, const char* words = " 方法", const char* atFile = __builtin_FILE(),
              int atLine = __builtin_LINE())
      : name(operation), joint(words), file(atFile), line(atLine) {}

  const char* name;   ///< UTF-8; null for an operation that fails without a trace.
  const char* joint;  ///< UTF-8; null when the name is the whole sentence.
  const char* file;
  int line;
};

void TraceFailure(const FailureText& text, const char* message);

/// Traces a remark, given in UTF-8, with the place of the call.
void TraceWarning(const char* remark, const char* file = __builtin_FILE(), int line = __builtin_LINE());

/// The error convention of the database classes: the result of `work`, or one trace line and `failure`.
template <class Work, class Result = std::invoke_result_t<Work>>
Result Guarded(const FailureText& text, std::type_identity_t<Result> failure, const Work& work) {
  try {
    return work();
  } catch (const std::exception& error) {
    TraceFailure(text, error.what());
    return failure;
  }
}

/// The same for work without a result: TRUE when it did not fail.
template <class Work>
BOOL Guarded(const FailureText& text, const Work& work) {
  return Guarded(text, FALSE, [&] {
    work();
    return TRUE;
  });
}

}  // namespace dqv

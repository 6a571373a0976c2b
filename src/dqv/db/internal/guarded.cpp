#include "dqv/db/internal/guarded.h"

#include "dqv/platform/base/trace.h"

namespace dqv {

void TraceFailure(const FailureText& text, const char* message) {
  if (text.name == nullptr) return;
  const std::string event = text.joint != nullptr ? FormatText("%s%s发生异常", {text.name, text.joint}) : text.name;
  TraceWarning(FormatText("%s. 错误信息: %s", {event, message}).c_str(), text.file, text.line);
}

void TraceWarning(const char* remark, const char* file, int line) {
  WriteTrace(Utf8ToAnsi(Utf8View(FormatText("Warning: %s; 文件: %s; 行: %d\n", {remark, file, line}))));
}

}  // namespace dqv

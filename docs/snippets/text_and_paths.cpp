#include <dqv/DQvPublicData.h>

#include <QLabel>
#include <QString>
#include <iostream>
#include <string>

using namespace dqv;

void Name(SDataDeviceInfo& recorder, QLabel& label, const std::string& fromTheUser) {
  // snippet
  recorder.name = "前门"_ansi;                        // a literal
  recorder.name = Utf8ToAnsi(Utf8Text(fromTheUser));  // what GBK cannot spell becomes '?'
  label.setText(QString::fromStdString(AnsiToUtf8(recorder.name).str()));
  // end of snippet
}

int main() {
  // snippet
  SetTraceSink([](std::string_view text) { std::clog << CString(text); });
  // end of snippet
}

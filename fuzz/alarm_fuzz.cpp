/*
 * Reads the same input as each of the four alarm files, then checks that the saved rules come out
 * byte for byte the same after another read and write.
 */
#include "dqv/alarm/alarmmanager.h"
#include "dqv/alarm/qvalarmmanager.h"
#include "fuzz.h"
#include "support/scratchenvironment.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchEnvironment scratch("[AlarmFilter]\nA=1\n");
  for (const char* file : {"alarmManager.dat", "AlarmLevel.dat", "AlarmLevelType.dat", "UserAlarm.dat"}) {
    scratch.Write(file, input);
  }
  CQvAlarmManager types;
  types.ReadFile(scratch.Path());
  CAlarmManager rules;
  rules.Read(scratch.Path());
  rules.IsDone("A", "bus", 2, 100, 1);

  const CString folder = CDataEnvironment::GetData()->GetPathTemp();
  types.WriteFile(folder);
  rules.Write(folder);
  // Kept in memory because the second Write replaces this file. The input itself may be laid out
  // differently, so it is no reference.
  const std::string written = scratch.Read("Temp/alarmManager.dat");
  CAlarmManager again;
  again.Read(folder);
  again.Write(folder);
  Check(scratch.Read("Temp/alarmManager.dat") == written);
}

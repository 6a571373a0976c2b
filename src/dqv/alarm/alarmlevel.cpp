/*
 * Keeps alarm levels in a text file that two kinds of list share, CAlarmLevel and CQvAlarmLevel.
 * Reading goes from LoadTable through ReadRow into the list, and writing goes from RowOf into one
 * text that replaces the file. The lists differ in the default level: one adds it when there is no
 * file, the other has it from the start and lets the file overwrite it.
 */
#include "dqv/alarm/alarmlevel.h"

#include "dqv/alarm/internal/recordtext.h"
#include "dqv/core/constants.h"
#include "dqv/core/stringsplit.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

// Written as the first record of the file. RowOf must give its fields in this order, while ReadRow
// finds them by name.
constexpr std::string_view kColumns =
    "sId,name,bEnable,timer,bOpenVideo,bPopVideo,bSaveVideo,bLockCar,bSound,soundPath,openChannel,alarmName,"
    "bShowInList";

/// A level that the file says nothing about gets a longer timer than one made in memory.
constexpr int kTimerOfFile = 120;

CString RowOf(const SAlarmReaction& level) {
  CString channels;
  // Only a flag of exactly 1 is written as open: 1, 0, 2 become 100.
  for (const BYTE flag : level.openChannel) channels += flag == 1 ? '1' : '0';
  return Formatted("%s,%s,%d,%d,%d,%d,%d,%d,%d,%s,%s,%s,%d;", EscapeRecordField(level.sId),
                   EscapeRecordField(level.name), level.bEnable, level.timer, level.bOpenVideo, level.bPopVideo,
                   level.bSaveVideo, level.bLockCar, level.bSound, EscapeRecordField(level.soundPath), channels,
                   EscapeRecordField(level.alarmName), level.bShowInList);
}

// A missing number falls back to the default given here, so a file without some of the columns can
// still be read.
void ReadRow(const CStringSplit& table, int row, SAlarmReaction& level) {
  const auto text = [&](const char* column) { return UnescapeField(table.GetRecordDataCString(row, column)); };
  level.sId = text("sId");
  level.name = text("name");
  level.soundPath = text("soundPath");
  level.alarmName = text("alarmName");
  level.bEnable = table.GetData(row, "bEnable", 1);
  level.timer = table.GetData(row, "timer", kTimerOfFile);
  level.bOpenVideo = table.GetData(row, "bOpenVideo", 0);
  level.bPopVideo = table.GetData(row, "bPopVideo", 0);
  level.bSaveVideo = table.GetData(row, "bSaveVideo", 0);
  level.bLockCar = table.GetData(row, "bLockCar", 0);
  level.bSound = table.GetData(row, "bSound", 0);
  level.bShowInList = table.GetData(row, "bShowInList", 1);
  const CString channels = text("openChannel");
  for (int channel = 0; channel < SAlarmReaction::kMostChannels; ++channel) {
    level.openChannel[channel] = channels.GetAt(channel) == '1';
  }
}

/// Empty unless the file has the column of the ids. Without it every row would become a level that no type names, and
/// the next save would write those in place of what the file held.
CStringSplit LoadTable(const CString& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  // Taken at once, before another call can change errno.
  const int readError = text ? 0 : errno;
  std::vector<std::string_view> records = RecordsOf(text ? std::string_view(*text) : "");
  if (records.back().empty()) records.pop_back();  // The ';' of the last record opens no further one.
  // The records are views into the text, and the table is built from these copies.
  const std::vector<CString> lines(records.begin(), records.end());
  CStringSplit table;
  table.Init(&lines);
  const bool isOurs = table.GetColoum("sId") >= 0;
  // A file without records is not held against its format; one with records but no sId column is.
  NoteReadResult(path, readError, isOurs || lines.empty());
  if (!isOurs) table.ClearAll();
  return table;
}

template <class Level>
void ReadLevels(const CString& path, CBaseDataInfo<Level>& levels) {
  const CStringSplit table = LoadTable(path);
  for (int row = 0; row < table.GetRowCount(); ++row) {
    Level level;
    ReadRow(table, row, level);
    // The default level may already be in the list, so its row overwrites that entry instead of
    // adding a second one.
    if (Level* stored = level.sId == g_strDefaultAlarmLevelId ? levels.GetData(level.sId) : nullptr) {
      // The file does not hold this id, so the stored one is carried over the assignment.
      level.id = stored->id;
      *stored = level;
    } else {
      levels.AddData(level);
    }
  }
}

template <class Level>
void WriteLevels(const CString& path, const CBaseDataInfo<Level>& levels) {
  // The column names are written even when there are no levels, so LoadTable still knows the file
  // as its own.
  CString text = CString(kColumns) + ';';
  for (const Level& level : levels) text += RowOf(level);
  TraceFailedSave(path, SaveFile(path, text));
}

}  // namespace

// Starts from a fresh object and carries over what identifies the level, along with its sound
// path. A field added to the type is therefore reset unless it is copied here.
void SAlarmReaction::ResetReaction() {
  SAlarmReaction fresh;
  fresh.id = id;
  fresh.sId = sId;
  fresh.name = name;
  fresh.alarmName = alarmName;
  fresh.soundPath = soundPath;
  *this = fresh;
}

void CAlarmLevel::ReadFile(const CString& folder) {
  const CString path = folder + kAlarmLevelFile;
  ReadLevels(path, *this);
  // Only a missing file brings in the default level. A file that exists but lacks it is left as it
  // is.
  if (PathExists(path)) return;
  SAlarmLevel level;
  level.sId = g_strDefaultAlarmLevelId;
  level.timer = kTimerOfFile;
  AddData(level);
}

void CAlarmLevel::WriteFile(const CString& folder) const { WriteLevels(folder + kAlarmLevelFile, *this); }

// The default level is there before a file is read, so ReadLevels finds it and updates it in
// place.
CQvAlarmLevel::CQvAlarmLevel() {
  SQvAlarmLevel level;
  level.sId = g_strDefaultAlarmLevelId;
  CBaseDataInfo::AddData(level);
}

void CQvAlarmLevel::ReadFile(const CString& folder) { ReadLevels(folder + kAlarmLevelFile, *this); }

void CQvAlarmLevel::WriteFile(const CString& folder) const { WriteLevels(folder + kAlarmLevelFile, *this); }

}  // namespace dqv

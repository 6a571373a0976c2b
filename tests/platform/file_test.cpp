/*
 * Checks how Windows-style paths find native files whatever their case, and how a save replaces a
 * file without losing the old content. A save writes a temporary beside the target and then gives
 * it the target's name; what was noted about the last load decides whether the old file is set
 * aside first or the save refused. Tests swap entries in the table behind TheFileCalls() to make
 * steps fail or to let another process act between them, and must put the table back, since the
 * whole process shares it. Real child processes stand in for other writers, because the fate of a
 * leftover temporary depends on process ids and locks.
 */
#include "dqv/platform/base/file.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"
#include "support/filefault.h"
#include "support/fusefolder.h"
#include "support/ramfolder.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

TEST(Path, EveryNativeNameSurvivesTheRoundTripEvenInUpperCase) {
  const test::ScratchFolder scratch;
  for (const std::string name : {"plain", "车队", "乗", "🚌", "bad\xFF", "back\\slash", "star*5C", "c:", "Ünï"}) {
    scratch.Write(name + "/f", name);
    CString path = scratch.Path(name + "/f");
    EXPECT_EQ(ToNativePath(path).str(), scratch.Native(name + "/f"));
    // MakeUpper changes the path in place, scratch folder included, so the read has to match every
    // component without regard to case.
    EXPECT_EQ(ReadWholeFile(path.MakeUpper()), name);
    // This pair works on the name alone, so one must undo the other exactly, even for bytes that
    // are not valid UTF-8.
    EXPECT_EQ(ToExactNativePath(FromNativePath(Utf8View(name))).str(), name);
  }
}

TEST(Path, PrefersTheExactNameAndKeepsWhatMatchesNothing) {
  const test::ScratchFolder scratch;
  scratch.Write("Dir/a", "lower");
  scratch.Write("Dir/A", "upper");
  // Both a and A exist, so the exact spelling decides, while DIR can only mean Dir.
  EXPECT_EQ(ReadWholeFile(scratch.Path() + "DIR/a"), "lower");
  EXPECT_EQ(ReadWholeFile(scratch.Path() + "dir\\A"), "upper");
  // Dir is matched, but nothing in it is called New, so the rest keeps the spelling it was given
  // and only the separators change.
  EXPECT_EQ(ToNativePath(scratch.Path() + "DIR\\New\\x").str(), scratch.Native("Dir/New/x"));
}

TEST(Path, CaseIsMatchedAgainstTheFolderAsItNowIs) {
  const test::ScratchFolder scratch;
  scratch.Write("Dir/a", "");
  const auto match = [&](const std::string& name) {
    return ToNativePath(scratch.Path() + "DIR\\" + name.c_str()).str();
  };
  EXPECT_EQ(match("B"), scratch.Native("Dir/B"));
  scratch.Write("Dir/b", "");  // Behind the library's back.
  EXPECT_EQ(match("B"), scratch.Native("Dir/b"));
  // The first save creates the name and the second replaces the file under it; the match must hold
  // after both kinds of change.
  ASSERT_TRUE(SaveFile(scratch.Path("Dir/c"), "") && SaveFile(scratch.Path("Dir/c"), "again"));
  EXPECT_EQ(match("C"), scratch.Native("Dir/c"));
  fs::remove(scratch.Native("Dir/b"));
  EXPECT_EQ(match("B"), scratch.Native("Dir/B"));
  const pid_t child = fork();
  // The child leaves through _exit, which runs no destructors or exit handlers, so the scratch
  // folder and the test run stay the parent's.
  if (child == 0) _exit(SaveFile(scratch.Path("Dir/d"), "") ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(match("D"), scratch.Native("Dir/d"));
}

TEST(Path, ForeignPathsNameNothing) {
  for (const CString& path :
       {CString(), CString("C:\\a"), CString("\\\\server\\share"), CString("a\0b", 3), CString("\\tmp\\\x81")}) {
    EXPECT_EQ(ToNativePath(path), ""_utf8) << path;
    EXPECT_FALSE(CreateFolders(path));
    EXPECT_FALSE(SaveFile(path, "x"));
  }
  // Decoded, these escapes would give a slash, two dots and a zero byte, and the one name would
  // become a path that climbs out. They stay as plain text instead.
  EXPECT_EQ(ToExactNativePath("a*2F*2E*2E*00"), "a*2F*2E*2E*00"_utf8);
}

TEST(Path, SafeNamesStayOneComponent) {
  EXPECT_EQ(ToSafeFileName(R"(a/\:*?"<>|b)"), "a_________b");
  // Left alone, this name would mean the parent folder.
  EXPECT_EQ(ToSafeFileName(".."), "__");
  EXPECT_EQ(ToSafeFileName("乗.1"_ansi), "乗.1"_ansi);
  // A lead byte with no second byte is no character, so it is replaced like a forbidden one.
  EXPECT_EQ(ToSafeFileName("a\x81"), "a_");
  // Nothing made from outside text may be taken for a save's temporary.
  EXPECT_EQ(ToSafeFileName(".saving-4000000-abcdefghijkl-"), "_saving-4000000-abcdefghijkl-");
  // Case does not matter in the check, and replacing the leading dot is enough to break the form.
  // A name without the dash after the word is not of that form and stays.
  EXPECT_EQ(ToSafeFileName(".SAVING-new-1-abcdefghijkl"), "_SAVING-new-1-abcdefghijkl");
  EXPECT_EQ(ToSafeFileName(".saving"), ".saving");
}

TEST(File, ReadsOnlyRegularFiles) {
  const test::ScratchFolder scratch;
  // Opening a pipe for reading would wait for a writer, so a wrong check here would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(scratch.Native("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(scratch.Path("pipe")), std::nullopt);
  EXPECT_EQ(ReadWholeFile(scratch.Path()), std::nullopt);
  EXPECT_THROW(CFile{scratch.Path("missing")}, CFileException);
  // Renaming a new file over the pipe would succeed and destroy it, so the save has to look at the
  // file's type first.
  EXPECT_FALSE(SaveFile(scratch.Path("pipe"), "x"));
  EXPECT_TRUE(fs::is_fifo(scratch.Native("pipe")));
}

TEST(Save, AnyFailingCallLeavesTheOldContentAndNoLitter) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  const test::Failures failures =
      test::FailEachCall([&] { scratch.Write("data", "old"); }, [&] { return SaveFile(path, "new"); },
                         [&](bool saved) {
                           // After a successful save errno means nothing, so the check then
                           // compares EIO with itself; only a failed save must report the injected
                           // error.
                           EXPECT_EQ(saved ? EIO : errno, EIO);
                           EXPECT_EQ(scratch.Read("data"), saved ? "new" : "old");
                           EXPECT_THAT(scratch.List(), ElementsAre("data"));
                         });
  // Failure of any of these must fail the save. The content is written, synced and closed before
  // the rename, so the target's name does not move to bytes that may still be lost.
  EXPECT_THAT(failures.fatal,
              ElementsAre("stat", "access", "open", "fstat", "linkAt", "fchmod", "write", "fsync", "close", "rename"));
  EXPECT_THAT(failures.harmless, ElementsAre("flock", "fchown", "open", "fsync"))
      << "the temporary's lock, the group, and syncing the folder";
}

TEST(Save, ASetAsideThatFailsKeepsTheFileInPlaceAndTriesAgain) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Path("data");
  const auto prepare = [&] {
    fs::remove(scratch.Native("data.damaged"));
    scratch.Write("data", "wreck");
    // Marks the content as unreadable, which makes the next save keep it as data.damaged instead
    // of dropping it.
    NoteLoadResult(path, false);
  };
  const test::Failures failures = test::FailEachCall(
      prepare, [&] { return SaveFile(path, "new"); },
      [&](bool saved) {
        if (saved) {
          EXPECT_THAT(scratch.List(), ElementsAre("data", "data.damaged"));
          EXPECT_EQ(scratch.Read("data") + scratch.Read("data.damaged"), "newwreck");
          return;
        }
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(scratch.Read("data"), "wreck");
        // With no fault left the save must go through. If the rename had failed, the link to
        // data.damaged was already made, and this second try must not add a data.damaged.2.
        ASSERT_TRUE(SaveFile(path, "later"));
        EXPECT_THAT(scratch.List(),
                    ElementsAre("data", "data.damaged"));  // Once, even when it was kept before the failure.
        EXPECT_EQ(scratch.Read("data.damaged"), "wreck");
      });
  // Compared with a plain save there is one more call, link, just before the rename. The wreck
  // thus has its second name before the first is taken over, and data exists throughout.
  EXPECT_THAT(failures.fatal, ElementsAre("stat", "access", "open", "fstat", "linkAt", "fchmod", "write", "fsync",
                                          "close", "link", "rename"));

  // Without hard links the damaged file is moved instead.
  prepare();
  const FileCalls real = TheFileCalls();
  // EPERM is what link() reports on a file system that has no hard links.
  TheFileCalls().link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  EXPECT_TRUE(SaveFile(path, "new"));
  TheFileCalls() = real;
  EXPECT_EQ(scratch.Read("data") + scratch.Read("data.damaged"), "newwreck");
}

/// A process that starts a save of `path` and holds it open until told to commit, or killed.
class Writer {
 public:
  // Returns only once the child has written to its temporary, so the caller can count on that file
  // being there. One pipe carries the child's ready byte, the other the byte that tells it to
  // commit.
  explicit Writer(const CString& path) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) throw std::system_error(errno, std::generic_category());
    pid_ = fork();
    if (pid_ == 0) {
      // Built in the child, so that the temporary belongs to the child's process id and not to the
      // test's.
      FileReplacement file(path);
      char byte = 0;
      const bool isTold = file.Write("child") && write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
      _exit(isTold && file.Commit() ? 0 : 1);
    }
    // With this end closed, a child that dies early makes the read below return 0 instead of
    // waiting for ever.
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    if (pid_ < 0 || read(ready[0], &byte, 1) != 1) throw std::runtime_error("the writer did not start");
    close(ready[0]);
    go_ = go[1];
  }
  ~Writer() { Kill(); }

  pid_t Pid() const { return pid_; }
  // SIGKILL lets no cleanup run, so the temporary stays behind. Waiting for the child also
  // matters: until then its id still names a process. A second call does nothing, because the id
  // is cleared.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  /// True when its save succeeded.
  bool Commit() {
    const char byte = 0;
    int status = -1;
    // The id is cleared as it is waited for, so the destructor cannot send a signal to an id that
    // may by then belong to another process. If the byte cannot be sent, the id stays and the
    // destructor ends the child.
    const bool isTold = write(go_, &byte, 1) == 1 && waitpid(std::exchange(pid_, 0), &status, 0) > 0;
    return isTold && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = 0;
  int go_ = -1;
};

TEST(Save, RemovesTheTemporariesInItsFolderThatNoLiveProcessWrites) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  scratch.Write("other", "old");
  scratch.Write(".saving-abcdefghijkl", "from an older version, whose writer cannot be told");
  // Gives the one name that has appeared since the last call, or an empty string if there is none
  // or more than one. The difference needs sorted lists, so it relies on List() sorting.
  auto added = [&, before = scratch.List()]() mutable {
    std::vector<std::string> now = scratch.List();
    std::vector<std::string> news;
    std::ranges::set_difference(now, before, std::back_inserter(news));
    before = std::move(now);
    return news.size() == 1 ? news[0] : "";
  };

  Writer killed(path);
  const std::string stale = added();
  const pid_t dead = killed.Pid();
  killed.Kill();
  // A leftover for another target in the same folder: the sweep goes by folder, not by the file
  // being saved.
  Writer(scratch.Path("other")).Kill();
  const std::string otherFiles = added();
  Writer live(path);
  const std::string othersLive = added();
  // A save open in this very process has the same id as the leftover made below, so the id alone
  // cannot tell them apart.
  FileReplacement mine(path);
  ASSERT_TRUE(mine.Write("mine"));
  const std::string ours = added();
  // Left by an earlier process that had our id, as in a container that started again.
  const std::string earlier = ".saving-" + std::to_string(getpid()) + "-abcdefghijkl-data";
  scratch.Write(earlier, "");
  // A dead writer's id, but locked: the writer may live where that id means another process.
  const std::string locked = ".saving-" + std::to_string(dead) + "-abcdefghijkl-data";
  scratch.Write(locked, "");
  auto lock = std::make_unique<Descriptor>(open(scratch.Native(locked).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(lock->Get(), LOCK_EX), 0);
  // Makes sure that each call of added() found exactly one file; an empty name would make the
  // checks below meaningless.
  ASSERT_THAT((std::vector{stale, otherFiles, othersLive, ours}), testing::Each(testing::StartsWith(".saving-")));

  ASSERT_TRUE(SaveFile(path, "new"));
  EXPECT_FALSE(scratch.Has(stale) || scratch.Has(earlier) || scratch.Has(otherFiles));
  EXPECT_TRUE(scratch.Has(othersLive) && scratch.Has(ours) && scratch.Has(locked));
  // The commit needs its temporary, so success proves that the sweep left it alone. The last to
  // commit wins, whichever began first.
  EXPECT_TRUE(live.Commit());
  EXPECT_EQ(scratch.Read("data"), "child");
  EXPECT_TRUE(mine.Commit());
  EXPECT_EQ(scratch.Read("data"), "mine");

  // Once the lock is gone, only the dead writer's id speaks for this file, so the next save may
  // remove it.
  lock.reset();
  ASSERT_TRUE(SaveFile(path, "new") && SaveFile(scratch.Path("other"), "new"));
  EXPECT_THAT(scratch.List(), ElementsAre(".saving-abcdefghijkl", "data", "other"));
}

TEST(Save, NoWriterLosesASaveToAWriterInAnotherPidNamespace) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  // Kept apart from the failure counts, which are capped at 199 below, because an exit status
  // holds only eight bits and carries both.
  constexpr int kCannotUnshare = 200;
  // Each saves for a while and ends with the number of its failed saves.
  const auto start = [&](bool isNamespaced) {
    const pid_t writer = fork();
    if (writer != 0) return writer;
    if (isNamespaced) {
      // Its child is process 1 of a namespace of its own, where no other writer's id means anything.
      if (unshare(CLONE_NEWPID) != 0) _exit(kCannotUnshare);
      const pid_t inner = fork();
      int status = 0;
      if (inner != 0)
        _exit(inner > 0 && waitpid(inner, &status, 0) == inner && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    int failures = 0;
    for (const auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;) {
      failures += !SaveFile(path, "saved by " + std::to_string(getpid()));
    }
    _exit(std::min(failures, kCannotUnshare - 1));
  };
  const std::vector<pid_t> writers = {start(true), start(false), start(false)};
  std::vector<int> failures;
  for (const pid_t writer : writers) {
    int status = -1;
    // All writers are waited for before the test may skip, so none goes on saving into a folder
    // that is being removed.
    waitpid(writer, &status, 0);
    failures.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  if (failures[0] == kCannotUnshare) GTEST_SKIP() << "no pid namespace can be made here";
  EXPECT_THAT(failures, testing::Each(0));
  EXPECT_THAT(scratch.List(), ElementsAre("data"));
}

TEST(Save, WorksWhereNoFileCanBeMadeWithoutAName) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  const FileCalls real = TheFileCalls();
  // No O_TMPFILE, as on older kernels and some file systems; then no way to name such a file, as without /proc.
  TheFileCalls().open = [](const char* name, int flags, mode_t mode) {
    // O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all must be
    // compared or opening a folder would fail too.
    if ((flags & O_TMPFILE) != O_TMPFILE) return open(name, flags | O_CLOEXEC, mode);
    errno = EOPNOTSUPP;
    return -1;
  };
  EXPECT_TRUE(SaveFile(path, "without") && SaveFile(scratch.Path("new"), "without"));
  TheFileCalls() = real;
  // Here the nameless file can be made and only naming it fails, so the save has to start over
  // with a named one.
  TheFileCalls().linkAt = [](int, const char*) {
    errno = ENOENT;
    return -1;
  };
  EXPECT_TRUE(SaveFile(path, "unnamed"));
  TheFileCalls() = real;
  EXPECT_EQ(scratch.Read("data") + scratch.Read("new"), "unnamedwithout");
  EXPECT_THAT(scratch.List(), ElementsAre("data", "new"));
}

TEST(Save, KeepsPermissionsAndFollowsLinks) {
  const test::ScratchFolder scratch;
  scratch.Write("real/data", "old");
  fs::permissions(scratch.Native("real/data"), fs::perms{0640});
  fs::create_symlink("real/data", scratch.Native("link"));
  // The save goes to the file behind the link; replacing the link itself would leave real/data
  // with the old text. The new file also has to be given the old one's mode.
  ASSERT_TRUE(SaveFile(scratch.Path("link"), "new"));
  EXPECT_TRUE(fs::is_symlink(scratch.Native("link")));
  EXPECT_EQ(scratch.Read("real/data"), "new");
  EXPECT_EQ(fs::status(scratch.Native("real/data")).permissions(), fs::perms{0640});
}

TEST(Save, CanRefuseToReplace) {
  const test::ScratchFolder scratch;
  const SaveOptions once = {.mode = 0600, .mayReplace = false};
  EXPECT_TRUE(SaveFile(scratch.Path("key"), "first", once));
  EXPECT_FALSE(SaveFile(scratch.Path("key"), "second", once));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(scratch.Read("key"), "first");
  EXPECT_EQ(fs::status(scratch.Native("key")).permissions(), fs::perms{0600});

  // What found the name taken can go under another, in the same folder only.
  FileReplacement file(scratch.Path("key"), once);
  ASSERT_TRUE(file.Write("third"));
  EXPECT_FALSE(file.Commit());
  // The folder exists and the name freeer in it is unused, so only the change of folder can be the
  // reason for the refusal.
  EXPECT_FALSE(file.CommitAs(scratch.Write("elsewhere/free", "") + "er"));
  EXPECT_EQ(file.Error(), EEXIST);
  // The refused attempts did not use up the temporary: its content still goes out under a free
  // name.
  EXPECT_TRUE(file.CommitAs(scratch.Path("other key")));
  EXPECT_EQ(scratch.Read("other key"), "third");
  EXPECT_THAT(scratch.List(), ElementsAre("elsewhere/", "elsewhere/free", "key", "other key"));
}

TEST(Save, SetsADamagedFileAsideOnceAndKeepsEarlierOnes) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "first wreck");
  NoteLoadResult(path, false);
  // The first save uses up the note, so the second replaces the file without setting anything
  // aside, whatever its text says.
  ASSERT_TRUE(SaveFile(path, "good") && SaveFile(path, "second wreck"));
  // The note must reach the same file although it is made under another spelling of the path.
  NoteLoadResult(CString(path).MakeUpper(), false);
  ASSERT_TRUE(SaveFile(path, "repaired"));
  NoteLoadResult(path, false);
  // A good load cancels the note before it, so the last save makes no third copy.
  NoteLoadResult(path, true);
  ASSERT_TRUE(SaveFile(path, "last"));

  EXPECT_THAT(scratch.List(), ElementsAre("data", "data.damaged", "data.damaged.2"));
  EXPECT_EQ(scratch.Read("data.damaged"), "first wreck");
  EXPECT_EQ(scratch.Read("data.damaged.2"), "second wreck");
}

/// The calls that the library would make, kept while a test swaps some of them.
FileCalls gReal;
/// Created by a second process in the middle of the library's next call of the swapped kind.
std::string gForeignFile;

// Works through globals because the swapped calls are plain function pointers and can capture
// nothing. The file is made by a child, so that the change is another process's, and is complete
// on return. Clearing the name limits it to one file, however often the swapped call runs.
void MakeForeignFile() {
  if (gForeignFile.empty()) return;
  const pid_t child = fork();
  if (child == 0) _exit(close(open(gForeignFile.c_str(), O_CREAT | O_WRONLY, 0600)) == 0 ? 0 : 1);
  waitpid(child, nullptr, 0);
  gForeignFile.clear();
}

TEST(Path, AMissingNameIsMissingWhateverAnotherProcessDidDuringOurOwnChange) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("Dir/a", "old");
  const auto match = [&](const std::string& name) { return ToNativePath(scratch.Path("Dir/") + name.c_str()).str(); };
  gReal = TheFileCalls();
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a new file's name",
       [] {
         TheFileCalls().linkAt = [](int descriptor, const char* to) {
           MakeForeignFile();
           return gReal.linkAt(descriptor, to);
         };
       }},
      {"a rename",
       [] {
         TheFileCalls().rename = [](const char* from, const char* to, unsigned flags) {
           MakeForeignFile();
           return gReal.rename(from, to, flags);
         };
       }},
  };
  for (std::size_t at = 0; at < changes.size(); ++at) {
    const auto& [change, swap] = changes[at];
    const std::string foreign = "settings" + std::to_string(at);
    // The upper-case name is asked for first so that its absence is remembered; the file made next
    // has to overturn that.
    EXPECT_EQ(match(ToUpper(foreign)), scratch.Native("Dir/" + ToUpper(foreign))) << "a miss that the index keeps";
    gForeignFile = scratch.Native("Dir/" + foreign);
    swap();
    const bool saved = SaveFile(path, "new");
    // Put back before the assertion, which would otherwise leave the test with the swapped calls
    // in place.
    TheFileCalls() = gReal;
    // An empty name proves that the swapped call really ran and made its file during the save.
    ASSERT_TRUE(saved && gForeignFile.empty());
    EXPECT_EQ(match(ToUpper(foreign)), scratch.Native("Dir/" + foreign)) << change;
    // Saving under the upper-case name must land in the other process's file; a stale miss would
    // create a second one beside it.
    ASSERT_TRUE(SaveFile(scratch.Path("Dir/") + ToUpper(foreign).c_str(), "one file"));
    EXPECT_EQ(scratch.Read("Dir/" + foreign), "one file");
  }
  EXPECT_THAT(scratch.List("Dir"), ElementsAre("a", "settings0", "settings1"));
}

TEST(Path, AForkChildLeavesItsParentWhatReachedTheParentsWatch) {
  const test::ScratchFolder scratch;
  scratch.Write("Dir/a", "");
  const auto match = [&](const char* name) { return ToNativePath(scratch.Path("Dir/") + name).str(); };
  EXPECT_EQ(match("B"), scratch.Native("Dir/B"));
  gForeignFile = scratch.Native("Dir/b");
  MakeForeignFile();
  // A forked child shares the descriptors its parent had open, so an event it read from the
  // parent's watch would be lost to the parent. The child therefore asks first and is waited for,
  // and then the parent must find b as well.
  const pid_t child = fork();
  if (child == 0) _exit(match("B") == scratch.Native("Dir/b") ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(match("B"), scratch.Native("Dir/b"));
}

/// The name of a temporary that a writer which is gone left, as a second process leaves it.
std::string DropTemporary(const test::ScratchFolder& scratch) {
  // The child's id is part of the name, so the child sends the name back through a pipe. It is
  // waited for before the return, so that the id no longer names a process and the file counts as
  // abandoned.
  int names[2];
  if (pipe(names) != 0) throw std::system_error(errno, std::generic_category());
  const pid_t child = fork();
  if (child == 0) {
    const std::string name = ".saving-" + std::to_string(getpid()) + "-abcdefghijkl-data";
    scratch.Write(name, "half");
    _exit(write(names[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 1);
  }
  close(names[1]);
  waitpid(child, nullptr, 0);
  std::string name(100, '\0');
  // A failed read gives -1, which is raised to 0 here, so the caller gets an empty name.
  name.resize(static_cast<std::size_t>(std::max<ssize_t>(read(names[0], name.data(), name.size()), 0)));
  close(names[0]);
  return name;
}

TEST(Save, ATemporaryDroppedWhileASweepRunsIsLeftForTheNext) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  const std::string first = DropTemporary(scratch);
  gReal = TheFileCalls();
  // Static, because the swapped unlink cannot capture it.
  static std::function<void()> drop;
  std::string dropped;
  drop = [&] { dropped = DropTemporary(scratch); };
  TheFileCalls().unlink = [](const char* name) {
    // The sweep is under way once it removes the first leftover. Emptying drop before the call
    // makes this happen once, so later removals add nothing.
    if (drop) std::exchange(drop, nullptr)();
    return gReal.unlink(name);
  };
  const bool saved = SaveFile(path, "new");
  TheFileCalls() = gReal;
  ASSERT_TRUE(saved);
  // The second file came after the sweep had begun, so it may stay, but the next save has to take
  // it.
  ASSERT_TRUE(!scratch.Has(first) && scratch.Has(dropped));
  ASSERT_TRUE(SaveFile(path, "again"));
  EXPECT_THAT(scratch.List(), ElementsAre("data"));
}

/// Stops the writer as it is about to name the temporary that it made without O_TMPFILE, until it is killed.
int gStopped = -1;

TEST(Save, ATemporaryMadeWithoutNamelessFilesGoesWithItsWriter) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  int stopped[2];
  ASSERT_EQ(pipe(stopped), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    gStopped = stopped[1];
    // Swapped in the child's own copy of the table, so the parent's saves below use the real
    // calls.
    TheFileCalls().open = [](const char* name, int flags, mode_t mode) {
      if ((flags & O_TMPFILE) != O_TMPFILE) return open(name, flags | O_CLOEXEC, mode);
      errno = EOPNOTSUPP;
      return -1;
    };
    TheFileCalls().rename = [](const char*, const char*, unsigned) {
      const char byte = 0;
      // Reports that the temporary exists, then sleeps; the kill ends it here, before any cleanup
      // of its own.
      if (write(gStopped, &byte, 1) == 1) pause();
      return -1;
    };
    _exit(SaveFile(path, "lost") ? 0 : 1);
  }
  close(stopped[1]);
  char byte = 0;
  ASSERT_EQ(read(stopped[0], &byte, 1), 1);
  close(stopped[0]);
  const std::vector<std::string> during = scratch.List();
  ASSERT_EQ(during.size(), 2U);
  EXPECT_THAT(during[0], testing::StartsWith(".saving-"));

  ASSERT_TRUE(SaveFile(path, "beside a live writer"));
  // The same two names as before: the live writer's temporary was spared, and this save left none
  // of its own.
  EXPECT_EQ(scratch.List(), during);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(SaveFile(path, "after it"));
  EXPECT_THAT(scratch.List(), ElementsAre("data"));
}

TEST(Save, TheSweepRemovesOnlyNamesOfTheFormsOfItsTemporaries) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  // Ended and waited for, so its id stands for a writer that is gone.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string pid = std::to_string(gone);
  // The two accepted forms have an id and twelve letters or digits; the first then goes on with
  // the target's name, while the second, marked new, ends there.
  const std::vector<std::string> temporaries = {".saving-" + pid + "-abcdefghijkl-data",
                                                ".saving-new-" + pid + "-ABCDEFGHIJ09"};
  // Near misses, such as a leading zero, a wrong character, eleven characters instead of twelve or
  // no target name. The sign and the space matter because common number parsers accept both.
  const std::vector<std::string> others = {
      ".saving-0" + pid + "-abcdefghijkl-data",
      ".saving-" + pid + "-abcdefghij!l-data",
      ".saving-" + pid + "-abcdefghijk-data",
      ".saving-" + pid + "-abcdefghijkl-",
      ".saving-" + pid + "-abcdefghijkl",
      ".saving-99999999-abcdefghijkl-data",
      ".saving-new-abcdefghijkl",
      ".saving-new-" + pid + "-abcdefghijkl-data",
      ".saving-+" + pid + "-abcdefghijkl-data",
      ".saving- " + pid + "-abcdefghijkl-data",
  };
  for (const std::string& name : temporaries) scratch.Write(name, "");
  for (const std::string& name : others) scratch.Write(name, "");
  ASSERT_TRUE(SaveFile(path, "new"));
  for (const std::string& name : temporaries) EXPECT_FALSE(scratch.Has(name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(scratch.Has(name)) << name;
}

TEST(Save, ARecordOfAnUnreadFileHoldsUnderEveryPathToIt) {
  const test::ScratchFolder scratch;
  scratch.Write("real/levels", "L1 L2");
  fs::create_directory(scratch.Native("bound"));
  fs::create_directory_symlink("real", scratch.Native("linked"));
  // A bind mount shows the same folder under a second path that resolving links cannot trace back,
  // so the record has to go by the file itself and not by its name.
  const test::BoundFolder bound(scratch.Native("real"), scratch.Native("bound"));
  if (!bound.IsMounted()) GTEST_SKIP() << "no bind mount can be made here";
  for (const char* other : {"bound/levels", "linked/levels"}) {
    NoteUnreadFile(scratch.Path("real/levels"), EACCES);
    EXPECT_EQ(UnreadFileError(scratch.Path(other)), EACCES) << other;
    // While the file counts as unread, a save is refused with the noted error, since it would
    // replace content that nobody has seen.
    EXPECT_FALSE(SaveFile(scratch.Path(other), "nothing"));
    EXPECT_EQ(errno, EACCES);
    // The later note takes the place of the first: the file was read but found damaged, so saving
    // is allowed again and keeps the old text aside.
    NoteLoadResult(scratch.Path("real/levels"), false);
    ASSERT_TRUE(SaveFile(scratch.Path(other), "L3")) << other;
    EXPECT_EQ(scratch.Read("real/levels.damaged"), "L1 L2") << other;
    fs::remove(scratch.Native("real/levels.damaged"));
    scratch.Write("real/levels", "L1 L2");
  }
}

/// Where the saves of a test land.
enum class Place { kDisk, kFuse };

// Runs the same saves once on the ordinary temporary folder and once on a FUSE file system, and
// skips the latter where it cannot be mounted.
class SaveOn : public testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    if (GetParam() == Place::kDisk) {
      scratch_ = std::make_unique<test::ScratchFolder>();
      return;
    }
    fuse_ = std::make_unique<test::FuseFolder>();
    if (!fuse_->IsMounted()) GTEST_SKIP() << "no FUSE file system: " << fuse_->Why();
    const std::string kept = fs::temp_directory_path();
    // The scratch folder is placed by TMPDIR when it is constructed, so the variable points to the
    // mount just for that moment.
    setenv("TMPDIR", fuse_->Native().c_str(), 1);
    scratch_ = std::make_unique<test::ScratchFolder>();
    setenv("TMPDIR", kept.c_str(), 1);
  }
  // The folder has to go while the file system beneath it is still mounted.
  void TearDown() override { scratch_.reset(); }

  std::unique_ptr<test::FuseFolder> fuse_;
  std::unique_ptr<test::ScratchFolder> scratch_;
};

TEST_P(SaveOn, EverySaveWorksAndLeavesNothingBehind) {
  const test::ScratchFolder& scratch = *scratch_;
  const CString path = scratch.Path("data");
  for (int save = 0; save < 20; ++save) ASSERT_TRUE(SaveFile(path, "data " + std::to_string(save))) << errno;
  EXPECT_EQ(scratch.Read("data"), "data 19");

  const SaveOptions once = {.mode = 0600, .mayReplace = false};
  EXPECT_TRUE(SaveFile(scratch.Path("key"), "first", once));
  EXPECT_FALSE(SaveFile(scratch.Path("key"), "second", once));
  EXPECT_EQ(errno, EEXIST);

  ASSERT_TRUE(WriteProfileValue(scratch.Path("config.ini"), "Main", "Key", "value"));
  ASSERT_TRUE(WriteProfileValue(scratch.Path("config.ini"), "Main", "Other", "more"));
  // The second write keeps the first key and adds its own line after it, with Windows line ends.
  EXPECT_EQ(scratch.Read("config.ini"), "[Main]\r\nKey=value\r\nOther=more\r\n");

  NoteLoadResult(path, false);
  ASSERT_TRUE(SaveFile(path, "repaired"));
  EXPECT_EQ(scratch.Read("data.damaged"), "data 19");

  // Leaves a dead writer's temporary, which the next save must sweep on this file system too.
  Writer(path).Kill();
  ASSERT_TRUE(SaveFile(path, "swept"));
  EXPECT_EQ(scratch.Read("data") + scratch.Read("key"), "sweptfirst");
  EXPECT_THAT(scratch.List(), ElementsAre("config.ini", "data", "data.damaged", "key"));
}

// As the second name says, that file system has neither rename flags nor links, so refusing to
// replace and setting aside must work there by other means.
INSTANTIATE_TEST_SUITE_P(, SaveOn, testing::Values(Place::kDisk, Place::kFuse),
                         [](const testing::TestParamInfo<Place>& place) {
                           return place.param == Place::kDisk ? "Disk" : "FuseWithoutRenameFlagsOrLinks";
                         });

}  // namespace
}  // namespace dqv

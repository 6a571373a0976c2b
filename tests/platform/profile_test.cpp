/*
 * Checks reading and writing of settings files by comparing the exact bytes left on disk. Each
 * test makes its own scratch folder, changes a file through the write, replace and delete
 * functions, and then looks at the raw text or reads it back through `ReadProfile`. The cases
 * cover hand-written oddities, the lines a write may touch, refused input, failing system calls,
 * and rewrites that are quick or come from several threads and processes.
 */
#include "dqv/platform/base/internal/profile.h"

#include <sys/wait.h>

#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

std::string ValueOf(const CString& path, std::string_view section, std::string_view key) {
  const auto profile = ReadProfile(path);
  const Profile::Entry* entry = profile->FindEntry(section, key);
  return entry != nullptr ? std::string(entry->value) : "<none>";
}

TEST(Profile, ReadsHandWrittenText) {
  const test::ScratchFolder scratch;
  // The lone "\r" after `;hidden=1` has to end that line, or the comment would swallow `quoted`.
  // In the last section name 0x5D is the second byte of a character, and the bracket after it
  // closes the name.
  const CString path = scratch.Write("a.ini",
                                     "\xEF\xBB\xBF[ Main ] ; note\r\n"
                                     " Key = a=b ; not a comment \n"
                                     ";hidden=1\r"
                                     "quoted=\" x \"\n"
                                     "odd=\"x'\n"
                                     "empty=\n"
                                     "key=second\n"
                                     "[main]\nlate=1\n"
                                     "[\x81\x5D]\nk=v");
  EXPECT_EQ(ValueOf(path, "MAIN", "key"), "a=b ; not a comment");
  EXPECT_EQ(ValueOf(path, "Main", ";hidden"), "<none>");
  EXPECT_EQ(ValueOf(path, "Main", "quoted"), " x ");
  EXPECT_EQ(ValueOf(path, "Main", "odd"), "\"x'");
  EXPECT_EQ(ValueOf(path, "Main", "empty"), "");
  // A second `[main]` is a section of its own and is not merged: a lookup stops at the first, so
  // `late` is not found.
  EXPECT_EQ(ValueOf(path, "Main", "late"), "<none>");
  EXPECT_EQ(ValueOf(path, "\x81\x5D", "k"), "v");
  EXPECT_EQ(ReadProfile(path)->Sections().size(), 3U);
  // Key, quoted, odd, empty and the second key: a repeated key stays in the list, though a lookup
  // finds the first.
  EXPECT_EQ(ReadProfile(path)->Entries("main").size(), 5U);

  // Lines that hold no entry leave the list of entries with room to give back.
  const std::string blanks(3'000, '\n');
  const Profile sparse("[a]\nx=1\n" + blanks + ";c\n[b]\n" + blanks + "y=2\nz=3\n[a]\nw=4");
  EXPECT_EQ(sparse.Entries("a").size(), 1U);
  EXPECT_EQ(sparse.Sections().back().entries.front().key, "w");
  ASSERT_EQ(sparse.Entries("b").size(), 2U);
  // An entry's line includes its line end.
  EXPECT_EQ(sparse.Entries("b")[1].line, "z=3\n");
  EXPECT_EQ(sparse.FindEntry("B", "y")->value, "2");
}

TEST(Profile, AWriteChangesOnlyItsOwnLines) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("a.ini", "; top\n[A]\nKey = old\ngone=1\nGONE=2\n\n; about B\n[B]\nx=1");
  EXPECT_TRUE(WriteProfileValue(path, "a", "KEY", "new"));
  EXPECT_TRUE(WriteProfileValue(path, "a", "added", "2"));
  EXPECT_TRUE(WriteProfileValue(path, "C", "y", "3"));
  EXPECT_TRUE(DeleteProfileKey(path, "A", "gone"));
  // `Key =` keeps its spelling, its blank and its "\n"; only what follows the equals sign changes.
  // The new key goes after the section's last entry, before the blank line. Deleting `gone` takes
  // `GONE` too, and `x=1` gets a line end before a section is appended.
  EXPECT_EQ(scratch.Read("a.ini"), "; top\n[A]\nKey =new\nadded=2\r\n\n; about B\n[B]\nx=1\r\n[C]\r\ny=3\r\n");

  // Several values in one write land as if they were written one after the other.
  EXPECT_TRUE(WriteProfileValues(path, "A", {{"key", "x"}, {"n", "1"}, {"KEY", "new"}, {"N", "2"}, {"Added", "2"}}));
  // Of `n` and `N` the first spelling and the last value stay, hence `n=2`.
  EXPECT_EQ(scratch.Read("a.ini"), "; top\n[A]\nKey =new\nadded=2\r\nn=2\r\n\n; about B\n[B]\nx=1\r\n[C]\r\ny=3\r\n");
  EXPECT_TRUE(DeleteProfileKey(path, "A", "n"));

  EXPECT_TRUE(ReplaceProfileSection(path, "b", {{"p", "1"}, {"q", ""}}));
  EXPECT_TRUE(DeleteProfileSection(path, "A"));
  EXPECT_TRUE(ReplaceProfileSection(path, "C", {}));
  // Replacing with no entries removes the section with its header, while the comment above `[B]`
  // survives the deletion of `[A]`.
  EXPECT_EQ(scratch.Read("a.ini"), "; top\n\n; about B\n[B]\r\np=1\r\nq=\r\n");
}

TEST(Profile, ManyValuesEachFindTheLineOfTheirOwnKey) {
  // Keys that follow the file's order are looked for on the next line first; any other order must find the same.
  const test::ScratchFolder scratch;
  // The last key is one double-byte character. Its second byte looks like "A", but ignoring case
  // must not make it equal to 0x81 0x61, which therefore gets a line of its own.
  const std::string text = "[S]\r\na=1\r\nb=2\r\nc=3\r\n\x81\x41=4\r\n";
  const struct {
    KeyMatch match;
    std::vector<ProfileValue> values;
    std::string lines;
  } cases[] = {
      {KeyMatch::IgnoringCase,
       {{"C", "x"}, {"b", "y"}, {"A", "z"}, {"\x81\x61", "n"}, {"B", "v"}, {"\x81\x41", "w"}},
       "a=z\r\nb=v\r\nc=x\r\n\x81\x41=w\r\n\x81\x61=n\r\n"},
      {KeyMatch::Exactly,
       {{"a", "x"}, {"B", "y"}, {"b", "z"}, {"c", "w"}, {"C", "v"}},
       "a=x\r\nb=z\r\nc=w\r\n\x81\x41=4\r\nB=y\r\nC=v\r\n"},
  };
  for (const auto& [match, values, lines] : cases) {
    const CString path = scratch.Write("a.ini", text);
    // The section is asked for as `s` and found as `[S]` even when keys must match exactly.
    EXPECT_TRUE(WriteProfileValues(path, "s", values, match));
    EXPECT_EQ(scratch.Read("a.ini"), "[S]\r\n" + lines) << static_cast<int>(match);
  }
}

TEST(Profile, RefusesWhatWouldBreakOutOfItsLine) {
  const test::ScratchFolder scratch;
  // Each text would be read back as something else: a second line, a header, a comment or another
  // key. A section that ends in 0x81 would join the closing bracket into one character.
  const std::array<const char*, 3> cases[] = {{"s", "k", "v\n[x]"}, {"s", "k", "v\rk2=1"}, {"s", "k=1", "v"},
                                              {"s", " [x]", "v"},   {"s", ";k", "v"},      {"s", "", "v"},
                                              {"s]x", "k", "v"},    {"s\n", "k", "v"},     {"s\x81", "k", "v"}};
  for (const auto& [section, key, value] : cases) {
    EXPECT_FALSE(WriteProfileValue(scratch.Path("a.ini"), section, key, value)) << section << key << value;
    EXPECT_FALSE(ReplaceProfileSection(scratch.Path("a.ini"), section, {{key, value}}));
  }
  // A refused write does not even create the file.
  EXPECT_THAT(scratch.List(), IsEmpty());
}

TEST(Profile, AFailedReadNeverCostsTheOtherKeys) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Path("a.ini");
  const test::Failures failures = test::FailEachCall(
      [&] { scratch.Write("a.ini", "[s]\r\nkept=1\r\n"); }, [&] { return WriteProfileValue(path, "s", "new", "2"); },
      [&](bool written) {
        // Only two outcomes are allowed: the new key beside the old one, or the file as it was.
        EXPECT_EQ(scratch.Read("a.ini"), written ? "[s]\r\nkept=1\r\nnew=2\r\n" : "[s]\r\nkept=1\r\n");
      });
  // Without the lock other processes could interleave, but threads still cannot, and the write goes on.
  EXPECT_THAT(failures.harmless, ElementsAre("flock", "flock", "fchown", "open", "fsync", "flock"));
  EXPECT_THAT(failures.fatal, testing::Contains("read"));
}

TEST(Profile, SeesEveryRewriteHoweverQuick) {
  const test::ScratchFolder scratch;
  // Three digits in each round keep the file's size the same, so size alone cannot reveal a
  // rewrite.
  for (int round = 100; round < 400; ++round) {
    const CString path = scratch.Write("a.ini", "[s]\nk=" + std::to_string(round));
    if (round == 200) std::this_thread::sleep_for(100ms);  // Long enough for the cache to trust the file once.
    ASSERT_EQ(ValueOf(path, "s", "k"), std::to_string(round));
  }
}

TEST(Profile, WritersInThreadsAndProcessesLoseNothing) {
  const test::ScratchFolder scratch;
  const auto write = [&](const char* who) {
    for (int i = 0; i < 15; ++i) WriteProfileValue(scratch.Path("a.ini"), "s", Formatted("%s%d", who, i), "1");
  };
  // The fork comes before the second thread starts, and `_exit` keeps the child from running the
  // rest of the test.
  const pid_t child = fork();
  if (child == 0) {
    write("child");
    _exit(0);
  }
  std::thread other(write, "thread");
  write("main");
  other.join();
  waitpid(child, nullptr, 0);
  // Three writers with 15 keys each, none shared, so a lost update shows as a smaller count.
  EXPECT_EQ(ReadProfile(scratch.Path("a.ini"))->Entries("s").size(), 45U);
}

}  // namespace
}  // namespace dqv

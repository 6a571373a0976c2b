/*
 * Checks that sealed passwords stay openable when several processes create the key at once, and
 * when the key file exists but cannot be read. The first test forks children that seal
 * concurrently and send their results through a pipe, and the parent then opens every value. The
 * second swaps entries in the global file call table to make the key unreadable, and checks that
 * neither the key nor the saved data is touched.
 */
#include "dqv/store/secretbox.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "dqv/platform/base/internal/filecalls.h"
#include "fixture.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeyFile = "config/secret.key";

/// Seals in several processes at once, each value with a box of its own as a save would. Returns a line for each
/// value: the password, a tab, and what it was sealed as.
std::vector<std::string> SealInProcesses(int processes, int values) {
  int go[2];
  int results[2];
  if (pipe(go) != 0 || pipe(results) != 0) throw std::system_error(errno, std::generic_category());
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    const pid_t child = fork();
    if (child == 0) {
      // Each child must drop its inherited write end, or the read below would never see the end of
      // the pipe.
      close(go[1]);
      char byte = 0;
      std::string sealed;
      if (read(go[0], &byte, 1) == 0) {  // All start when the pipe closes.
        for (int value = 0; value < values; ++value) {
          const CString password = Formatted("password %d.%d", process, value);
          sealed += password.Bytes() + "\t" + SecretBox().Seal(password).value_or("none").Bytes() + "\n";
        }
      }
      const bool isSent = write(results[1], sealed.data(), sealed.size()) == static_cast<ssize_t>(sealed.size());
      // Ends the child here, without returning into the test or running exit handlers inherited
      // from the parent.
      _exit(isSent ? 0 : 1);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  // With the parent's write end closed, reading results ends once the children are gone.
  close(results[1]);
  // Nothing is read until all children have exited, so their combined output must fit in the
  // pipe's buffer, or a child would block in write and this wait would not return. Keep that in
  // mind when raising the counts.
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  std::string text(1 << 20, '\0');
  std::size_t size = 0;
  // Starting count at 1 enters the loop. End of input (0) and an error (-1) both stop it, and the
  // max keeps -1 from being added to size.
  for (ssize_t count = 1; count > 0; size += static_cast<std::size_t>(std::max<ssize_t>(count, 0))) {
    count = read(results[0], text.data() + size, text.size() - size);
  }
  close(results[0]);
  text.resize(size);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(SecretBox, ProcessesThatFindNoSoundKeyAgreeOnOne) {
  // No key file, an empty one, and one of 5 bytes where a key has 32.
  const std::optional<std::string> starts[] = {std::nullopt, "", "short"};
  for (const std::optional<std::string>& start : starts) {
    const test::ScratchStore scratch;
    if (start) scratch.Write(kKeyFile, *start);
    const std::vector<std::string> sealed = SealInProcesses(6, 10);
    ASSERT_EQ(sealed.size(), 60U);

    int unopened = 0;
    for (const std::string& line : sealed) {
      const std::size_t tab = line.find('\t');
      // A value that could not be sealed arrives as "none" and counts as unopened too, since it
      // does not yield the password.
      unopened += SecretBox().Open(line.substr(tab + 1)) != line.substr(0, tab);
    }
    EXPECT_EQ(unopened, 0) << "starting from " << start.value_or("no key");
    EXPECT_EQ(scratch.Read(kKeyFile).size(), 32U);
    // Set aside once, by whichever process replaced it.
    EXPECT_EQ(scratch.Has("config/secret.key.damaged"), start.has_value());
    EXPECT_FALSE(scratch.Has("config/secret.key.damaged.2"));
  }
}

/// While it lives, the key file can be opened but not read, or not opened, as when the process is out of descriptors.
class UnreadableKey {
 public:
  // Only one instance may live at a time: a second would save the first one's hooks as the real
  // calls. The hooks capture nothing, which is why the state they use is static.
  UnreadableKey(bool opens, int error) {
    real_ = TheFileCalls();
    error_ = error;
    keyDescriptor_ = -1;
    if (opens) {
      TheFileCalls().open = [](const char* path, int flags, mode_t mode) {
        const int descriptor = real_.open(path, flags, mode);
        // Remembers which descriptor belongs to the key, so that the read hook fails for it and
        // passes other files through. Matching the end of the path leaves "secret.key.damaged"
        // alone.
        if (std::string_view(path).ends_with("/secret.key")) keyDescriptor_ = descriptor;
        return descriptor;
      };
      TheFileCalls().read = [](int descriptor, void* buffer, size_t size) -> ssize_t {
        if (descriptor != keyDescriptor_) return real_.read(descriptor, buffer, size);
        errno = error_;
        return -1;
      };
    } else {
      TheFileCalls().open = [](const char* path, int flags, mode_t mode) {
        if (!std::string_view(path).ends_with("/secret.key")) return real_.open(path, flags, mode);
        errno = error_;
        return -1;
      };
    }
  }
  UnreadableKey(const UnreadableKey&) = delete;
  UnreadableKey& operator=(const UnreadableKey&) = delete;
  ~UnreadableKey() { TheFileCalls() = real_; }

 private:
  static inline FileCalls real_;
  static inline int error_ = 0;
  static inline int keyDescriptor_ = -1;
};

class KeyFile : public StoreFixture {};

TEST_F(KeyFile, AKeyThatCannotBeReadIsNeitherReplacedNorUsed) {
  AddBus("R").sKey = "hunter2";
  store.WriteData();
  const std::string key = scratch.Read(kKeyFile);
  const std::string saved = scratch.Read("config/data.xml");

  // The first two errors make opening the key fail; EIO lets it open and fails the read.
  for (const auto& [opens, error] : {std::pair{false, EMFILE}, {false, ENFILE}, {true, EIO}}) {
    // Gives the store something new to save in each round. The id carries the error number, so
    // EIO, which is 5 on Linux, adds S5.
    AddBus(Formatted("S%d", error)).sKey = "entered later";
    const test::TraceCapture trace;
    {
      const UnreadableKey fault(opens, error);
      EXPECT_FALSE(SecretBox().Seal("x")) << error;
      // Without a key the save must be given up before data.xml is replaced, so the checks below
      // compare both files byte for byte.
      store.WriteData();
    }
    EXPECT_THAT(trace.Text(), HasSubstr("cannot save")) << error;
    EXPECT_EQ(scratch.Read(kKeyFile), key) << error;
    EXPECT_EQ(scratch.Read("config/data.xml"), saved) << error;
    EXPECT_THAT(scratch.List("config"), Not(testing::Contains(HasSubstr(".damaged")))) << error;
  }

  // Once the key is readable again, the same store saves normally: the old password still opens,
  // and the ones entered during the faults were not lost from memory.
  store.WriteData();
  Restart();
  EXPECT_EQ(store.m_dataDevice.GetData("R")->sKey, "hunter2");
  EXPECT_EQ(store.m_dataDevice.GetData(Formatted("S%d", EIO))->sKey, "entered later");
}

}  // namespace
}  // namespace dqv

/*
 * Writes a core file front to back, except that it returns to the table near the start whenever a
 * segment's place and size are known. `writeMiniDump` chooses the memory and runs all steps in one
 * attempt, while the free functions each gather one kind of record and pass `WriteNote` a callback
 * that writes it. They share the file's position, from which the size of a note is measured.
 * `WriteMemory` has to run before the first note, because it sets where the notes begin.
 */
#include "dqv/core/internal/crash/minidump.h"

#include <fcntl.h>
#include <sys/procfs.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "dqv/core/internal/crash/attempt.h"
#include "dqv/core/internal/crash/crashfiles.h"
#include "dqv/core/internal/crash/dumpmemory.h"
#include "dqv/core/internal/crash/memorymap.h"
#include "dqv/core/internal/crash/registers.h"
#include "dqv/core/internal/crash/threads.h"

namespace dqv {
namespace {

constexpr std::size_t kNoteAlignment = 4;

/// The file holds its header, the table of segments, the memory, and last the notes.
class CoreWriter {
 public:
  CoreWriter(int file, std::span<const MemoryRange> memory) : file_(file), memory_(memory) {}

  // Does not seek, so the file has to be at its start.
  void WriteHeader() const {
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_CORE;
    header.e_machine = kElfMachine;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    // One entry more than there are ranges, since entry 0 describes the notes.
    header.e_phnum = static_cast<Elf64_Half>(memory_.size() + 1);
    Write(header);
  }

  /// Memory that cannot be read leaves zeros in its place.
  void WriteMemory() {
    // Memory begins right behind the table: with two ranges at 64 + 3 * 56 = 232.
    std::size_t offset = SegmentEntry(memory_.size() + 1);
    std::size_t index = 1;
    for (const MemoryRange& range : memory_) {
      Seek(SegmentEntry(index++));
      // An alignment of 1 lets a range lie at any file offset, whatever its address.
      Write(Elf64_Phdr{PT_LOAD, PF_R, offset, range.start, 0, range.size, range.size, 1});
      Seek(offset);
      WriteBytes(file_, reinterpret_cast<const void*>(range.start), range.size);
      // Advances by the full size even when bytes could not be written, so that later ranges stay
      // where their entries say.
      offset += range.size;
    }
    notesStart_ = notesEnd_ = Aligned(offset);
  }

  /// `writeContent` calls `Write`. The file is complete after each note.
  template <class Content>
  void WriteNote(Elf64_Word type, Content writeContent) {
    struct Heading {
      Elf64_Nhdr sizes;
      std::array<char, 8> owner{"CORE"};
    };
    // The heading needs the content's size, which is known only afterwards, so 12 + 8 = 20 bytes
    // are left free for it.
    const std::size_t contentStart = notesEnd_ + sizeof(Heading);
    Seek(contentStart);
    writeContent();
    const std::size_t size = lseek(file_, 0, SEEK_CUR) - contentStart;
    // Content of 5 bytes gets three zeros, content of 8 gets none. The heading states the size
    // without them.
    WriteBytes(file_, "\0\0\0", Aligned(size) - size);

    // Goes to the old end, where the heading belongs, and moves the end behind this note. Entry 0
    // still covers just the earlier notes, so content that is cut short spoils none of them.
    Seek(std::exchange(notesEnd_, contentStart + Aligned(size)));
    // The owner's length is 5 with its terminator, although the name takes up 8 bytes to keep the
    // content aligned.
    Write(Heading{{sizeof "CORE", static_cast<Elf64_Word>(size), type}});
    Seek(SegmentEntry(0));
    Write(Elf64_Phdr{PT_NOTE, 0, notesStart_, 0, 0, notesEnd_ - notesStart_, 0, kNoteAlignment});
  }

  template <class Record>
  void Write(const Record& record) const {
    Write(&record, sizeof record);
  }
  void Write(const void* bytes, std::size_t size) const { WriteBytes(file_, bytes, size); }

 private:
  static std::size_t Aligned(std::size_t size) { return (size + kNoteAlignment - 1) / kNoteAlignment * kNoteAlignment; }
  static std::size_t SegmentEntry(std::size_t index) { return sizeof(Elf64_Ehdr) + index * sizeof(Elf64_Phdr); }
  void Seek(std::size_t offset) const { lseek(file_, static_cast<off_t>(offset), SEEK_SET); }

  int file_;
  std::span<const MemoryRange> memory_;
  std::size_t notesStart_ = 0;
  std::size_t notesEnd_ = 0;
};

/// Without the vector registers, which hold whatever text was copied last.
void WriteThread(CoreWriter& core, const StoppedThread& thread, int signal) {
  const ucontext_t* context = thread.context;
  // A thread that did not stop in time has no registers to write.
  if (context == nullptr) return;
  elf_prstatus status{};
  status.pr_info.si_signo = signal;
  status.pr_cursig = static_cast<short>(signal);
  status.pr_pid = thread.id;
  const user_regs_struct registers = CoreRegisters(*context, thread.threadPointer);
  std::memcpy(status.pr_reg, &registers, sizeof status.pr_reg);
  core.WriteNote(NT_PRSTATUS, [&] { core.Write(status); });
}

/// Without the arguments, which may hold a password.
void WriteProcess(CoreWriter& core) {
  elf_prpsinfo process{};
  process.pr_pid = getpid();
  const std::string_view program = ModulePath(_r_debug.r_map);
  // The last byte of each field stays zero, so a name that is cut off is still terminated.
  BaseName(program).copy(process.pr_fname, sizeof process.pr_fname - 1);
  program.copy(process.pr_psargs, sizeof process.pr_psargs - 1);
  core.WriteNote(NT_PRPSINFO, [&] { core.Write(process); });
}

/// Tells a debugger where the program was loaded.
void WriteAuxiliaryVector(CoreWriter& core) {
  const Descriptor source(open("/proc/thread-self/auxv", O_RDONLY | O_CLOEXEC));
  std::array<char, 1024> bytes{};
  const ssize_t size = read(source.Get(), bytes.data(), bytes.size());
  // When the file cannot be read, the note is left out rather than written empty.
  if (size > 0) core.WriteNote(NT_AUXV, [&] { core.Write(bytes.data(), size); });
}

void WriteMappedFiles(CoreWriter& core) {
  const auto isFile = [](const Mapping& mapping) { return mapping.path.starts_with('/'); };
  // The count and page size come first, then three numbers for each file, then the names. A name
  // belongs to its range by position alone, so both loops need the same filter and order.
  core.WriteNote(NT_FILE, [&] {
    const std::uint64_t count = std::ranges::count_if(Mappings(), isFile);
    core.Write(std::array{count, PAGE_SIZE});
    for (const Mapping& mapping : Mappings()) {
      // The offset counts pages: with pages of 4096 bytes, 0x3000 becomes 3.
      if (isFile(mapping)) core.Write(std::array{mapping.start, mapping.end, mapping.fileOffset / PAGE_SIZE});
    }
    for (const Mapping& mapping : Mappings()) {
      // The extra byte is the terminator, which has to follow the path in memory.
      if (isFile(mapping)) core.Write(mapping.path.data(), mapping.path.size() + 1);
    }
  });
}

}  // namespace

void writeMiniDump(int file, const siginfo_t& info) {
  CoreWriter core(file, ChooseMemoryToDump());
  Attempt([&] {
    core.WriteHeader();
    core.WriteMemory();
    // A debugger takes the first thread for the one that crashed, and gives it the signal's details that follow.
    for (const StoppedThread& thread : StoppedThreads()) {
      WriteThread(core, thread, info.si_signo);
      if (thread.id == gettid()) core.WriteNote(NT_SIGINFO, [&] { core.Write(info); });
    }
    WriteAuxiliaryVector(core);
    WriteMappedFiles(core);
    WriteProcess(core);
  });
}

}  // namespace dqv

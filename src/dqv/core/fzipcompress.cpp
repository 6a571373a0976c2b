#include <minizip/zip.h>

#include "dqv/core/fzip.h"
#include "dqv/core/internal/folderwalk.h"
#include "dqv/core/internal/zipformat.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

/// Lets minizip write through a `FileReplacement`. It is never told of a failure, because it leaks memory on those
/// paths; the file remembers instead.
zlib_filefunc64_def WritingTo(FileReplacement& file) {
  zlib_filefunc64_def calls{};
  calls.opaque = &file;
  calls.zopen64_file = [](void* opaque, const void*, int) { return opaque; };
  calls.zwrite_file = [](void*, void* stream, const void* bytes, uLong size) -> uLong {
    static_cast<FileReplacement*>(stream)->Write({static_cast<const char*>(bytes), size});
    return size;
  };
  calls.ztell64_file = [](void*, void* stream) -> ZPOS64_T {
    return static_cast<FileReplacement*>(stream)->Position();
  };
  calls.zseek64_file = [](void*, void* stream, ZPOS64_T position, int origin) -> long {
    if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    static_cast<FileReplacement*>(stream)->Seek(position);
    return 0;
  };
  calls.zclose_file = [](void*, void*) { return 0; };
  calls.zerror_file = [](void*, void*) { return 0; };
  return calls;
}

/// The 64-bit end record, its locator and the plain end record.
std::string WideEndRecords(std::uint64_t entries, std::uint64_t directoryStart, std::uint64_t directorySize) {
  constexpr std::uint64_t kRestOfRecord = 44;
  constexpr std::uint64_t kVersion = 45;
  std::string bytes;
  const auto put = [&](int size, std::initializer_list<std::uint64_t> values) {
    for (const std::uint64_t value : values) {
      for (int at = 0; at < size; ++at) bytes += static_cast<char>(value >> 8 * at);
    }
  };
  bytes += "PK\6\6";
  put(8, {kRestOfRecord});
  put(2, {kVersion, kVersion});
  put(8, {0, entries, entries, directorySize, directoryStart});
  bytes += "PK\6\7";
  put(4, {0});
  put(8, {directoryStart + directorySize});
  put(4, {1});
  bytes += "PK\5\6";
  put(2, {0, 0, kLargestZipCount, kLargestZipCount});
  put(4, {directorySize, directoryStart});
  put(2, {0});
  return bytes;
}

class ArchiveWriter {
 public:
  explicit ArchiveWriter(const CString& path) : file_(path) {
    zlib_filefunc64_def calls = WritingTo(file_);
    if (file_.Error() == 0) zip_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &calls);
  }
  ~ArchiveWriter() {
    if (IsOpen()) zipClose(zip_, nullptr);
  }

  bool IsOpen() const { return zip_ != nullptr; }

  bool AddFolder(const CString& name) { return OpenEntry(name, kZipFolderAttribute, 0) && CloseEntry(); }

  bool AddFile(const CString& name, const CString& path) {
    CFile source;
    if (!source.Open(path)) return false;
    try {
      if (!OpenEntry(name, 0, source.GetLength())) return false;
      while (const std::size_t count = source.Read(buffer_.data(), buffer_.size())) {
        if (!Check(zipWriteInFileInZip(zip_, buffer_.data(), static_cast<unsigned>(count)))) break;
      }
    } catch (const CFileException&) {
      isSound_ = false;  // The entry would pass for the whole file.
    }
    return CloseEntry();
  }

  bool Commit() {
    const std::uint64_t directoryStart = file_.Position();
    if (!Check(zipClose(std::exchange(zip_, nullptr), nullptr))) return false;
    // minizip writes the 64-bit records for a large archive, but not for one with many entries.
    if (entries_ > kLargestZipCount && directoryStart < UINT32_MAX) {
      file_.Seek(directoryStart + directorySize_);
      file_.Write(WideEndRecords(entries_, directoryStart, directorySize_));
    }
    return file_.Commit();
  }

 private:
  bool Check(int status) { return isSound_ &= status == ZIP_OK && file_.Error() == 0; }

  bool OpenEntry(const CString& name, unsigned long attributes, std::uint64_t size) {
    if (!isSound_ || name.Bytes().size() > kLongestZipName) return false;
    ++entries_;
    directorySize_ += kZipDirectoryHeaderSize + name.Bytes().size();

    zip_fileinfo info{};
    info.tmz_date.tm_mon = -1;  // Months count from 0 here and from 1 in the file, whose date fields stay zero.
    info.external_fa = attributes;
    // The 64-bit form adds an extra field, so it is used only near 4 GiB; level 0 makes the data slightly larger.
    const bool isLarge = size >= 0xF000'0000;
    return Check(zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_NO_COMPRESSION,
                                       isLarge));
  }

  bool CloseEntry() { return Check(zipCloseFileInZip(zip_)); }

  FileReplacement file_;
  zipFile zip_ = nullptr;
  bool isSound_ = true;
  std::uint64_t entries_ = 0;
  std::uint64_t directorySize_ = 0;  ///< True below 4 GiB, where no entry has an extra field in the directory.
  std::string buffer_ = std::string(kZipChunkSize, '\0');
};

bool AddContent(ArchiveWriter& writer, const CString& source, const CString& archive) {
  const CString folder = ExactFolder(source);
  const CString archiveName = FileNameOf(archive);
  bool addedAll = true;
  const auto add = [&](const CString& name, const FolderEntry& entry) {
    if (entry.name.GetAt(0) == '.') return false;
    if (entry.name.CompareNoCase(archiveName) == 0 && IsSameFile(folder + name, archive)) return false;
    const bool added = entry.isFolder ? writer.AddFolder(name) : writer.AddFile(name, folder + name);
    addedAll &= added;
    return added;
  };
  return WalkFolder(folder, add) && addedAll;
}

}  // namespace

int CFZip::ZipCompress(const char* source, const char* archive) {
  if (source == nullptr || archive == nullptr) return 0;
  CreateFolders(FolderOf(archive));
  const bool namesFolder = FileNameOf(source).IsEmpty() && !FolderOf(source).IsEmpty();
  if (!namesFolder && !PathExists(source)) return 0;

  ArchiveWriter writer(archive);
  if (!writer.IsOpen()) {
    WriteTrace("Create zip file failed.\n");
    return 0;
  }
  const bool isComplete = namesFolder || IsFolder(source)
                              ? AddContent(writer, source, archive)
                              : writer.AddFile(FileNameOf(FromNativePath(ToNativePath(source))), source);
  if (!isComplete && PathExists(archive)) return 0;
  return writer.Commit() && isComplete;
}

}  // namespace dqv

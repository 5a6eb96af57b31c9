// The open files of a program, by file number, each owning its host file descriptor. The
// program's end closes them all. Host calls report failure as an errno value (0 for success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

namespace velmo {

// Returned for a name that is there but is no regular file (a folder, a FIFO, a device): no
// errno says that, and the file messages treat it as any other refusal.
inline constexpr int kNotARegularFile = -1;

// An owned host file descriptor, closed when dropped; -1 for none.
class HostFile {
 public:
  explicit HostFile(int descriptor) : descriptor_(descriptor) {}
  HostFile(HostFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile() { Close(); }

  [[nodiscard]] int Descriptor() const { return descriptor_; }

 private:
  void Close();
  int descriptor_ = -1;
};

// Every open here is non-blocking (a FIFO or a device never keeps it waiting) and accepts
// regular files only, and no descriptor the table keeps can write: the files are only read.
class FileTable {
 public:
  // Sees every read before it is made: the file number, byte offset and byte count.
  using ReadObserver = std::function<void(int fileNumber, std::int64_t offset, std::size_t count)>;

  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens the existing regular file `name` for reading (never creating or truncating it) and
  // binds it to `fileNumber`, closing whatever that number held before. Returns 0 or the errno.
  int OpenForReading(int fileNumber, const std::string& name);
  // Binds `fileNumber` to a file that may be written but not read: every read of it fails
  // (EBADF) as a read through a write-only descriptor would.
  void BindUnreadable(int fileNumber);
  // Whether the regular file `name` may be opened for writing; it is opened and closed at once,
  // nothing written. Returns 0 or the errno.
  static int CheckWritable(const std::string& name);
  // Creates `name` as an empty file with ordinary permissions, only if no file of that name
  // exists (EEXIST otherwise), and closes it again. Returns 0 or the errno.
  static int CreateEmpty(const std::string& name);
  // A test's seam: called with the name just before CreateEmpty creates it, so that a test can
  // put another run's file there between a run's look and its create. None in the programs.
  using BeforeCreate = void (*)(const std::string& name);
  static void SetBeforeCreate(BeforeCreate hook);
  [[nodiscard]] bool IsOpen(int fileNumber) const;
  // Fills `bytes` from byte `offset` of the open file `fileNumber`; bytes past the end of the
  // file read as 0. Returns 0 or the errno (EBADF when the number is not open).
  int ReadAt(int fileNumber, std::int64_t offset, std::span<std::uint8_t> bytes);
  void ObserveReads(ReadObserver observer) { readObserver_ = std::move(observer); }
  void Close(int fileNumber) { files_.erase(fileNumber); }
  void CloseAll() { files_.clear(); }

 private:
  std::map<int, HostFile> files_;
  ReadObserver readObserver_;
};

}  // namespace velmo

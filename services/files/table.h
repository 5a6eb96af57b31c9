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

enum class FileAccess { kReadWrite = 0, kWriteOnly = 1, kReadOnly = 2 };

// An owned host file descriptor, closed when dropped.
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

class FileTable {
 public:
  // Sees every read before it is made: the file number, byte offset and byte count.
  using ReadObserver = std::function<void(int fileNumber, std::int64_t offset, std::size_t count)>;

  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens the existing file `name` for `access` (never creating or truncating it) and binds it
  // to `fileNumber`, closing whatever that number held before. Returns 0 or the errno.
  int Open(int fileNumber, const std::string& name, FileAccess access);
  // Creates `name` as an empty file with ordinary permissions, only if no file of that name
  // exists (EEXIST otherwise), and closes it again. Returns 0 or the errno.
  static int CreateEmpty(const std::string& name);
  [[nodiscard]] bool IsOpen(int fileNumber) const;
  // Fills `bytes` from byte `offset` of the open file `fileNumber`; bytes past the end of the
  // file read as 0. Returns 0 or the errno (EBADF when the number is not open).
  int ReadAt(int fileNumber, std::int64_t offset, std::span<std::uint8_t> bytes);
  void ObserveReads(ReadObserver observer) { readObserver_ = std::move(observer); }
  void CloseAll() { files_.clear(); }

 private:
  std::map<int, HostFile> files_;
  ReadObserver readObserver_;
};

}  // namespace velmo

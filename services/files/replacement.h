// A file that takes its target's name only once it is complete: written under a new temporary
// name in the target's folder, renamed over the target at the end, removed on any failure, all
// through a descriptor held on the folder (so a folder moved meanwhile keeps no temporary). The
// one way the programs and tools write a file (snapshots, screenshots, recordings, fonts).
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace velmo {

// A write that failed, with the host's errno; what() is the system's reason.
class FileWriteError : public std::runtime_error {
 public:
  explicit FileWriteError(int error);
  [[nodiscard]] int Error() const { return error_; }

 private:
  int error_;
};

class ReplacementFile {
 public:
  // Creates the temporary file beside `target` under a name no file has (O_CREAT | O_EXCL, never
  // through a link), with ordinary permissions. Throws FileWriteError, or std::bad_alloc when
  // the host is out of memory.
  explicit ReplacementFile(std::string target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // an uncommitted file is removed

  // Writes all `size` bytes at the end of the file; false on failure, the errno kept.
  bool Write(const void* data, std::size_t size);
  // A buffered stream on the file for writers that need one (made on first use); don't mix
  // with Write. Null when it cannot be made (the errno kept).
  std::FILE* Stream();
  // Keeps `error` as the reason the writing failed, unless one is kept already: for writers
  // that see the failure themselves. 0 is ignored.
  void NoteFailure(int error);
  // The errno of the first write failure, or 0.
  [[nodiscard]] int Failure() const { return failure_; }
  // Completes the file and renames it over the target. Throws FileWriteError with the first
  // failure kept or met, or std::bad_alloc for a lack of memory; the file is removed then.
  void Commit();
  // As Commit, but the file takes the target's name only while no file has it: a file that
  // appeared there meanwhile is kept, and this one removed with FileWriteError(EEXIST).
  void CommitAsNew();

 private:
  // Closes the descriptor or stream; returns 0 or the errno of a failed flush or close.
  int CloseFile();
  // Closes the file, throwing for the first failure kept or met.
  void Complete();
  [[noreturn]] void Throw(int error);

  std::string target_;
  std::string name_;       // the target's last name, in folder_
  std::string temporary_;  // the temporary's name, in folder_
  int folder_ = -1;
  int descriptor_ = -1;
  std::FILE* stream_ = nullptr;
  int failure_ = 0;  // the first write failure's errno
  bool committed_ = false;
};

}  // namespace velmo

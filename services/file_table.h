// The open files of a program, by file number, each owning its host file descriptor.
#pragma once

#include <map>
#include <optional>

namespace velmo {

class FileTable {
 public:
  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  ~FileTable() { CloseAll(); }

  // Binds `descriptor` to `fileNumber`, closing whatever that number held before.
  void Bind(int fileNumber, int descriptor);
  // The descriptor bound to `fileNumber`, or nullopt when that number is not open.
  [[nodiscard]] std::optional<int> Descriptor(int fileNumber) const;
  void CloseAll();

 private:
  std::map<int, int> descriptors_;
};

}  // namespace velmo

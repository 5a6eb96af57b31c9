// File number table; descriptors are closed when the program ends.
#include "file_table.h"

#include <unistd.h>

namespace velmo {

void FileTable::Bind(int fileNumber, int descriptor) {
  if (const auto open = Descriptor(fileNumber)) ::close(*open);
  descriptors_[fileNumber] = descriptor;
}

std::optional<int> FileTable::Descriptor(int fileNumber) const {
  const auto found = descriptors_.find(fileNumber);
  if (found == descriptors_.end()) return std::nullopt;
  return found->second;
}

void FileTable::CloseAll() {
  for (const auto& [number, descriptor] : descriptors_) ::close(descriptor);
  descriptors_.clear();
}

}  // namespace velmo

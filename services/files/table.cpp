// File number table over POSIX descriptors. Opens never create or truncate and reads never
// change the file offset (pread), so a file is never written by reading it.
#include "files/table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velmo {
namespace {

int OpenFlags(FileAccess access) {
  switch (access) {
    case FileAccess::kReadWrite:
      return O_RDWR;
    case FileAccess::kWriteOnly:
      return O_WRONLY;
    case FileAccess::kReadOnly:
      break;
  }
  return O_RDONLY;
}

// Ordinary attributes: readable and writable by all, as far as the umask allows.
constexpr mode_t kOrdinaryFileMode = 0666;

}  // namespace

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

void HostFile::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

int FileTable::Open(int fileNumber, const std::string& name, FileAccess access) {
  const int descriptor = ::open(name.c_str(), OpenFlags(access) | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return errno;
  files_.insert_or_assign(fileNumber, HostFile(descriptor));
  return 0;
}

int FileTable::CreateEmpty(const std::string& name) {
  const int descriptor =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kOrdinaryFileMode);
  if (descriptor < 0) return errno;
  return ::close(descriptor) == 0 ? 0 : errno;
}

bool FileTable::IsOpen(int fileNumber) const { return files_.count(fileNumber) != 0; }

int FileTable::ReadAt(int fileNumber, std::int64_t offset, std::span<std::uint8_t> bytes) {
  const auto found = files_.find(fileNumber);
  if (found == files_.end()) return EBADF;
  if (readObserver_) readObserver_(fileNumber, offset, bytes.size());
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::pread(found->second.Descriptor(), bytes.data() + filled, bytes.size() - filled,
                                static_cast<off_t>(offset) + static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;  // the end of the file
    filled += static_cast<std::size_t>(got);
  }
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(filled), bytes.end(), std::uint8_t{0});
  return 0;
}

}  // namespace velmo

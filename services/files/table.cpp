// File number table over POSIX descriptors. Opens never create or truncate and reads never
// change the file offset (pread), so a file is never written by reading it.
#include "files/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velmo {
namespace {

// O_NONBLOCK: opening a FIFO or a device returns at once instead of waiting for its other end.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Ordinary attributes: readable and writable by all, as far as the umask allows.
constexpr mode_t kOrdinaryFileMode = 0666;

FileTable::BeforeCreate beforeCreate = nullptr;

// Opens `name` with `access`; a descriptor that is no regular file is closed again.
int OpenRegular(const std::string& name, int access, int& descriptor) {
  descriptor = ::open(name.c_str(), access | kOpenFlags);
  if (descriptor < 0) return errno;
  struct stat status {};
  const int error = ::fstat(descriptor, &status) != 0 ? errno : (S_ISREG(status.st_mode) ? 0 : kNotARegularFile);
  if (error == 0) return 0;
  ::close(descriptor);
  descriptor = -1;
  return error;
}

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

int FileTable::OpenForReading(int fileNumber, const std::string& name) {
  int descriptor = -1;
  if (const int error = OpenRegular(name, O_RDONLY, descriptor); error != 0) return error;
  files_.insert_or_assign(fileNumber, HostFile(descriptor));
  return 0;
}

void FileTable::BindUnreadable(int fileNumber) { files_.insert_or_assign(fileNumber, HostFile(-1)); }

int FileTable::CheckWritable(const std::string& name) {
  // A FIFO would refuse a non-blocking open for writing with ENXIO, a device not ready's error.
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return kNotARegularFile;
  int descriptor = -1;
  const int error = OpenRegular(name, O_WRONLY, descriptor);
  if (descriptor >= 0) ::close(descriptor);
  return error;
}

void FileTable::SetBeforeCreate(BeforeCreate hook) { beforeCreate = hook; }

int FileTable::CreateEmpty(const std::string& name) {
  if (beforeCreate != nullptr) beforeCreate(name);
  // Created with a descriptor for reading: nothing could be written through it even by mistake.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | kOpenFlags, kOrdinaryFileMode);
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

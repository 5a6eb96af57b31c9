// Temporary files beside their targets, created exclusively and renamed when complete.
#include "files/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

namespace velmo {
namespace {

// Ordinary attributes: readable and writable by all, as far as the umask allows.
constexpr mode_t kOrdinaryFileMode = 0666;
constexpr int kNameAttempts = 100;
// The temporary name keeps this much of the target's, so that it stays within a name's length.
constexpr std::size_t kKeptNameLength = 200;

[[noreturn]] void ThrowError(int error) {
  if (error == ENOMEM) throw std::bad_alloc();
  throw FileWriteError(error);
}

// "<name>.<six letters>.partial", letters from a counter, the process and the time: a name that
// is seldom taken, and one that is is never opened, only passed over.
std::string TemporaryName(const std::string& name, unsigned attempt) {
  static unsigned counter = 0;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long mix = ticks ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ULL) ^ attempt;
  std::string letters(6, 'a');
  for (char& letter : letters) {
    letter = kLetters[mix % 36];
    mix /= 36;
  }
  return name.substr(0, std::min(name.size(), kKeptNameLength)) + "." + letters + ".partial";
}

// The folder part of `target` ("." for a bare name) and its last name.
std::pair<std::string, std::string> SplitTarget(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {".", target};
  return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

}  // namespace

FileWriteError::FileWriteError(int error) : std::runtime_error(std::strerror(error)), error_(error) {}

// The folder is held open from the start: if it is moved or renamed meanwhile, the file is still
// completed, renamed or removed in it, and never left behind as a .partial there.
ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  const auto [folder, name] = SplitTarget(target_);
  name_ = name;
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) ThrowError(errno);
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryName(name_, attempt);
    descriptor_ = ::openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                           kOrdinaryFileMode);
    if (descriptor_ >= 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();  // nothing of ours to remove
  ::close(std::exchange(folder_, -1));
  ThrowError(error);
}

ReplacementFile::~ReplacementFile() {
  CloseFile();
  if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  if (folder_ >= 0) ::close(folder_);
}

bool ReplacementFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor_, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      NoteFailure(wrote < 0 ? errno : EIO);
      return false;
    }
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

std::FILE* ReplacementFile::Stream() {
  if (stream_ == nullptr && descriptor_ >= 0) {
    stream_ = ::fdopen(descriptor_, "wb");
    if (stream_ == nullptr) {
      NoteFailure(errno);
    } else {
      descriptor_ = -1;  // the stream owns it now
    }
  }
  return stream_;
}

void ReplacementFile::NoteFailure(int error) {
  if (failure_ == 0) failure_ = error;
}

int ReplacementFile::CloseFile() {
  int error = 0;
  if (stream_ != nullptr) {
    if (std::fflush(stream_) != 0) {
      error = errno;
    } else if (std::ferror(stream_) != 0) {
      error = EIO;  // a write that failed earlier, its reason not kept
    }
    if (std::fclose(std::exchange(stream_, nullptr)) != 0 && error == 0) error = errno;
  }
  if (descriptor_ >= 0 && ::close(std::exchange(descriptor_, -1)) != 0 && error == 0) error = errno;
  return error;
}

void ReplacementFile::Throw(int error) {
  CloseFile();
  ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  ThrowError(error != 0 ? error : EIO);
}

void ReplacementFile::Complete() {
  const int closeError = CloseFile();
  if (failure_ != 0 || closeError != 0) Throw(failure_ != 0 ? failure_ : closeError);
}

void ReplacementFile::Commit() {
  Complete();
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) Throw(errno);
  committed_ = true;
}

// A hard link is made only where no name is: the one atomic "create, never replace" there is.
void ReplacementFile::CommitAsNew() {
  Complete();
  if (::linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) != 0) Throw(errno);
  ::unlinkat(folder_, temporary_.c_str(), 0);
  committed_ = true;
}

}  // namespace velmo

// Host file errors mapped onto the period's file messages. DOS knew sharing and lock violations,
// a full directory, write-protected, missing and unreadable media and device faults; every other
// refusal was a path or file access error.
#include "files/error_table.h"

#include <cerrno>
#include <optional>

#include "errors.h"

namespace velmo {
namespace {

struct FileErrorEntry {
  int hostError = 0;
  std::optional<FileStep> onlyDuring;  // the entry applies during this step only
  const char* text = nullptr;
};

// ENOMEDIUM and EMEDIUMTYPE are Linux's; a host without them simply has no such entries.
constexpr FileErrorEntry kFileErrors[] = {
    {EWOULDBLOCK, std::nullopt, message::kPermissionDenied},  // a lock held by another
    {ETXTBSY, std::nullopt, message::kPermissionDenied},      // a running program's file
    {EROFS, FileStep::kCreate, message::kPermissionDenied},   // write-protected, must create
    {ENOSPC, FileStep::kCreate, message::kTooManyFiles},      // no room for a new entry
    {EMFILE, std::nullopt, message::kTooManyFiles},
    {ENFILE, std::nullopt, message::kTooManyFiles},
    {ENXIO, std::nullopt, message::kDiskNotReady},
    {ENODEV, std::nullopt, message::kDiskNotReady},
#ifdef ENOMEDIUM
    {ENOMEDIUM, std::nullopt, message::kDiskNotReady},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, std::nullopt, message::kDiskMediaError},
#endif
    {EBADMSG, std::nullopt, message::kDiskMediaError},
    {EIO, std::nullopt, message::kDeviceIoError},
};

}  // namespace

const char* FileErrorMessage(int hostError, FileStep step) {
  for (const FileErrorEntry& entry : kFileErrors) {
    if (entry.hostError == hostError && (!entry.onlyDuring || *entry.onlyDuring == step)) return entry.text;
  }
  return message::kPathFileAccessError;
}

bool RefusesAccess(int hostError) {
  switch (hostError) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace velmo

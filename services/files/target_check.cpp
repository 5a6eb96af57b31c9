// Output targets tried at start: the checks the final rename would make, then the temporary file.
#include "files/target_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/replacement.h"

namespace velmo {
namespace {

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath Split(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {".", target};
  return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// The longest name the target's folder takes; NAME_MAX where the folder cannot say (it may be
// missing, which the temporary file's creation reports).
std::size_t LongestName(const std::string& folder) {
  errno = 0;
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

}  // namespace

int TryTarget(const std::string& target) {
  const SplitPath path = Split(target);
  // The temporary name keeps only a part of a long name, so only the rename would find these.
  if (target.size() >= PATH_MAX || path.name.size() > LongestName(path.folder)) return ENAMETOOLONG;
  struct stat status {};
  if (path.name.empty() || (::lstat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) return EISDIR;
  try {
    const ReplacementFile probe(target);  // created exclusively, removed uncommitted
  } catch (const FileWriteError& error) {
    return error.Error();
  }
  return 0;
}

}  // namespace velmo

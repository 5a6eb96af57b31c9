// Resource limits and a full disk while a file is written: a write over the file size limit
// (which would raise SIGXFSZ) and a disk with no room left. Sound: no signal; the run ends with
// status 2 (the font tool 1) and one line giving the system's reason once ("File too large",
// "No space left on device"); no file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;
using testing::RunChild;

struct WriteCase {
  const char* name;
  const char* program;
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;
  int status;
  bool fitsInAPage;  // a disk with one page free takes it whole, so the disk is filled up
};
void PrintTo(const WriteCase& testCase, std::ostream* out) { *out << testCase.name; }

const WriteCase kWrites[] = {
    {"TextSnapshot", "velmo1", {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "2:shot.txt"}}, {}, 2, false},
    {"PngSnapshot", "velmo1", {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "2:shot.png"}}, {}, 2, true},
    {"SnapshotAtTheEnd", "velmo2", {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "end:shot.png"}}, {}, 2, true},
    {"Recording", "velmo2", {{"VELMO_KEYS", "20:q"}, {"VELMO_RECORD", "shot.gif"}}, {}, 2, false},
    {"FontTool", "velmo-font", {}, {"make", "shot.qbf"}, 1, true},
};

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class OverTheFileSizeLimit : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OverTheFileSizeLimit, IsFileTooLargeNotASignal) {
  const WriteCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("limit-size-") + testCase.name);
  ChildOptions options{testCase.program, folder, testCase.environment};
  options.arguments = testCase.arguments;
  options.fileSizeLimit = 200;  // SIGXFSZ at its default action: the program must ignore it
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(run.Exited(testCase.status)) << run.Describe();
  EXPECT_EQ(Occurrences(run.standardError, "File too large"), 1U) << run.Describe();
  EXPECT_EQ(Lines(run.standardError), 1U) << run.Describe();
  EXPECT_TRUE(FolderListing(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OverTheFileSizeLimit, ::testing::ValuesIn(kWrites), testing::CaseName());

// The run happens in a mount namespace of its own, its folder a 64 KiB file system filled up
// to its last page (so that a larger write fails part-way, after a short write) or whole; what
// is left there is listed on
// standard error after the program's own line, since the folder goes with the namespace.
class OnAFullDisk : public ::testing::TestWithParam<WriteCase> {};

// A private mount namespace: root makes one directly; an ordinary user makes it inside a user
// namespace of its own, where it may mount a small file system (where the kernel allows such
// namespaces). Neither works where the root is no mount point (a chroot, say).
const std::vector<std::string>& PrivateMounts() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> unshare = {"unshare"};
    if (::geteuid() != 0) unshare.insert(unshare.end(), {"--user", "--map-root-user"});
    unshare.insert(unshare.end(), {"--mount", "--propagation", "private"});
    return unshare;
  }();
  return words;
}

// Empty when a private mount namespace can be made here, else why not.
const std::string& PrivateMountsUnavailable() {
  static const std::string reason = [] {
    std::string command;
    for (const std::string& word : PrivateMounts()) command += word + " ";
    if (std::system((command + "true >/dev/null 2>&1").c_str()) == 0) return std::string();
    return "no private mount namespace here (`" + command + "true` fails: " +
           (::geteuid() != 0 ? "no user namespaces for an ordinary user?" : "a chroot?") + ")";
  }();
  return reason;
}

TEST_P(OnAFullDisk, SaysNoSpaceLeftOnDevice) {
  if (!PrivateMountsUnavailable().empty()) GTEST_SKIP() << PrivateMountsUnavailable();
  const WriteCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("limit-full-") + testCase.name);
  ChildOptions options{testCase.program, folder, testCase.environment};
  options.arguments = testCase.arguments;
  options.environment["VELMO_TEST_FILLER"] = testCase.fitsInAPage ? "65536" : "61440";
  options.runUnder = PrivateMounts();
  options.runUnder.insert(options.runUnder.end(),
                          {"sh", "-c",
                           "mount -t tmpfs -o size=64k velmo-full \"$PWD\" && cd \"$PWD\" && "
                           "head -c \"$VELMO_TEST_FILLER\" /dev/zero > .filler || exit 125; "
                           "\"$0\" \"$@\"; status=$?; rm .filler; echo \"left: $(ls -A)\" >&2; exit $status"});
  const ChildRun run = RunChild(options);
  ASSERT_FALSE(run.Exited(125)) << "no small file system: " << run.Describe();
  EXPECT_TRUE(run.Exited(testCase.status)) << run.Describe();
  EXPECT_EQ(Occurrences(run.standardError, "No space left on device"), 1U) << run.Describe();
  EXPECT_EQ(Lines(run.standardError), 2U) << run.Describe();
  EXPECT_NE(run.standardError.find("left: \n"), std::string::npos) << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, OnAFullDisk, ::testing::ValuesIn(kWrites), testing::CaseName());

}  // namespace
}  // namespace velmo

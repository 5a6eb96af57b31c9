// A font file that is no regular file: a FIFO (which an open could wait on for ever), a device,
// a folder, a link to one of them, as root and as an ordinary user who may only read or only
// write it. Sound: no open ever waits; the run ends at once through the error ending with the
// file message ("Path/File access error"), status 1, and nothing is created. Run by root, the
// ordinary user is "nobody"; run by an ordinary user, that user, and the cases as root skip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;
using testing::RunChild;

const std::vector<std::string> kAsNobody{"setpriv", "--reuid", "nobody", "--regid", "nogroup", "--clear-groups"};

// How the tests become the ordinary user: nothing to do when they run as one; as root, setpriv
// to "nobody", or the reason it cannot (no setpriv, or no right to change the groups here).
struct OrdinaryUser {
  std::vector<std::string> runUnder;
  std::string unavailable;  // empty when the cases can run
};

const OrdinaryUser& AsOrdinaryUser() {
  static const OrdinaryUser user = [] {
    if (::geteuid() != 0) return OrdinaryUser{};
    std::string command;
    for (const std::string& word : kAsNobody) command += word + " ";
    std::string said;
    FILE* probe = ::popen((command + "true 2>&1").c_str(), "r");
    if (probe == nullptr) return OrdinaryUser{{}, "cannot run setpriv"};
    for (int c = std::fgetc(probe); c != EOF && c != '\n'; c = std::fgetc(probe)) said += static_cast<char>(c);
    if (::pclose(probe) != 0) return OrdinaryUser{{}, "cannot become nobody: " + (said.empty() ? "setpriv failed" : said)};
    return OrdinaryUser{kAsNobody, ""};
  }();
  return user;
}

// Who opens the font: an ordinary user, root, or whoever runs the tests.
enum class Opener { kOrdinaryUser, kRoot, kAnyone };

struct OddFileCase {
  const char* name;
  std::function<void(const std::string& font)> make;
  Opener opener;
};
void PrintTo(const OddFileCase& testCase, std::ostream* out) { *out << testCase.name; }

void Fifo(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // the umask left out
}

class NotARegularFile : public ::testing::TestWithParam<OddFileCase> {};

TEST_P(NotARegularFile, EndsAtOnceWithTheFileMessage) {
  const Opener opener = GetParam().opener;
  if (opener == Opener::kOrdinaryUser && !AsOrdinaryUser().unavailable.empty()) {
    GTEST_SKIP() << AsOrdinaryUser().unavailable;
  }
  if (opener == Opener::kRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root; the tests run as an ordinary user";
  const std::string folder = testing::MakeTempDirectory(std::string("odd-font-") + GetParam().name);
  fs::permissions(folder, fs::perms::all, fs::perm_options::add);  // reachable by nobody
  GetParam().make(folder + "/velmo.qbf");
  const std::set<std::string> before = FolderListing(folder);
  ChildOptions options{"velmo3", folder, {{"VELMO_KEYS", "3:q"}}};
  if (opener == Opener::kOrdinaryUser) options.runUnder = AsOrdinaryUser().runUnder;
  options.killAfterMs = 20'000;  // a wait for ever becomes a kill, which the check below reports
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(run.Exited(1)) << run.Describe();
  EXPECT_EQ(run.standardError.rfind("Path/File access error in module velmo3", 0), 0U) << run.Describe();
  EXPECT_EQ(FolderListing(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotARegularFile,
    ::testing::Values(
        OddFileCase{"FifoReadableOnly", [](const std::string& font) { Fifo(font, 0444); }, Opener::kOrdinaryUser},
        OddFileCase{"FifoWritableOnly", [](const std::string& font) { Fifo(font, 0222); }, Opener::kOrdinaryUser},
        OddFileCase{"FifoOpenToAll", [](const std::string& font) { Fifo(font, 0666); }, Opener::kOrdinaryUser},
        OddFileCase{"FifoAsRoot", [](const std::string& font) { Fifo(font, 0666); }, Opener::kRoot},
        OddFileCase{"LinkToAFifo",
                    [](const std::string& font) {
                      Fifo(font + ".fifo", 0444);
                      fs::create_symlink(font + ".fifo", font);
                    },
                    Opener::kOrdinaryUser},
        OddFileCase{"LinkToADevice", [](const std::string& font) { fs::create_symlink("/dev/zero", font); }, Opener::kAnyone},
        OddFileCase{"Folder", [](const std::string& font) { fs::create_directory(font); }, Opener::kOrdinaryUser}),
    testing::CaseName());

}  // namespace
}  // namespace velmo

// A font file that is no regular file: a FIFO (which an open could wait on for ever), a device,
// a folder, a link to one of them, as root and as an ordinary user who may only read or only
// write it. Sound: no open ever waits; the run ends at once through the error ending with the
// file message ("Path/File access error"), status 1, and nothing is created.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

struct OddFileCase {
  const char* name;
  std::function<void(const std::string& font)> make;
  bool asNobody;
};
void PrintTo(const OddFileCase& testCase, std::ostream* out) { *out << testCase.name; }

void Fifo(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // the umask left out
}

class NotARegularFile : public ::testing::TestWithParam<OddFileCase> {};

TEST_P(NotARegularFile, EndsAtOnceWithTheFileMessage) {
  const std::string folder = testing::MakeTempDirectory(std::string("odd-font-") + GetParam().name);
  fs::permissions(folder, fs::perms::all, fs::perm_options::add);  // reachable by nobody
  GetParam().make(folder + "/velmo.qbf");
  const std::set<std::string> before = FolderListing(folder);
  ChildOptions options{"velmo3", folder, {{"VELMO_KEYS", "3:q"}}};
  if (GetParam().asNobody) options.runUnder = kAsNobody;
  options.killAfterMs = 20'000;  // a wait for ever becomes a kill, which the check below reports
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(run.Exited(1)) << run.Describe();
  EXPECT_EQ(run.standardError.rfind("Path/File access error in module velmo3", 0), 0U) << run.Describe();
  EXPECT_EQ(FolderListing(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotARegularFile,
    ::testing::Values(
        OddFileCase{"FifoReadableOnly", [](const std::string& font) { Fifo(font, 0444); }, true},
        OddFileCase{"FifoWritableOnly", [](const std::string& font) { Fifo(font, 0222); }, true},
        OddFileCase{"FifoOpenToAll", [](const std::string& font) { Fifo(font, 0666); }, true},
        OddFileCase{"FifoAsRoot", [](const std::string& font) { Fifo(font, 0666); }, false},
        OddFileCase{"LinkToAFifo",
                    [](const std::string& font) {
                      Fifo(font + ".fifo", 0444);
                      fs::create_symlink(font + ".fifo", font);
                    },
                    true},
        OddFileCase{"LinkToADevice", [](const std::string& font) { fs::create_symlink("/dev/zero", font); }, false},
        OddFileCase{"Folder", [](const std::string& font) { fs::create_directory(font); }, true}),
    testing::CaseName());

}  // namespace
}  // namespace velmo

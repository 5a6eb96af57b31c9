// Opening the font file: a missing file is created empty, refused access falls back to write
// only and read only, and each failure the host can really produce ends with its message.
#include <gtest/gtest.h>
#include <grp.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "errors.h"
#include "files.h"
#include "font.h"
#include "font_test_records.h"
#include "program.h"
#include "screen.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::TestFont;

// Serves as both the user and the group number when privileges are dropped.
constexpr uid_t kNobody = 65534;

// Opens `path` as file 1 on a fresh machine and reads record 1: "record 1 = N", or the message
// the program ended with.
std::string OpenAndRead(const std::string& path) {
  // A new machine for each call means file number 1 is free. The prefixes "open: " and "read: "
  // tell which step failed, as both can end with the same message.
  testing::HeadlessMachine machine;
  try {
    velmo3::OpenFontFile(path, 1);
  } catch (const ProgramError& error) {
    return std::string("open: ") + error.what();
  }
  try {
    return "record 1 = " + std::to_string(velmo3::ReadFontRecord(1, 1));
  } catch (const ProgramError& error) {
    return std::string("read: ") + error.what();
  }
}

void WriteAll(int descriptor, const std::string& text) {
  // A write may take only part of the text, so the loop goes on from where it stopped. On an error
  // it gives up, and the shortened result then fails the caller's comparison.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// Runs `body` in a child process, as the unprivileged user "nobody" when `unprivileged` and
// the tests run as root, and returns what the body returned.
std::string InChildProcess(bool unprivileged, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  // Empties the stdio buffers first, so the child does not inherit pending output that could be
  // written twice.
  std::fflush(nullptr);
  // A child is used because giving up root or lowering the handle limit would otherwise affect the
  // tests that follow in this process.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    // The order matters: once the user is no longer root, the process may not change its groups
    // any more. Without root nothing is dropped, since file permissions already apply to the user
    // running the tests.
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      result = "cannot drop privileges";
    } else {
      result = body();
    }
    WriteAll(channel[1], result);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[256];
  // The read ends when no write end is open, which is why the parent closes its own first. Reading
  // before waitpid keeps a child with a result larger than the pipe from blocking forever.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return result;
}

// A font file whose record 1 is 7.
std::string FontWithMode(const std::string& directory, fs::perms permissions) {
  const std::string path = directory + "/velmo.qbf";
  // Record 1 is the header's words per column, so 7 is a value the tests can recognise. The
  // permissions are set after writing, as some of them would forbid it.
  testing::WriteRecords(path, TestFont{.columnWords = 7}.Records());
  fs::permissions(path, permissions);
  return path;
}

std::string SocketAt(const std::string& directory) {
  const std::string path = directory + "/velmo.qbf";
  // Opening a socket file fails with ENXIO on Linux, a way to get the "Disk not ready" error
  // without a real drive.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed, so copying at most one byte less than its size keeps the path
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(listener);  // the socket file stays behind
  return path;
}

// The path is made in the test process with its full rights; the flag affects only the child that
// opens and reads it.
struct OpenCase {
  const char* name;
  std::function<std::string(const std::string& directory)> makePath;
  bool unprivileged;
  const char* expected;
};
void PrintTo(const OpenCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontFileOpening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FontFileOpening, EndsWithTheHostErrorsMessageOrReads) {
  const std::string directory = testing::MakeTempDirectory(std::string("font-open-") + GetParam().name);
  fs::permissions(directory, fs::perms::all, fs::perm_options::add);  // reachable by nobody
  const std::string path = GetParam().makePath(directory);
  EXPECT_EQ(InChildProcess(GetParam().unprivileged, [&] { return OpenAndRead(path); }), GetParam().expected);
}

// The cases for nobody set owner and others bits alike: run as root, the child is neither owner
// nor group and the others bits count; run as an ordinary user, it is the owner. The running
// executable refuses writing, so it is reached by the retry for reading, and its first two bytes,
// low byte first, give 0x457F = 17791.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontFileOpening,
    ::testing::Values(
        OpenCase{"DirectoryOfThatName",
                 [](const std::string& d) {
                   fs::create_directory(d + "/velmo.qbf");
                   return d + "/velmo.qbf";
                 },
                 false, "open: Path/File access error"},
        OpenCase{"MissingDirectory", [](const std::string& d) { return d + "/none/velmo.qbf"; }, false,
                 "open: Path/File access error"},
        OpenCase{"DanglingLinkIsNotFollowedToCreate",
                 [](const std::string& d) {
                   fs::create_symlink(d + "/target.qbf", d + "/velmo.qbf");
                   return d + "/velmo.qbf";
                 },
                 false, "open: Path/File access error"},
        OpenCase{"SocketIsNoDiskThatIsReady", SocketAt, false, "open: Disk not ready"},
        OpenCase{"RunningProgramsFileIsOpenedForReading", [](const std::string&) { return "/proc/self/exe"; },
                 false, "record 1 = 17791"},  // "\x7f" "E" of the executable's header
        OpenCase{"FileWithoutPermissions",
                 [](const std::string& d) { return FontWithMode(d, fs::perms::none); }, true,
                 "open: Path/File access error"},
        OpenCase{"ReadOnlyFileIsStillRead",
                 [](const std::string& d) { return FontWithMode(d, fs::perms::owner_read | fs::perms::others_read); },
                 true, "record 1 = 7"},
        OpenCase{"WriteOnlyFileOpensButCannotBeRead",
                 [](const std::string& d) {
                   return FontWithMode(d, fs::perms::owner_write | fs::perms::others_write);
                 },
                 true, "read: Path/File access error"}),
    testing::CaseName());

TEST(FontFileOpeningTest, NoFileHandleLeftIsTooManyFiles) {
  const std::string path = FontWithMode(testing::MakeTempDirectory("font-open-no-handle"), fs::perms::owner_all);
  // The machine is built before the free handle is looked up, so handles it may hold are counted
  // as used.
  const std::string result = InChildProcess(false, [&] {
    testing::HeadlessMachine machine;
    // The system hands out the lowest free descriptor, so opening and closing one reveals its
    // number. With 0 to 5 in use it is 6, and a limit of 6 allows none beyond 5.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit is lowered; the hard one stays, so the saved value can be put back after
    // the error.
    const rlimit saved = limit;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);  // every handle below is in use
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("cannot limit file handles");
    std::string outcome = "opened";
    try {
      velmo3::OpenFontFile(path, 1);
    } catch (const ProgramError& error) {
      ::setrlimit(RLIMIT_NOFILE, &saved);  // the sanitizers need a handle to look at the error
      outcome = error.what();
    }
    return outcome;
  });
  EXPECT_EQ(result, testing::documented::kTooManyFiles);
}

TEST(FontFileOpeningTest, MissingFileIsCreatedEmptyAndDrawsNothing) {
  const std::string directory = testing::MakeTempDirectory("font-open-missing");
  const std::string path = directory + "/velmo.qbf";
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  velmo3::OpenFontFile(path, 1);
  // Records past the end read as 0, so both index entries of a glyph are equal and it has no
  // columns. The text is passed over without a bad record number.
  velmo3::DrawFontText("Press Q to end", 25, 3, 15, 1);
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0U);
  // The mask can be read only by setting it, so it is cleared for a moment and put back. With a
  // mask of 022 the new file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(machine.display().PixelAt(x, y), 0) << x << "," << y;
  }
}

TEST(FontFileOpeningTest, OpenAndDrawNeverChangeTheFile) {
  const std::string path = testing::MakeTempDirectory("font-open-unchanged") + "/velmo.qbf";
  const std::vector<int> records = TestFont{.glyphs = {{'A', {0xFFFF, 1}}}}.Records();
  testing::WriteRecords(path, records);
  const std::string before = testing::ReadFile(path);
  const auto modified = fs::last_write_time(path);
  {
    // The machine goes out of scope before the file is compared, so a write made while it is torn
    // down would show too.
    testing::HeadlessMachine machine;
    testing::EnterGraphicsMode(12);
    velmo3::OpenFontFile(path, 1);
    velmo3::DrawFontText("AAA", 0, 0, 15, 1);
  }
  EXPECT_EQ(testing::ReadFile(path), before);
  EXPECT_EQ(fs::last_write_time(path), modified);
}

TEST(FontFileOpeningTest, FileNumbersAndRecordNumbers) {
  const std::string path = FontWithMode(testing::MakeTempDirectory("font-open-numbers"), fs::perms::owner_all);
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  // Nothing is open as file 1 yet, so drawing must fail rather than paint nothing.
  EXPECT_THROW(velmo3::DrawFontText("A", 0, 0, 15, 1), ProgramError);
  velmo3::OpenFontFile(path, 1);
  // Turns the outcome into text, so that a call that wrongly succeeds shows up as "no error" in
  // the comparison.
  const auto messageOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const ProgramError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(messageOf([] { velmo3::DrawFontText("A", 0, 0, 15, 2); }), testing::documented::kBadFileNameOrNumber);
  EXPECT_EQ(messageOf([&] { velmo3::OpenFontFile(path, 0); }), testing::documented::kBadFileNameOrNumber);
  EXPECT_EQ(messageOf([] { velmo3::ReadFontRecord(1, 0); }), testing::documented::kBadRecordNumber);
  EXPECT_EQ(messageOf([] { velmo3::ReadFontRecord(1, -32768); }), testing::documented::kBadRecordNumber);
  // The failed calls before this must leave file 1 open and readable.
  EXPECT_EQ(velmo3::ReadFontRecord(1, 1), 7);
  EXPECT_EQ(velmo3::ReadFontRecord(1, 32767), 0);  // far past the end
}

// The descriptors of this process open on `path`, with their access modes.
std::vector<int> AccessModesOn(const std::string& path) {
  std::vector<int> modes;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The links hold resolved paths, so callers pass a canonical one. A link that cannot be read
    // gives an empty path and is skipped.
    if (fs::read_symlink(entry.path(), error) != fs::path(path)) continue;
    // The flags also carry other status bits; the mask leaves just the access mode.
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
    if (flags >= 0) modes.push_back(flags & O_ACCMODE);
  }
  return modes;
}

TEST(FontFileOpeningTest, AWritableFileIsHeldForReadingOnlyAndClosedByNumber) {
  const std::string path = FontWithMode(testing::MakeTempDirectory("font-open-read-only"), fs::perms::owner_all);
  testing::HeadlessMachine machine;
  velmo3::OpenFontFile(path, 1);
  // Exactly one entry is expected, so a second descriptor left over from an attempt with more
  // access would fail here as well.
  EXPECT_EQ(AccessModesOn(fs::canonical(path).string()), std::vector<int>{O_RDONLY});
  EXPECT_EQ(ReadRecord(1, 1), 7);
  CloseFile(1);
  EXPECT_TRUE(AccessModesOn(fs::canonical(path).string()).empty());
  EXPECT_THROW(ReadRecord(1, 1), ProgramError);
  CloseFile(1);  // a number with no file is no error
}

// Leaves the file open on purpose, so closing it falls to the end of the run. The relative name
// places it in the current directory.
void OpenTheFontAndEnd() {
  SetScreenMode(12);
  velmo3::OpenFontFile("velmo.qbf", 1);
}

TEST(FontFileOpeningTest, TheProgramsEndClosesIt) {
  const std::string directory = testing::MakeTempDirectory("font-open-end");
  const fs::path previous = fs::current_path();
  // The current directory belongs to the whole process, so it is restored before the checks.
  fs::current_path(directory);
  testing::HeadlessMachine machine;
  const int status = RunOnMachine(machine.machine(), OpenTheFontAndEnd);
  fs::current_path(previous);
  EXPECT_EQ(status, 0);
  // The machine still exists here, so it is the program's end that closed the file, not the
  // machine's destruction.
  EXPECT_FALSE(machine.machine().files.IsOpen(1));
  EXPECT_TRUE(fs::exists(directory + "/velmo.qbf"));
}

}  // namespace
}  // namespace velmo

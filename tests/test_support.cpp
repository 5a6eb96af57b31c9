// Implementation of the shared test helpers.
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "hosts/headless_host.h"
#include "screen.h"

namespace velmo::testing {

// Sets up headless machines, runs built programs in a child process and reads back the files they
// leave. A machine gets its keys through WithKeys, which overrides the host and keys in the
// settings it is given. Folders from MakeTempDirectory go into one process-wide list, whose
// destructor removes them at exit. RunHeadless collects a program's standard error through
// ReadFile, and the snapshot readers turn files into rows of text or colour indices.
Settings HeadlessMachine::WithKeys(Settings settings, const std::vector<ScriptedKey>& keys) {
  settings.host = HostKind::kHeadless;
  settings.keys = keys;
  return settings;
}

// binding_ is built from machine_, so the member order in the class matters: the machine is made
// first and destroyed last.
HeadlessMachine::HeadlessMachine(const std::vector<ScriptedKey>& keys, const Settings& settings)
    : machine_("test", std::make_unique<HeadlessHost>(keys), WithKeys(settings, keys)), binding_(machine_) {}

void EnterGraphicsMode(int mode) { SetScreenMode(static_cast<Int16>(mode)); }

namespace {

// The folders the tests of this process made, removed when it exits (set VELMO_KEEP_TEST_FILES
// to keep them for a look after a failure). Children end by exec or _Exit and remove nothing.
class TemporaryDirectories {
 public:
  ~TemporaryDirectories() {
    // The process check keeps a forked child that exits normally from deleting its parent's
    // folders.
    if (std::getenv("VELMO_KEEP_TEST_FILES") != nullptr || ::getpid() != owner_) return;
    std::error_code ignored;
    // The error code form does not throw on a file system error, so one stubborn folder does not
    // stop the rest.
    for (const std::filesystem::path& path : paths_) std::filesystem::remove_all(path, ignored);
  }
  void Add(const std::filesystem::path& path) { paths_.push_back(path); }

 private:
  pid_t owner_ = ::getpid();
  std::vector<std::filesystem::path> paths_;
};

TemporaryDirectories& MadeDirectories() {
  static TemporaryDirectories directories;
  return directories;
}

}  // namespace

std::string MakeTempDirectory(const std::string& name) {
  const char* base = std::getenv("TEST_TMPDIR");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  // The process id keeps parallel test processes apart. Within one process a repeated name gives
  // the same path, and the second call empties it.
  const std::filesystem::path path = root / ("velmo-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  MadeDirectories().Add(path);
  return path.string();
}

ProgramRun RunHeadless(const std::string& program, const std::map<std::string, std::string>& environment,
                       const std::string& workDirectory) {
  const std::string errorPath = workDirectory + "/.stderr";
  const std::string binary = std::string(VELMO_BIN_DIR) + "/" + program;
  std::fflush(nullptr);  // or the child would write out a copy of the parent's buffered output
  const pid_t child = ::fork();
  if (child == 0) {
    // errorPath is opened after this change of folder, so workDirectory has to be absolute.
    if (::chdir(workDirectory.c_str()) != 0) std::_Exit(126);
    std::FILE* errors = std::freopen(errorPath.c_str(), "w", stderr);
    std::FILE* input = std::freopen("/dev/null", "r", stdin);
    std::FILE* output = std::freopen("/dev/null", "w", stdout);
    if (errors == nullptr || input == nullptr || output == nullptr) std::_Exit(126);
    ::setenv("VELMO_HOST", "headless", 1);
    // Set after VELMO_HOST and with overwriting, so an entry of that name wins over headless.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _Exit skips the static destructors and stream buffers copied
    // from the parent.
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramRun run;
  // A death by SIGSEGV (11) gives 139. The child code above uses 126 for a folder or stream it
  // could not open, 127 for a failed exec.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.standardError = ReadFile(errorPath);
  std::remove(errorPath.c_str());
  return run;
}

// Returns 0 when nothing came in time, -1 for a bad descriptor, end of input or read error,
// otherwise the bytes appended, at most 8192 a call.
long ReadTerminalOutput(int masterFd, int timeoutMs, std::string& output) {
  if (masterFd < 0) return -1;
  struct pollfd master {masterFd, POLLIN, 0};
  if (::poll(&master, 1, timeoutMs) <= 0) return 0;
  char buffer[8192];
  const ssize_t got = ::read(masterFd, buffer, sizeof buffer);
  if (got <= 0) return -1;
  output.append(buffer, static_cast<std::size_t>(got));
  return got;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened adds nothing, so the caller gets an empty string and no error.
  text << file.rdbuf();
  return text.str();
}

TextSnapshotRows ReadTextSnapshot(const std::string& path) { return ReadTextSnapshotRows(ReadFile(path)); }

TextSnapshotRows ReadTextSnapshotRows(const std::string& contents) {
  std::istringstream text(contents);
  TextSnapshotRows rows;
  std::string line;
  bool attributes = false;
  while (std::getline(text, line)) {
    // Only the first empty line separates: "AB", "", "17" gives one row of each kind, and later
    // empty lines count as attribute rows.
    if (line.empty() && !attributes) {
      attributes = true;
      continue;
    }
    (attributes ? rows.attributes : rows.characters).push_back(line);
  }
  return rows;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the raw palette indices; libpng reports errors by longjmp, so nothing here unwinds.
bool DecodeIndexedPng(std::FILE* file, IndexedImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The null test comes first, so the jump buffer is touched only once both structures exist.
  // Later libpng errors land here and free them.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // The buffer has one byte per pixel, which fits a row only in this format.
  if (indexed) {
    for (int y = 0; y < image.height; ++y) {
      png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width), nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return indexed;
}

}  // namespace

IndexedImage ReadIndexedPng(const std::string& path) {
  IndexedImage image;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file || !DecodeIndexedPng(file.get(), image)) {
    // This failure does not stop the test, so the caller still receives an image, possibly empty.
    ADD_FAILURE() << path << " is not a readable 8-bit indexed PNG";
  }
  return image;
}

}  // namespace velmo::testing

// Implementation of the shared test helpers.
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "hosts/headless/host.h"
#include "reference_values.h"
#include "screen.h"

namespace velmo::testing {

Settings HeadlessMachine::WithKeys(Settings settings, const std::vector<ScriptedKey>& keys) {
  // Overrides whatever host the caller's settings name. The constructor gives the same keys to the
  // settings and to the host object, so the two agree.
  settings.host = HostKind::kHeadless;
  settings.keys = keys;
  return settings;
}

HeadlessMachine::HeadlessMachine(const std::vector<ScriptedKey>& keys, const Settings& settings)
    : machine_("test", std::make_unique<HeadlessHost>(), WithKeys(settings, keys)), binding_(machine_) {}

void EnterGraphicsMode(int mode) { SetScreenMode(static_cast<Int16>(mode)); }

namespace {

// The folders the tests of this process made, removed when it exits (set VELMO_KEEP_TEST_FILES
// to keep them for a look after a failure). Children end by exec or _Exit and remove nothing.
class TemporaryDirectories {
 public:
  ~TemporaryDirectories() {
    // A forked child inherits this object, so the process id check keeps it from deleting folders
    // the parent still uses, should it ever exit normally.
    if (std::getenv("VELMO_KEEP_TEST_FILES") != nullptr || ::getpid() != owner_) return;
    std::error_code ignored;
    for (const std::filesystem::path& path : paths_) std::filesystem::remove_all(path, ignored);
  }
  void Add(const std::filesystem::path& path) { paths_.push_back(path); }

 private:
  pid_t owner_ = ::getpid();
  std::vector<std::filesystem::path> paths_;
};

TemporaryDirectories& MadeDirectories() {
  // Built at the first Add, in the process that makes the folder, so owner_ is that process;
  // destroyed at its normal exit.
  static TemporaryDirectories directories;
  return directories;
}

}  // namespace

// The folder of this process's test folders. A test may put files beside its folder (a
// program's standard error, a configuration): they are inside this one too, and go with it.
const std::filesystem::path& ProcessTempRoot() {
  static const std::filesystem::path root = [] {
    const char* base = std::getenv("TEST_TMPDIR");
    const std::filesystem::path parent = base != nullptr ? base : std::filesystem::temp_directory_path();
    const std::filesystem::path made = parent / ("velmo-tests-" + std::to_string(::getpid()));
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    MadeDirectories().Add(made);
    return made;
  }();
  return root;
}

std::string ProcessTempPath(const std::string& name) { return (ProcessTempRoot() / name).string(); }

std::string MakeTempDirectory(const std::string& name) {
  const std::filesystem::path path = ProcessTempRoot() / ("velmo-" + name);
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

CapturedRun RunCaptured(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                        const std::string& directory) {
  // The directory should be an absolute path: the child opens these files after its chdir, while
  // the parent reads them from its own working folder.
  const std::string outputPath = directory + "/.stdout", errorPath = directory + "/.stderr";
  std::vector<std::string> words = command;
  words.front() = std::string(VELMO_BIN_DIR) + "/" + words.front();
  // The pointers refer to the strings in words, which must stay unchanged until the exec. The
  // command needs at least one word, the program's name.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);  // or the child would write out a copy of the parent's buffered output
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0 || std::freopen("/dev/null", "r", stdin) == nullptr ||
        std::freopen(outputPath.c_str(), "w", stdout) == nullptr || std::freopen(errorPath.c_str(), "w", stderr) == nullptr) {
      // _Exit skips the exit handlers and static destructors copied from the parent. 126 means the
      // folder or streams could not be set up, 127 that the program could not be started.
      std::_Exit(126);
    }
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  CapturedRun run;
  // Death by a signal is folded into the same number as a shell does it: SIGSEGV, 11, becomes 139.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = ReadFile(outputPath);
  run.errors = ReadFile(errorPath);
  std::remove(outputPath.c_str());
  std::remove(errorPath.c_str());
  return run;
}

ProgramRun RunHeadless(const std::string& program, const std::map<std::string, std::string>& environment,
                       const std::string& workDirectory) {
  std::map<std::string, std::string> settings = environment;
  // emplace leaves an existing entry alone, which is why the copied environment has to be filled
  // in first.
  settings.emplace("VELMO_HOST", "headless");  // unless the test chose a host itself
  const CapturedRun run = RunCaptured({program}, settings, workDirectory);
  return {run.status, run.errors};
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
  // one. Binary mode keeps the bytes as they are.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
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
    // Only the first empty line separates characters from attributes; later ones are kept as
    // attribute rows. A blank character row must therefore hold spaces, or it would end its
    // section early.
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

// Everything the file holds: its header, palette, text chunks and the raw colour indices.
// libpng reports errors by longjmp, so nothing here unwinds.
bool DecodePng(std::FILE* file, PngRead& read) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error in a later call jumps back here with a nonzero value, so this one branch cleans
  // up after both failed allocation and a damaged file. Neither png nor info is changed after
  // setjmp, so both still hold their values then. What was already stored in read stays there.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  read.colourType = png_get_color_type(png, info);
  read.bitDepth = png_get_bit_depth(png, info);
  read.image.width = static_cast<int>(png_get_image_width(png, info));
  read.image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) read.palette.push_back(Rgb{colours[i].red, colours[i].green, colours[i].blue});
  }
  const bool indexed = read.colourType == PNG_COLOR_TYPE_PALETTE && read.bitDepth == 8;
  read.image.pixels.resize(static_cast<std::size_t>(read.image.width) * static_cast<std::size_t>(read.image.height));
  // Each row has room for one byte per pixel. Other formats can need more, as 8-bit RGB does with
  // three, so their rows are not read: the pixels stay 0 and the caller judges by colourType and
  // bitDepth.
  if (indexed) {
    for (int y = 0; y < read.image.height; ++y) {
      png_read_row(png, read.image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(read.image.width),
                   nullptr);
    }
    png_read_end(png, info);  // the text chunks after the pixels too
  }
  png_textp texts = nullptr;
  const int textCount = png_get_text(png, info, &texts, nullptr);
  // The keys and texts belong to libpng's structs, so they are copied before the destroy below
  // frees them.
  for (int i = 0; i < textCount; ++i) read.texts.emplace_back(texts[i].key, texts[i].text != nullptr ? texts[i].text : "");
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngRead ReadPng(const std::string& path) {
  PngRead read;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  // A file that did not open is never decoded. The failure recorded below does not stop the test,
  // so callers have to look at ok before using the rest.
  read.ok = file && DecodePng(file.get(), read);
  if (!read.ok) ADD_FAILURE() << path << " is no readable PNG";
  return read;
}

IndexedImage ReadIndexedPng(const std::string& path) {
  PngRead read = ReadPng(path);
  // An unreadable file gives an empty image. The checks below only record failures, so an image
  // that breaks them is still returned.
  if (!read.ok) return {};
  // A snapshot is the visible page: 640 wide, the mode's 350 or 480 rows or the text mode's 400;
  // a screenshot the monitor's picture, whose text mode is 720x400 in 9-dot cells. One byte per
  // pixel indexing the adapter's 16 colours, and no text.
  EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_PALETTE) << path;
  EXPECT_EQ(read.bitDepth, 8) << path;
  const int width = read.image.width, height = read.image.height;
  const bool pageSize = width == 640 && (height == 350 || height == 400 || height == 480);
  EXPECT_TRUE(pageSize || (width == 720 && height == 400)) << path << ": " << width << "x" << height;
  // The whole palette is compared, its length included, so extra entries after the 16 colours fail
  // as well.
  EXPECT_EQ(read.palette, std::vector<Rgb>(kVgaDefaultPalette.begin(), kVgaDefaultPalette.end())) << path;
  EXPECT_TRUE(read.texts.empty()) << path << ": " << read.texts.size() << " text chunks";
  for (const std::uint8_t pixel : read.image.pixels) {
    if (pixel > 15) {
      ADD_FAILURE() << path << ": colour index " << int{pixel} << " past the palette";
      // One report is enough: a wholly wrong 640x480 picture would otherwise add 307200 failures.
      break;
    }
  }
  // The image is a member of a local, which return would copy without the move.
  return std::move(read.image);
}

}  // namespace velmo::testing

// What the programs do to the files around them: velmo3 never writes its font (bytes and
// modification time unchanged after every ending), no file appears but the missing font's empty
// one and the snapshots asked for, and a snapshot that cannot be written leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;
using testing::RunChild;

constexpr const char* kFont = "velmo.qbf";
constexpr std::size_t kSeedHeaderBytes = 6;  // the font fuzzer's input: header, text, font

// A font of the fuzzer's seed corpus, the file bytes alone (empty: no font file at all).
struct SeedFont {
  std::string name;
  std::string bytes;
};

void PrintTo(const SeedFont& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<SeedFont> CorpusFonts() {
  std::vector<SeedFont> fonts;
  for (const auto& entry : fs::directory_iterator(std::string(VELMO_SOURCE_DIR) + "/fuzz/corpus/font")) {
    const std::string seed = testing::ReadFile(entry.path().string());
    if (seed.size() < kSeedHeaderBytes) continue;
    const std::size_t text = std::min<std::size_t>(static_cast<unsigned char>(seed[0]), seed.size() - kSeedHeaderBytes);
    fonts.push_back({entry.path().filename().string(), seed.substr(kSeedHeaderBytes + text)});
  }
  std::sort(fonts.begin(), fonts.end(), [](const SeedFont& a, const SeedFont& b) { return a.name < b.name; });
  return fonts;
}

struct FileStamp {
  std::string bytes;
  struct timespec modified {};
  bool operator==(const FileStamp& other) const {
    return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

FileStamp StampOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return {testing::ReadFile(path), status.st_mtim};
}

// Writes the font with a modification time long past, so that any write shows even within the
// file system's clock granularity.
void PlaceFont(const std::string& folder, const std::string& bytes) {
  const std::string path = folder + "/" + kFont;
  std::ofstream(path, std::ios::binary) << bytes;
  const struct timespec past[2] = {{978'307'200, 0}, {978'307'200, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), past, 0);
}

// How velmo3 ends with some of the seed fonts ("Press Q to end" goes through their index).
struct KnownEnding {
  int status;
  const char* message;
};
const std::map<std::string, KnownEnding>& KnownEndings() {
  static const std::map<std::string, KnownEnding> endings{
      {"wellformed", {0, ""}},
      {"missing_file", {0, ""}},
      {"whole_record_range", {0, ""}},
      {"index_entry_zero", {1, "Bad record number"}},
      {"column_words_max", {1, "Bad record number"}},
      {"range_wraps_past_32767", {1, "Bad record number"}},
  };
  return endings;
}

class CorpusFont : public ::testing::TestWithParam<SeedFont> {};

TEST_P(CorpusFont, Velmo3LeavesTheFontAsItWasAndMakesNoOtherFile) {
  const SeedFont& font = GetParam();
  const std::string folder = testing::MakeTempDirectory("files-" + font.name);
  const bool missing = font.bytes.empty();
  if (!missing) PlaceFont(folder, font.bytes);
  const FileStamp before = StampOf(folder + "/" + kFont);
  const ChildRun run = RunChild({"velmo3", folder, {{"VELMO_KEYS", "3:q"}}});
  if (const auto known = KnownEndings().find(font.name); known != KnownEndings().end()) {
    EXPECT_TRUE(run.Exited(known->second.status)) << run.Describe();
    EXPECT_NE(run.standardError.find(known->second.message), std::string::npos) << run.Describe();
  } else {
    EXPECT_TRUE(run.Exited(0) || run.Exited(1)) << run.Describe();
  }
  EXPECT_EQ(FolderListing(folder), std::set<std::string>{kFont});
  if (missing) {
    EXPECT_EQ(fs::file_size(folder + "/" + kFont), 0U);
  } else {
    EXPECT_TRUE(StampOf(folder + "/" + kFont) == before) << "the font file was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorpusFont, ::testing::ValuesIn(CorpusFonts()), testing::CaseName());

struct SignalCase {
  const char* name;
  int signalNumber;
};

void PrintTo(const SignalCase& testCase, std::ostream* out) { *out << testCase.name; }

class EndedBySignal : public ::testing::TestWithParam<SignalCase> {};

// velmo3 headless with no q to come runs until something stops it.
TEST_P(EndedBySignal, Velmo3LeavesTheFontAsItWas) {
  const std::string folder = testing::MakeTempDirectory(std::string("files-signal-") + GetParam().name);
  const std::vector<SeedFont> fonts = CorpusFonts();
  const auto wellFormed = std::find_if(fonts.begin(), fonts.end(), [](const SeedFont& font) { return font.name == "wellformed"; });
  ASSERT_NE(wellFormed, fonts.end());
  PlaceFont(folder, wellFormed->bytes);
  const FileStamp before = StampOf(folder + "/" + kFont);
  ChildOptions options{"velmo3", folder, {{"VELMO_KEYS", "1:x"}}};  // a key, but never q
  options.signalAfterMs = 300;
  options.signalNumber = GetParam().signalNumber;
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == GetParam().signalNumber) << run.Describe();
  EXPECT_TRUE(StampOf(folder + "/" + kFont) == before);
  EXPECT_EQ(FolderListing(folder), std::set<std::string>{kFont});
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedBySignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Kill", SIGKILL}),
                         testing::CaseName());

TEST(SnapshotFilesTest, OnlyTheSnapshotsAskedForAppear) {
  const std::string folder = testing::MakeTempDirectory("files-snapshots");
  const ChildRun run = RunChild({"velmo3", folder, {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "2:a.png,3:b.txt,end:c.png"}}});
  ASSERT_TRUE(run.Exited(0)) << run.Describe();
  EXPECT_EQ(FolderListing(folder), (std::set<std::string>{kFont, "a.png", "b.txt", "c.png"}));
}

struct SnapshotFailure {
  const char* name;
  const char* plan;
  const char* shownPath;
  std::optional<rlim_t> fileSizeLimit;
  bool directoryInTheWay;  // a folder already has the snapshot's name
};

void PrintTo(const SnapshotFailure& testCase, std::ostream* out) { *out << testCase.name; }

class FailedSnapshot : public ::testing::TestWithParam<SnapshotFailure> {};

// A file size limit makes the write itself fail part-way (EFBIG), as a full disk would: a limit
// below the file's size (velmo1's PNG is about 840 bytes, its text snapshot about 4,000).
TEST_P(FailedSnapshot, EndsWithStatusTwoAndLeavesNoFile) {
  const SnapshotFailure& failure = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("files-failed-") + failure.name);
  if (failure.directoryInTheWay) fs::create_directory(folder + "/shot.png");
  const std::set<std::string> before = FolderListing(folder);
  ChildOptions options{"velmo1", folder, {{"VELMO_KEYS", "5:q"}, {"VELMO_SNAP", failure.plan}}};
  options.fileSizeLimit = failure.fileSizeLimit;
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(run.Exited(2)) << run.Describe();
  EXPECT_EQ(run.standardError.rfind("velmo1: VELMO_SNAP: ", 0), 0U) << run.Describe();
  EXPECT_NE(run.standardError.find(failure.shownPath), std::string::npos) << run.Describe();
  EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.Describe();
  EXPECT_EQ(FolderListing(folder), before);
  if (failure.directoryInTheWay) {
    EXPECT_TRUE(fs::is_empty(folder + "/shot.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSnapshot,
    ::testing::Values(SnapshotFailure{"PngTooLarge", "2:shot.png", "shot.png", 512, false},
                      SnapshotFailure{"TextTooLarge", "2:shot.txt", "shot.txt", 1024, false},
                      SnapshotFailure{"AtTheEnd", "end:shot.txt", "shot.txt", 1024, false},
                      SnapshotFailure{"NoSuchFolder", "2:missing/shot.png", "missing/shot.png", std::nullopt, false},
                      SnapshotFailure{"FolderInTheWay", "2:shot.png", "shot.png", std::nullopt, true}),
    testing::CaseName());

}  // namespace
}  // namespace velmo

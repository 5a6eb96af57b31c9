// The commands' own command lines: --help and --version on standard output with status 0, any
// other argument to a program refused in one line naming --help with status 2, before anything
// runs. The version is the project's (the top CMakeLists.txt), and the manual pages say it too.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmo {
namespace {

const std::vector<std::string> kPrograms{"velmo1", "velmo2", "velmo3"};
const std::vector<std::string> kCommands{"velmo1", "velmo2", "velmo3", "velmo-font"};

std::string SourceFile(const std::string& path) { return testing::ReadFile(std::string(VELMO_SOURCE_DIR) + "/" + path); }

// The project's version as the top CMakeLists.txt declares it.
std::string ProjectVersion() {
  std::smatch match;
  const std::string top = SourceFile("CMakeLists.txt");
  if (!std::regex_search(top, match, std::regex(R"(project\([a-z_]+ VERSION ([0-9.]+))"))) return "(no version)";
  return match[1];
}

std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

// build/bin/<command> with its standard output on /dev/full: the status, and whether it said
// something on standard error (kept in `folder`).
struct FullRun {
  int status = -1;
  std::string errors;
};

// `outputFd` -1: /dev/full.
FullRun RunWithFailingOutput(const std::string& command, const char* option, const std::string& folder, int outputFd) {
  const std::string binary = std::string(VELMO_BIN_DIR) + "/" + command, errorPath = folder + "/.stderr";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (outputFd >= 0 ? ::dup2(outputFd, STDOUT_FILENO) < 0 : std::freopen("/dev/full", "w", stdout) == nullptr) {
      std::_Exit(126);
    }
    if (std::freopen(errorPath.c_str(), "w", stderr) == nullptr) std::_Exit(126);
    ::execl(binary.c_str(), binary.c_str(), option, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), testing::ReadFile(errorPath)};
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

testing::CapturedRun RunCommandLine(const std::vector<std::string>& command) {
  return testing::RunCaptured(command, {{"VELMO_HOST", "headless"}, {"VELMO_KEYS", "1:q"}},
                              testing::MakeTempDirectory("command-line"));
}

TEST(CommandLineTest, HelpGoesToStandardOutputWithStatusZero) {
  for (const std::string& command : kCommands) {
    const testing::CapturedRun run = RunCommandLine({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.errors, "") << command;
    EXPECT_EQ(FirstLine(run.output).rfind("Usage: " + command + " ", 0), 0U) << command << ": " << run.output;
    EXPECT_NE(run.output.find("--version"), std::string::npos) << command;
  }
}

TEST(CommandLineTest, VersionIsTheProjectsOnOneLine) {
  for (const std::string& command : kCommands) {
    const testing::CapturedRun run = RunCommandLine({command, "--version"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.output, command + " " + ProjectVersion() + "\n");
    EXPECT_EQ(run.errors, "") << command;
  }
}

// A program's help names every host setting the README's table lists.
TEST(CommandLineTest, ProgramHelpNamesEverySettingTheReadmeLists) {
  const std::string readme = SourceFile("README.md");
  std::set<std::string> settings;
  const std::regex row(R"(\n\| `(VELMO_[A-Z_]+)` \| )");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row); it != std::sregex_iterator(); ++it) {
    settings.insert((*it)[1]);
  }
  ASSERT_FALSE(settings.empty()) << "the README's table of host settings";
  for (const std::string& program : kPrograms) {
    const std::string help = RunCommandLine({program, "--help"}).output;
    for (const std::string& setting : settings) EXPECT_NE(help.find("  " + setting + " "), std::string::npos) << program << ": " << setting;
  }
}

// velmo-font's help explains each option with a value that its manual page lists, on a line
// of its own.
TEST(CommandLineTest, FontToolHelpExplainsEveryOptionOfItsManualPage) {
  const std::string page = SourceFile("docs/velmo-font.1");
  const std::string help = RunCommandLine({"velmo-font", "--help"}).output;
  const std::regex option(R"(\n\.BI \\-\\-([a-z]+))");
  int options = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), option); it != std::sregex_iterator(); ++it, ++options) {
    const std::regex explained("\n  --" + (*it)[1].str() + " [A-Z]+ +[a-z]");
    EXPECT_TRUE(std::regex_search(help, explained)) << "--" << (*it)[1] << " in:\n" << help;
  }
  EXPECT_GE(options, 3) << "--from, --space and --gap in docs/velmo-font.1";
}

// Refused before anything runs: the script's key and the snapshot it asks for never come.
TEST(CommandLineTest, AnyOtherArgumentIsRefusedInOneLineNamingHelp) {
  const std::vector<std::vector<std::string>> arguments{
      {"-h"}, {"--HELP"}, {"--help", "extra"}, {"--version", "--help"}, {"--"}, {""}, {"file.txt"}, {"-\n-"}};
  for (const std::string& program : kPrograms) {
    for (const std::vector<std::string>& rest : arguments) {
      std::vector<std::string> command{program};
      command.insert(command.end(), rest.begin(), rest.end());
      const std::string folder = testing::MakeTempDirectory("refused");
      const testing::CapturedRun run =
          testing::RunCaptured(command, {{"VELMO_HOST", "headless"}, {"VELMO_KEYS", "1:q"}, {"VELMO_SNAP", "end:shot.txt"}}, folder);
      const std::string shown = program + " " + Printable(rest[0]);
      EXPECT_EQ(run.status, 2) << shown;
      EXPECT_EQ(run.output, "") << shown;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << shown << ": " << run.errors;
      EXPECT_EQ(run.errors.rfind(program + ": ", 0), 0U) << shown << ": " << run.errors;
      EXPECT_NE(run.errors.find(program + " --help"), std::string::npos) << shown << ": " << run.errors;
      EXPECT_FALSE(std::filesystem::exists(folder + "/shot.txt")) << shown << " ran";
    }
  }
}

// velmo-font takes --version alone; with more it is a command line it cannot use.
TEST(CommandLineTest, FontToolVersionWithMoreIsAUsageError) {
  const testing::CapturedRun run = RunCommandLine({"velmo-font", "--version", "make"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(FirstLine(run.errors), "velmo-font: unknown command '--version'");
}

// Output that cannot be written is the command's failure, said on standard error.
TEST(CommandLineTest, HelpToAFullDeviceFails) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::string& command : kCommands) {
    for (const char* option : {"--help", "--version"}) {
      const FullRun run = RunWithFailingOutput(command, option, testing::MakeTempDirectory("full"), -1);
      EXPECT_NE(run.status, 0) << command << " " << option;
      EXPECT_NE(run.errors, "") << command << " " << option;
    }
  }
}

// A terminal whose other side closed: standard output is line-buffered there, so the help's
// lines fail as they are written, before the last flush.
TEST(CommandLineTest, HelpToAClosedTerminalFails) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ::close(master);
  for (const std::string& command : kPrograms) {
    const FullRun run = RunWithFailingOutput(command, "--help", testing::MakeTempDirectory("closed"), terminal);
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_NE(run.errors.find(command + ": standard output: "), std::string::npos) << command << ": " << run.errors;
  }
  ::close(terminal);
}

// The manual pages name the same version in their title lines.
TEST(CommandLineTest, ManualPagesNameTheProjectsVersion) {
  const std::string expected = "\"velmo " + ProjectVersion() + "\"";
  int pages = 0;
  // Build folders, installed packages and git's own files are skipped by their names inside the
  // source tree: the tree itself may well lie in a folder called build-something.
  for (auto entry = std::filesystem::recursive_directory_iterator(VELMO_SOURCE_DIR);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    const std::string extension = entry->path().extension().string();
    if (entry->is_directory() && (name.rfind("build", 0) == 0 || name == "node_modules" || name == ".git")) {
      entry.disable_recursion_pending();
      continue;
    }
    if (extension != ".1" && extension != ".6" && extension != ".7") continue;
    ++pages;
    std::istringstream page(testing::ReadFile(entry->path().string()));
    std::string line;
    while (std::getline(page, line) && line.rfind(".TH ", 0) != 0) {
    }
    EXPECT_NE(line.find(expected), std::string::npos) << name << ": " << line;
  }
  EXPECT_GT(pages, 0) << "no manual pages found";
}

}  // namespace
}  // namespace velmo

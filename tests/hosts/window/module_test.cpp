// The window host is a module the programs load only when the window is chosen: a run in the
// terminal or headless maps none of SDL's or the display server's libraries; without the module,
// or with one that cannot be loaded, VELMO_HOST=window ends in one line with status 2 and auto
// goes on to the terminal.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "hosts/window_loader.h"
#include "hosts/window_module.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::ChildOptions;
using testing::live::ChildProcess;

// The shared objects a running process has mapped, by file name.
std::set<std::string> MappedLibraries(pid_t pid) {
  std::set<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(line.rfind('/') + 1);
    if (name.find(".so") != std::string::npos) libraries.insert(name);
  }
  return libraries;
}

struct RunCase {
  std::string name;
  std::map<std::string, std::string> environment;
  bool onTerminal;
};

class WithoutTheWindowTest : public ::testing::TestWithParam<RunCase> {};

// The C library, the loader, libstdc++, libm, libgcc, libpng, zlib, giflib and tinfo: 9, and the
// sanitizers' two in their build.
TEST_P(WithoutTheWindowTest, ARunMapsAtMostTwelveLibrariesAndNoneOfTheWindows) {
  const std::string folder = testing::MakeTempDirectory("module-" + GetParam().name);
  std::map<std::string, std::string> environment = GetParam().environment;
  environment.emplace("TERM", "xterm-256color");
  ChildProcess program(testing::live::Binary("velmo1"), ChildOptions{folder, environment, GetParam().onTerminal});
  if (GetParam().onTerminal) {
    ASSERT_TRUE(program.ReadUntil("\x1b[?1049h", testing::kPatience)) << "the terminal was not taken over";
  } else {
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(program.Running()) << program.StandardError();
  }
  const std::set<std::string> libraries = MappedLibraries(program.Pid());
  std::string listed;
  for (const std::string& library : libraries) listed += " " + library;
  EXPECT_LE(libraries.size(), 12U) << listed;
  for (const char* window : {"SDL2", "X11", "xcb", "wayland", "velmo-window"}) {
    EXPECT_TRUE(std::none_of(libraries.begin(), libraries.end(),
                             [window](const std::string& library) { return library.find(window) != std::string::npos; }))
        << window << " in" << listed;
  }
  EXPECT_GE(libraries.size(), 3U) << "no libraries seen at all:" << listed;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, WithoutTheWindowTest,
    ::testing::Values(RunCase{"Terminal", {{"VELMO_HOST", "terminal"}}, true},
                      RunCase{"AutoWithoutADisplayServer", {}, true},
                      // Paced, with its ending key far ahead, so that it is still running.
                      RunCase{"Headless", {{"VELMO_HOST", "headless"}, {"VELMO_SPEED", "1"}, {"VELMO_KEYS", "400:x"}}, false}),
    testing::CaseName());

// velmo1 copied into a folder of its own, with or without a module beside it.
class MissingModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string installed = WindowModulePaths().back();
    struct stat status {};
    if (::stat(installed.c_str(), &status) == 0) GTEST_SKIP() << "a window module is installed at " << installed;
    folder_ = testing::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ + "/bin");
    std::filesystem::copy_file(testing::live::Binary("velmo1"), folder_ + "/bin/velmo1");
  }
  // A file that is no shared object, where the module belongs.
  void PutBrokenModule() {
    const std::filesystem::path module = std::filesystem::path(WindowModulePaths().front()).lexically_relative(
        std::filesystem::path(testing::live::Binary("velmo1")).parent_path());
    const std::filesystem::path path = std::filesystem::path(folder_ + "/bin") / module;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "not a module\n";
  }
  std::unique_ptr<ChildProcess> Start(std::map<std::string, std::string> environment, bool onTerminal) {
    environment.emplace("TERM", "xterm-256color");
    return std::make_unique<ChildProcess>(folder_ + "/bin/velmo1", ChildOptions{folder_, environment, onTerminal});
  }
  std::string folder_;
};

TEST_F(MissingModuleTest, TheWindowSaysInOneLineThatItIsNotInstalled) {
  auto program = Start({{"VELMO_HOST", "window"}, {"DISPLAY", ":0"}}, false);
  EXPECT_EQ(program->WaitFor(testing::kPatience), 2);
  const std::string errors = program->StandardError();
  EXPECT_EQ(errors.rfind("velmo1: VELMO_HOST: the window host is not installed (no '" + folder_ + "/", 0), 0U) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

TEST_F(MissingModuleTest, TheWindowSaysInOneLineWhyAModuleCannotBeLoaded) {
  PutBrokenModule();
  auto program = Start({{"VELMO_HOST", "window"}, {"DISPLAY", ":0"}}, false);
  EXPECT_EQ(program->WaitFor(testing::kPatience), 2);
  const std::string errors = program->StandardError();
  EXPECT_EQ(errors.rfind("velmo1: VELMO_HOST: the window host cannot be loaded: ", 0), 0U) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

// auto with a display server named but no module, and no terminal: the line says the window host
// is what is missing (not the display server), and that there was no terminal to fall back to.
TEST_F(MissingModuleTest, AutoWithoutATerminalSaysTheWindowHostIsNotInstalled) {
  auto program = Start({{"DISPLAY", ":0"}}, false);
  EXPECT_EQ(program->WaitFor(testing::kPatience), 2);
  const std::string errors = program->StandardError();
  EXPECT_EQ(errors.rfind("velmo1: VELMO_HOST: no display found: the window host is not installed (no '" + folder_ + "/", 0), 0U)
      << errors;
  EXPECT_NE(errors.find(", and no terminal to fall back to; set VELMO_HOST=headless"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

// With a display server that could be reached, auto still takes the terminal.
TEST_F(MissingModuleTest, AutoGoesOnToTheTerminal) {
  if (!testing::live::CommandExists("Xvfb")) GTEST_SKIP() << "no Xvfb";
  testing::live::XvfbServer server;
  for (const bool broken : {false, true}) {
    if (broken) PutBrokenModule();
    auto program = Start({{"DISPLAY", server.Display()}}, true);
    EXPECT_TRUE(program->ReadUntil("\x1b[?1049h", testing::kPatience)) << (broken ? "broken module" : "no module") << ": the terminal";
    program->Type("x");
    EXPECT_EQ(program->WaitFor(testing::kPatience), 0);
    EXPECT_EQ(program->TerminalOutput().find("window host"), std::string::npos) << "nothing said about the window";
  }
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// The boundary is the module's two entry points and the calls handed to it: the module needs no
// symbol of the program (it loads into this test, which exports none) and exports only those
// two, and a program exports none of the services.
std::string DynamicSymbols(const std::string& file, const char* which) {
  const std::string command = std::string("nm -D ") + which + " '" + file + "' 2>&1";
  std::string listing;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, got);
    ::pclose(pipe);
  }
  return listing;
}

TEST(WindowModuleBoundary, IsTheTwoEntryPointsAndNoSymbolOfTheProgram) {
  const std::string module = WindowModulePaths().front();
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << module << ": " << ::dlerror();
  EXPECT_NE(::dlsym(handle, kCreateWindowHostSymbol), nullptr);
  EXPECT_NE(::dlsym(handle, kWindowModuleStampSymbol), nullptr);
  ::dlclose(handle);
  const std::string exported = DynamicSymbols(module, "--defined-only");
  EXPECT_EQ(exported.find("_ZN5velmo"), std::string::npos) << "the module exports the services:\n" << exported;
  EXPECT_EQ(DynamicSymbols(module, "--undefined-only").find("_ZN5velmo"), std::string::npos) << "it needs the program's";
  for (const char* program : {"velmo1", "velmo3"}) {
    const std::string symbols = DynamicSymbols(testing::live::Binary(program), "--defined-only");
    EXPECT_EQ(symbols.find("_ZN5velmo"), std::string::npos) << program << " exports the services";
  }
}

}  // namespace
}  // namespace velmo

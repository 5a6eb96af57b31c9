// The host a program takes when VELMO_HOST is auto (or unset) and no display server can be
// reached: the terminal when standard input and output are one, else a setting error (status
// 2) naming VELMO_HOST; and an explicit window without a display fails the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::ChildOptions;
using testing::live::ChildProcess;

// A display number no X server listens on.
std::string UnusedDisplay() {
  for (int number = 150;; ++number) {
    struct stat socket {};
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    if (::stat(path.c_str(), &socket) != 0) return ":" + std::to_string(number);
  }
}

class HostChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::unique_ptr<ChildProcess> Start(std::map<std::string, std::string> environment, bool onTerminal) {
    environment.emplace("TERM", "xterm-256color");
    return std::make_unique<ChildProcess>(testing::live::Binary("velmo1"), ChildOptions{folder_, environment, onTerminal});
  }
  std::string folder_;
};

TEST_F(HostChoiceTest, WithoutDisplayOrTerminalAutoEndsWithStatusTwoNamingTheSetting) {
  for (const char* host : {"auto", ""}) {
    std::map<std::string, std::string> environment;
    if (*host != '\0') environment["VELMO_HOST"] = host;
    auto program = Start(environment, false);
    EXPECT_EQ(program->WaitFor(testing::kPatience), 2) << "VELMO_HOST='" << host << "'";
    const std::string errors = program->StandardError();
    EXPECT_NE(errors.find("no display found"), std::string::npos) << errors;
    EXPECT_NE(errors.find("VELMO_HOST"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
  }
}

TEST_F(HostChoiceTest, WithoutADisplayServerAutoTakesTheTerminal) {
  for (const std::string& display : {std::string(), UnusedDisplay()}) {
    std::map<std::string, std::string> environment;
    if (!display.empty()) environment["DISPLAY"] = display;
    auto program = Start(environment, true);
    EXPECT_TRUE(program->ReadUntil("\x1b[?1049h", testing::kPatience)) << "DISPLAY='" << display << "': the alternate screen";
    program->Type("x");
    EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << "DISPLAY='" << display << "'";
    EXPECT_NE(program->TerminalOutput().find("\x1b[?1049l"), std::string::npos) << "and given back";
  }
}

// One line, ours: none from the display libraries tried on the way (without XDG_RUNTIME_DIR the
// Wayland library has its own to say).
TEST_F(HostChoiceTest, TheWindowWithoutADisplayServerIsASettingErrorOfOneLine) {
  for (const std::string& display : {UnusedDisplay(), std::string()}) {
    std::map<std::string, std::string> environment{{"VELMO_HOST", "window"}};
    if (!display.empty()) environment["DISPLAY"] = display;
    auto program = Start(environment, false);
    EXPECT_EQ(program->WaitFor(testing::kPatience), 2) << "DISPLAY='" << display << "'";
    const std::string errors = program->StandardError();
    EXPECT_EQ(errors.rfind("velmo1: VELMO_HOST: ", 0), 0U) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
  }
}

TEST_F(HostChoiceTest, ABadTerminalGraphicsSettingEndsWithStatusTwoBeforeTheDisplayIsTouched) {
  auto program = Start({{"VELMO_HOST", "terminal"}, {"VELMO_TERMINAL_GRAPHICS", "pixels"}}, true);
  EXPECT_EQ(program->WaitFor(testing::kPatience), 2);
  EXPECT_EQ(program->TerminalOutput().find("\x1b[?1049h"), std::string::npos) << "the terminal was not taken over";
  EXPECT_NE(program->TerminalOutput().find("VELMO_TERMINAL_GRAPHICS"), std::string::npos) << program->TerminalOutput();
}

}  // namespace
}  // namespace velmo

// Helpers for running the programs for real on an X display: a private Xvfb server, a child
// process with a chosen environment (optionally on a pseudo-terminal), X tools run against the
// server, and screenshots read back as RGB.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/palette.h"
#include "pseudo_terminal.h"
#include "test_support.h"
#include "wait_until.h"

extern char** environ;

// Their own namespace: other helpers' headers share velmo::testing.
namespace velmo::testing::live {

inline bool CommandExists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb server on a display number it picks itself, stopped with the object. It never resets:
// by default a server resets whenever its last client leaves, and a program connecting during
// the reset is refused, so a test that polls with short-lived X tools would race its own server.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "1280x1024x24") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipeFds[0]);
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      const std::string fd = std::to_string(pipeFds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    struct pollfd input {pipeFds[0], POLLIN, 0};
    const int patienceMs = static_cast<int>(kPatience.count());
    while (::poll(&input, 1, patienceMs) > 0) {
      char c = 0;
      if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  [[nodiscard]] bool Running() const { return !display_.empty(); }
  [[nodiscard]] const std::string& Display() const { return display_; }
  // Sends the server `signalNumber` and leaves it be (SIGSTOP: a server that stops answering).
  void Signal(int signalNumber) const {
    if (pid_ > 0) ::kill(pid_, signalNumber);
  }
  // Ends the server with `signalNumber` (a polite SIGTERM, or SIGKILL to vanish at once).
  void Stop(int signalNumber = SIGTERM) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a stopped server takes its end too
    ::kill(pid_, signalNumber);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct ChildOptions {
  std::string directory = ".";
  std::map<std::string, std::string> environment;  // on top of (or instead of) PATH, HOME, TMPDIR and
                                                    // the sanitizer options
  bool onTerminal = false;
};

// A program run with only the environment it is given; its standard error (or, on a terminal,
// all its output) is collected.
class ChildProcess {
 public:
  ChildProcess(const std::string& binary, const ChildOptions& options, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string setting = *entry;
      for (const char* kept : {"PATH", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TMPDIR"}) {
        const bool given = options.environment.count(kept) > 0;
        if (!given && setting.rfind(std::string(kept) + "=", 0) == 0) environment.push_back(setting);
      }
    }
    for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
    errorPath_ = options.directory + "/.child-stderr";
    if (options.onTerminal) terminal_.emplace(30, 100);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) Exec(binary, options, environment, arguments);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status once the program ended within `limit` (128 + signal when a signal ended it).
  std::optional<int> WaitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      ReadTerminal(20);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (!terminal_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    while (terminal_ && ReadTerminal(20) > 0) {
    }
    return status_;
  }
  [[nodiscard]] bool Running() {
    int status = 0;
    if (status_ || ::waitpid(pid_, &status, WNOHANG) != pid_) return !status_;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  // Reads terminal output until it holds `text` or the time runs out.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit) {
    return terminal_ && terminal_->ReadUntil(text, limit);
  }
  void Type(const std::string& bytes) {
    if (terminal_) terminal_->Write(bytes);
  }
  void Signal(int signalNumber) const { ::kill(pid_, signalNumber); }
  [[nodiscard]] std::string StandardError() const { return ReadFile(errorPath_); }
  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] const std::string& TerminalOutput() const {
    static const std::string kNone;
    return terminal_ ? terminal_->Output() : kNone;
  }

 private:
  [[noreturn]] void Exec(const std::string& binary, const ChildOptions& options, const std::vector<std::string>& environment,
                         const std::vector<std::string>& arguments) {
    if (::chdir(options.directory.c_str()) != 0) std::_Exit(126);
    if (terminal_) {
      terminal_->AttachStandardStreams();
    } else {
      const int devNull = ::open("/dev/null", O_RDWR);
      const int errors = ::open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(errors, 2);
    }
    std::vector<char*> envp;
    for (const std::string& setting : environment) envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execve(binary.c_str(), argv.data(), envp.data());
    std::_Exit(127);
  }
  long ReadTerminal(int timeoutMs) { return terminal_ ? terminal_->ReadSome(timeoutMs) : -1; }

  std::optional<PseudoTerminal> terminal_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string errorPath_;
};

// Runs a shell command with DISPLAY set; its standard output, and whether it succeeded.
struct CommandResult {
  bool succeeded = false;
  std::string output;
};
inline CommandResult RunOnDisplay(const std::string& display, const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  result.succeeded = ::pclose(pipe) == 0;
  return result;
}

// The first visible window titled exactly `title`, or "" when none shows within `limit`.
inline std::string FindWindow(const std::string& display, const std::string& title,
                              std::chrono::milliseconds limit = kPatience) {
  std::string window;
  WaitUntil(
      [&] {
        const CommandResult found = RunOnDisplay(display, "xdotool search --onlyvisible --name '^" + title + "$'");
        if (found.succeeded && !found.output.empty()) window = found.output.substr(0, found.output.find('\n'));
        return !window.empty();
      },
      limit, std::chrono::milliseconds(100));
  return window;
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  [[nodiscard]] Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A screenshot of one window, read from ImageMagick's binary PPM.
inline RgbImage Screenshot(const std::string& display, const std::string& window, const std::string& folder) {
  const std::string path = folder + "/screenshot.ppm";
  RgbImage image;
  if (!RunOnDisplay(display, "import -window " + window + " -depth 8 ppm:" + path).succeeded) return image;
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  file >> magic >> image.width >> image.height >> maximum;
  file.get();
  if (magic != "P6" || maximum != 255) return RgbImage{};
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (Rgb& pixel : image.pixels) {
    char rgb[3];
    file.read(rgb, 3);
    pixel = Rgb{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]), static_cast<std::uint8_t>(rgb[2])};
  }
  return image;
}

// Asks a window to close as its title bar's close button does, with the WM_DELETE_WINDOW
// message; Xlib is loaded at run time so that the tests need no X headers.
inline bool SendCloseRequest(const std::string& display, const std::string& window) {
  struct ClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
    long padding[12];  // an XEvent is 24 longs
  };
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW);
  if (xlib == nullptr) return false;
  using OpenDisplay = void* (*)(const char*);
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using SendEvent = int (*)(void*, unsigned long, int, long, void*);
  using Flush = int (*)(void*);
  const auto open = reinterpret_cast<OpenDisplay>(::dlsym(xlib, "XOpenDisplay"));
  const auto intern = reinterpret_cast<InternAtom>(::dlsym(xlib, "XInternAtom"));
  const auto send = reinterpret_cast<SendEvent>(::dlsym(xlib, "XSendEvent"));
  const auto sync = reinterpret_cast<Flush>(::dlsym(xlib, "XFlush"));
  const auto close = reinterpret_cast<Flush>(::dlsym(xlib, "XCloseDisplay"));
  void* connection = open != nullptr ? open(display.c_str()) : nullptr;
  if (connection == nullptr || intern == nullptr || send == nullptr || sync == nullptr || close == nullptr) return false;
  constexpr int kClientMessage = 33;
  ClientMessage message{};
  message.type = kClientMessage;
  message.window = std::stoul(window);
  message.messageType = intern(connection, "WM_PROTOCOLS", 0);
  message.format = 32;
  message.data[0] = static_cast<long>(intern(connection, "WM_DELETE_WINDOW", 0));
  const bool sent = send(connection, message.window, 0, 0, &message) != 0;
  sync(connection);
  close(connection);
  return sent;
}

inline std::string Binary(const std::string& program) { return std::string(VELMO_BIN_DIR) + "/" + program; }

}  // namespace velmo::testing::live

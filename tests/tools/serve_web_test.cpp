// tools/serve_web.py from the wire: raw requests, good and malformed, each answered with a status
// line and a body; only regular files under its folder are served (no link out of it, no
// folder listing, no FIFO that would hold the request); its own errors are one line. Skipped
// without python3.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kServer = std::string(VELMO_SOURCE_DIR) + "/tools/serve_web.py";

// The server on a port of its own choosing, over a folder the test lays out.
class WebServer {
 public:
  explicit WebServer(const std::string& site) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);  // its line per failed request
      ::dup2(quiet, 2);
      ::execlp("python3", "python3", kServer.c_str(), site.c_str(), "--port", "0", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(out[1]);
    std::string line;
    const auto deadline = Clock::now() + testing::kPatience;  // a busy machine starts Python slowly
    while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
      struct pollfd ready {out[0], POLLIN, 0};
      char byte = 0;
      if (::poll(&ready, 1, 100) > 0 && ::read(out[0], &byte, 1) == 1) line += byte;
    }
    ::close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
  ~WebServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  [[nodiscard]] int Port() const { return port_; }

  // Sends `request` as it is and reads the whole answer (the server closes after it), for at
  // most 10 s.
  [[nodiscard]] std::string Ask(const std::string& request) const {
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(connection);
      return "(no connection)";
    }
    // Sent whole even when the server answers part-way (an over-long address): what it sends
    // back is read meanwhile.
    std::string answer;
    std::size_t sent = 0;
    const auto deadline = Clock::now() + 10s;
    bool closed = false;
    while (!closed && Clock::now() < deadline) {
      struct pollfd ends {connection, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
      if (::poll(&ends, 1, 100) <= 0) continue;
      if ((ends.revents & POLLOUT) != 0) {
        const ssize_t wrote = ::send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        sent = wrote > 0 ? sent + static_cast<std::size_t>(wrote) : request.size();
      }
      if ((ends.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) closed = true;
        if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
      }
      if (sent == request.size()) ::shutdown(connection, SHUT_WR);
    }
    ::close(connection);
    return answer;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// index.html, a script, a folder with and one without an index, links in and out, a FIFO; and
// beside the site a secret that must never be served.
std::string LayOutSite(const std::string& folder) {
  const std::string site = folder + "/site";
  std::filesystem::create_directories(site + "/empty");
  std::filesystem::create_directories(site + "/deep");
  std::ofstream(folder + "/secret.txt") << "SECRET\n";
  std::ofstream(site + "/index.html") << "<p>INDEX</p>\n";
  std::ofstream(site + "/a.js") << "SCRIPT\n";
  std::ofstream(site + "/deep/index.html") << "<p>DEEP</p>\n";
  std::filesystem::create_symlink("a.js", site + "/link-in.js");
  std::filesystem::create_symlink(folder + "/secret.txt", site + "/link-out.txt");
  std::filesystem::create_directory_symlink(folder, site + "/folder-out");
  ::mkfifo((site + "/fifo").c_str(), 0600);
  return site;
}

struct RequestCase {
  const char* name;
  std::string request;
  const char* status;  // the status line's code
  const char* bodyHolds;  // "" for any body at all
};

void PrintTo(const RequestCase& testCase, std::ostream* out) { *out << testCase.name; }

// One server for all the cases: each must leave it serving the next.
class ServeWeb : public ::testing::TestWithParam<RequestCase> {
 protected:
  static void SetUpTestSuite() {
    if (testing::live::CommandExists("python3")) server_ = new WebServer(LayOutSite(testing::MakeTempDirectory("serve-web")));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static WebServer* server_;
};

WebServer* ServeWeb::server_ = nullptr;

TEST_P(ServeWeb, AnswersEveryRequestWithAStatusAndABody) {
  if (server_ == nullptr) GTEST_SKIP() << "python3 is not installed";
  const RequestCase& c = GetParam();
  const WebServer& server = *server_;
  ASSERT_GT(server.Port(), 0) << "the server did not say its port";
  const std::string answer = server.Ask(c.request);
  EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.0 ") + c.status) << answer.substr(0, 300);
  const std::size_t bodyAt = answer.find("\r\n\r\n");
  ASSERT_NE(bodyAt, std::string::npos) << answer.substr(0, 300);
  const std::string body = answer.substr(bodyAt + 4);
  EXPECT_FALSE(body.empty()) << "no body";
  EXPECT_NE(body.find(c.bodyHolds), std::string::npos) << body.substr(0, 300);
  EXPECT_EQ(answer.find("SECRET"), std::string::npos) << "a file outside the site was served";
  // Still serving after it.
  EXPECT_EQ(server.Ask("GET /a.js HTTP/1.0\r\n\r\n").substr(0, 12), "HTTP/1.0 200");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServeWeb,
    ::testing::Values(RequestCase{"Index", "GET / HTTP/1.0\r\n\r\n", "200", "INDEX"},
                      RequestCase{"Script", "GET /a.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "200", "SCRIPT"},
                      RequestCase{"LinkInside", "GET /link-in.js HTTP/1.0\r\n\r\n", "200", "SCRIPT"},
                      RequestCase{"FolderIndex", "GET /deep/ HTTP/1.0\r\n\r\n", "200", "DEEP"},
                      RequestCase{"LinkOut", "GET /link-out.txt HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"FolderLinkOut", "GET /folder-out/secret.txt HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"DotsOut", "GET /../secret.txt HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"EncodedDotsOut", "GET /%2e%2e/secret.txt HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"FolderWithoutIndex", "GET /empty/ HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"Fifo", "GET /fifo HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"Nul", "GET /a.js%00.html HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"RawNul", std::string("GET /a\0b HTTP/1.0\r\n\r\n", 22), "404", ""},
                      RequestCase{"InvalidUtf8", "GET /%ff%fe HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"LoneSurrogate", "GET /%ED%A0%80 HTTP/1.0\r\n\r\n", "404", ""},
                      RequestCase{"AddressOver64KiB", "GET /?" + std::string(70000, 'a') + " HTTP/1.0\r\n\r\n", "414", ""},
                      RequestCase{"HeaderOver64KiB", "GET / HTTP/1.0\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", "431", ""},
                      RequestCase{"BadRequestLine", "GARBAGE\r\n\r\n", "400", ""},
                      RequestCase{"NoVersion", "GET /\r\n", "400", ""},
                      RequestCase{"UnknownVersion", "GET / HTTP/9.9\r\n\r\n", "505", ""},
                      RequestCase{"BadVersion", "GET / HTTP/x.y\r\n\r\n", "400", ""},
                      RequestCase{"Post", "POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n", "501", ""}),
    testing::CaseName());

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* says;
};

void PrintTo(const StartCase& testCase, std::ostream* out) { *out << testCase.name; }

class ServeWebStart : public ::testing::TestWithParam<StartCase> {};

// Each refusal to start: one line on standard error, status 1 or 2, no traceback.
TEST_P(ServeWebStart, RefusesInOneLine) {
  if (!testing::live::CommandExists("python3")) GTEST_SKIP() << "python3 is not installed";
  const StartCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("serve-web-start-") + c.name);
  const std::string site = LayOutSite(folder);
  const WebServer holder(site);  // holds a port, for the case that asks for it
  std::string command = "python3 '" + kServer + "' '" + site + "'";
  for (const std::string& argument : c.arguments) {
    command += " " + (argument == "HELD" ? std::to_string(holder.Port()) : argument);
  }
  const testing::live::CommandResult run = testing::live::RunOnDisplay("", "sh -c \"" + command + " 2>&1 </dev/null\"");
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Traceback"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ServeWebStart,
                         ::testing::Values(StartCase{"PortInUse", {"--port", "HELD"}, "cannot listen on 127.0.0.1:"},
                                           StartCase{"PortTooLarge", {"--port", "70000"}, "is not a port number"},
                                           StartCase{"PortNegative", {"--port", "-1"}, "is not a port number"},
                                           StartCase{"PortNotANumber", {"--port", "eighty"}, "is not a port number"}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo

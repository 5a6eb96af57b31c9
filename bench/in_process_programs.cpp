// The host factory of the in-process programs: a headless host that marks chosen reads.
#include "in_process_programs.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "hosts/headless/host.h"
#include "hosts/make_host.h"
#include "machine/machine.h"
#include "process_runs.h"

namespace velmo::bench {
namespace {

class MarkingHost : public HeadlessHost {
 public:
  MarkingHost(std::vector<ScriptedKey> keys, std::vector<long> marks, std::vector<ReadMark>* out)
      : HeadlessHost(std::move(keys)), marks_(std::move(marks)), out_(out) {}

  void CollectKeys(KeyQueue& queue, long readNumber) override {
    if (next_ < marks_.size() && marks_[next_] == readNumber) {
      out_->push_back({readNumber, std::chrono::steady_clock::now(), CurrentMachine().clock.Elapsed()});
      ++next_;
    }
    HeadlessHost::CollectKeys(queue, readNumber);
  }

 private:
  std::vector<long> marks_;
  std::size_t next_ = 0;
  std::vector<ReadMark>* out_;
};

// The run under way: RunProgram calls MakeHost, which hands it this run's host.
std::vector<long> pendingMarks;
std::vector<ReadMark>* pendingOut = nullptr;

// velmo3 reads velmo.qbf from, and may create it in, its current directory.
void EnterVelmo3Directory() {
  static const std::string directory = RunDirectory("velmo3");
  std::filesystem::current_path(directory);
}

}  // namespace

std::string EndingKey(Program program) { return program == Program::kVelmo3 ? "q" : "x"; }

const char* ProgramName(Program program) {
  switch (program) {
    case Program::kVelmo1:
      return "velmo1";
    case Program::kVelmo2:
      return "velmo2";
    case Program::kVelmo3:
      break;
  }
  return "velmo3";
}

std::vector<ReadMark> RunToRead(Program program, long lastRead, const std::vector<long>& marks) {
  std::vector<ReadMark> out;
  out.reserve(marks.size());
  pendingMarks = marks;
  pendingOut = &out;
  ::setenv("VELMO_HOST", "headless", 1);
  ::setenv("VELMO_SPEED", "max", 1);
  ::setenv("VELMO_KEYS", (std::to_string(lastRead) + ":" + EndingKey(program)).c_str(), 1);
  int status = 0;
  switch (program) {
    case Program::kVelmo1:
      status = Velmo1Main();
      break;
    case Program::kVelmo2:
      status = Velmo2Main();
      break;
    case Program::kVelmo3:
      EnterVelmo3Directory();
      status = Velmo3Main();
      break;
  }
  pendingOut = nullptr;
  if (status != 0) throw std::runtime_error(std::string(ProgramName(program)) + " ended with status " + std::to_string(status));
  if (out.size() != marks.size()) throw std::runtime_error(std::string(ProgramName(program)) + " ended before its last mark");
  return out;
}

}  // namespace velmo::bench

namespace velmo {

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  static std::vector<bench::ReadMark> unused;
  return std::make_unique<bench::MarkingHost>(settings.keys, bench::pendingMarks,
                                              bench::pendingOut != nullptr ? bench::pendingOut : &unused);
}

}  // namespace velmo

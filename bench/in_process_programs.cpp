// The host factory of the in-process programs: a headless host that marks chosen reads.
#include "in_process_programs.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "process_runs.h"
#include "program.h"
#include "velmo1.h"
#include "velmo2.h"
#include "velmo3.h"

namespace velmo::bench {
namespace {

// A headless run of one program yields timestamps at chosen keyboard reads. RunToRead scripts the
// ending key and hands RunProgram a factory for this host, which appends to RunToRead's own
// vector, so the marks remain available once the run is over. Only the next pending mark is
// compared with each read, so marks must ascend without duplicates: with {1, 1}, read 1 fills the
// first and read 2 no longer matches the second.
class MarkingHost : public HeadlessHost {
 public:
  MarkingHost(std::vector<long> marks, std::vector<ReadMark>* out) : marks_(std::move(marks)), out_(out) {}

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

// velmo3 reads velmo.qbf from, and may create it in, its current directory.
void EnterVelmo3Directory() {
  // Static, so RunDirectory is asked once, before the first change of directory here. The change
  // is process-wide and isn't undone afterwards.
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
  // For velmo1 with lastRead 242 this gives "242:x".
  const std::string keys = std::to_string(lastRead) + ":" + EndingKey(program);
  // Any other name reads as unset, so a VELMO_RECORD in the real environment isn't passed on by
  // this lookup.
  const EnvironmentLookup environment = [&keys](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_HOST") return "headless";
    if (name == "VELMO_SPEED") return "max";
    if (name == "VELMO_KEYS") return keys;
    return std::nullopt;
  };
  const HostFactory makeHost = [&](const Settings&) { return std::make_unique<MarkingHost>(marks, &out); };
  void (*routine)() = velmo3::MainRoutine;
  if (program == Program::kVelmo1) routine = velmo1::MainRoutine;
  if (program == Program::kVelmo2) routine = velmo2::MainRoutine;
  if (program == Program::kVelmo3) EnterVelmo3Directory();
  const int status = RunProgram(ProgramName(program), routine, makeHost, environment);
  if (status != 0) throw std::runtime_error(std::string(ProgramName(program)) + " ended with status " + std::to_string(status));
  // Callers index the result by mark position, so a short list is an error; a mark beyond the
  // ending read ends up here.
  if (out.size() != marks.size()) throw std::runtime_error(std::string(ProgramName(program)) + " ended before its last mark");
  return out;
}

}  // namespace velmo::bench

// The built programs run from outside, as a user runs them: headless with a key script, or in a
// pseudo-terminal on the terminal host; timed, with their CPU time and peak memory.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace velmo::bench {

struct ProcessRun {
  int exitStatus = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system
  long peakKib = 0;       // largest resident set
};

// Runs bin/<program> in `directory` with VELMO_HOST=headless and `environment`; the program of
// another build's bin/ when `binDirectory` names one.
ProcessRun RunHeadlessProcess(const std::string& program, const std::map<std::string, std::string>& environment,
                              const std::string& directory, const std::string& binDirectory = "");

// What a run on the terminal host wrote, with the time of each chunk since the start.
struct TerminalRun {
  ProcessRun process;
  std::vector<std::pair<double, std::size_t>> chunks;  // seconds since start, bytes
  [[nodiscard]] std::size_t BytesBetween(double fromSeconds, double toSeconds) const;
};

// Runs bin/<program> on the terminal host in an 80x25 pseudo-terminal with `environment`, and
// types `key` after `seconds`.
TerminalRun RunInTerminal(const std::string& program, const std::map<std::string, std::string>& environment,
                          const std::string& directory, double seconds, const std::string& key);

// A directory for the runs of `program`; velmo3's holds the shipped font when there is one.
std::string RunDirectory(const std::string& program);

}  // namespace velmo::bench

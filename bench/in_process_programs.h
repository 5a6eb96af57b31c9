// The three programs run inside a benchmark: their real main routines, linked in as libraries, on
// a headless host that notes the real and the emulated time at chosen keyboard reads.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "machine/clock.h"

namespace velmo::bench {

enum class Program { kVelmo1 = 1, kVelmo2 = 2, kVelmo3 = 3 };

// What the host saw at one keyboard read, just before its keys were collected.
struct ReadMark {
  long readNumber = 0;
  std::chrono::steady_clock::time_point realTime{};
  EmulatedDuration emulatedTime{0};
};

// Runs `program` unpaced until the key that ends it becomes waiting at read `lastRead`, noting
// the reads in `marks` (ascending). Returns the marks, one per read listed. velmo3 runs in a
// directory of its own with the shipped font when there is one.
std::vector<ReadMark> RunToRead(Program program, long lastRead, const std::vector<long>& marks);

// The key that ends `program`, for a key script.
std::string EndingKey(Program program);
const char* ProgramName(Program program);

}  // namespace velmo::bench

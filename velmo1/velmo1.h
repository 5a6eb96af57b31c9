// velmo1, the title marquee: its main routine, which the program runs and which tests and benchmarks
// run in-process on a host of their own.
#pragma once

namespace velmo1 {

inline constexpr const char* kProgramName = "velmo1";
void MainRoutine();

}  // namespace velmo1

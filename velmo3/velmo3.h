// velmo3, the window demo: its main routine, which the program runs and which tests and benchmarks
// run in-process on a host of their own.
#pragma once

namespace velmo3 {

inline constexpr const char* kProgramName = "velmo3";
void MainRoutine();

}  // namespace velmo3

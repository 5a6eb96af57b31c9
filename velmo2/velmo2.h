// velmo2, the wave banner: its main routine, which the program runs and which tests and benchmarks
// run in-process on a host of their own.
#pragma once

namespace velmo2 {

inline constexpr const char* kProgramName = "velmo2";
void MainRoutine();

}  // namespace velmo2

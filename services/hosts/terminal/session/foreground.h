// The rule of full-screen programs on a terminal with job control: only the terminal's
// foreground process group takes it over, writes to it or asks it anything. A background job
// is stopped as the terminal stops one that writes (SIGTTOU) until the shell brings it forward.
#pragma once

namespace velmo {

// Whether the process's group is the terminal's foreground group (or the terminal has no job
// control, as when it is no controlling terminal of ours).
[[nodiscard]] bool InForeground(int terminalFd);
// Returns once the process is in the foreground: stops its group with SIGTTOU meanwhile, as the
// terminal does; where the stop cannot happen (an orphaned group, SIGTTOU ignored) it waits.
// False, still in the background, once an end of the run was asked for.
[[nodiscard]] bool WaitForForeground(int terminalFd);

}  // namespace velmo

// A display server that goes away ends the program at once, with a message on standard error
// and status 1, instead of a hang or the X library's own terse exit.
#pragma once

#include <string>

namespace velmo {

// Arms the ending for the X display connection (when built with Xlib); `programName` starts
// the message.
void WatchForDisplayLoss(const std::string& programName);

// Writes "<program>: the display server went away" to standard error.
void ReportDisplayLoss();

}  // namespace velmo

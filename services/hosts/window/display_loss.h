// A display server that goes away ends the program at once, with a message on standard error
// and status 1, instead of a hang or the X library's own terse exit.
#pragma once

#include <string>

namespace velmo {

// Names the program in the message, and with `x11Connection` (and Xlib built in) arms the
// ending for a broken connection to the X server.
void WatchForDisplayLoss(const std::string& programName, bool x11Connection);

// Writes "<program>: the display server went away" to standard error.
void ReportDisplayLoss();

}  // namespace velmo

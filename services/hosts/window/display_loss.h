// A display server that goes away ends the program at once, its outputs completed, with a
// message on standard error and status 1, instead of a hang or the X library's own terse exit;
// so does a window that another client destroys.
#pragma once

#include <string>

namespace velmo {

// Names the program in the message, and with `x11Connection` (and Xlib built in) arms the
// ending for a broken connection to the X server and notes the server's refusals (a request on
// a window destroyed from outside) instead of Xlib's printing them and exiting.
void WatchForDisplayLoss(const std::string& programName, bool x11Connection);

// Writes "<program>: the display server went away" to standard error.
void ReportDisplayLoss();

// Whether the X server has refused a request since the watch began; then writes once to
// standard error "<program>: the window went away" (or, for another refusal, "... the display
// server refused a request"), for the host to end the program.
bool WindowLost();

// Once a request was refused: waits for the server's answers to the requests sent so far (the
// lost window's destruction), so that their refusals come to this watch and not to Xlib's own
// report, which SDL puts back when it stops.
void AwaitRefusals();

}  // namespace velmo

// Ownership of the user's terminal: raw keyboard, alternate screen, hidden cursor, and the one
// restore routine that gives it back on every path, signal handlers included.
#pragma once

namespace velmo {

// Saves the terminal's modes and takes it over. Returns false when the descriptors are not a
// terminal. The signals that end a program restore it first, then take their default action.
bool TakeOverTerminal(int inputFd, int outputFd);
// Takes it over again after the terminal was given back (the process continued after a stop).
void ResumeTerminal();
// Gives the terminal back exactly as found. Async-signal-safe; a second call does nothing.
void RestoreTerminal();

// Set by the signal handlers; read and cleared by the host at its next keyboard read.
bool TakeResized();
bool TakeResumed();

}  // namespace velmo

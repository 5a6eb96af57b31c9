// Ownership of the user's terminal: raw keyboard, alternate screen, hidden cursor, and the one
// restore routine that gives it back on every path, signal handlers included.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace velmo {

// Saves the terminal's modes and sets the keyboard raw, writing nothing yet; a background job is
// stopped by the terminal first and goes on once in the foreground. Returns false when the
// descriptors are not a terminal. From then on every signal whose default action ends the
// process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGPIPE, the real-time
// signals, ... and the faults SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) gives the terminal back
// first and then takes that action, so the exit status names the signal; one ignored when the
// program started (nohup, a background job) stays ignored, and one that the program's entry
// catches already (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the others but SIGPIPE, to end the run
// in order, which gives the terminal back) stays with that handler. SIGTSTP gives the terminal back while the process is
// stopped.
bool TakeOverKeyboard(int inputFd, int outputFd);
// Then the screen: the alternate screen, the cursor hidden.
void TakeOverScreen();
// Both at once.
bool TakeOverTerminal(int inputFd, int outputFd);
// Takes it over again after the terminal was given back for a stop, saving its modes afresh;
// continued in the background (`bg`), the job is stopped again until it is in the foreground.
void ResumeTerminal();
// Gives the terminal back exactly as found: attributes reset, cursor shown, main screen (where
// it was taken), the saved modes. Async-signal-safe, never blocks for long on a terminal that does not read, and a
// second call does nothing.
void RestoreTerminal();
// Whether the program holds the terminal now (false before, after, and while stopped).
[[nodiscard]] bool TerminalTaken();
// Reads what the terminal has sent, never waiting: the bytes read (0 when nothing waits), -1 on
// failure (errno says why), and -1 with EAGAIN while the program does not hold the terminal. The stop is held off meanwhile: one that lands between a poll and the read would
// leave the read waiting for a whole line of the terminal given back.
[[nodiscard]] ssize_t ReadHeldTerminal(char* buffer, std::size_t size);

// Before a question is written to the terminal: until AnswersArrived (or for a second at most),
// a restore first reads the answers still on their way, so that none reaches the shell.
void AwaitAnswers();
void AnswersArrived();

// The terminal went away (hung up, closed): restores what can still be restored and asks for the
// run's end (status 1, RequestEndForLostDevice), which completes its outputs; nothing is written
// to the terminal after.
void AbandonTerminal();

// Set by the signal handlers; read and cleared by the host at its next keyboard read.
bool TakeResized();
bool TakeResumed();

}  // namespace velmo

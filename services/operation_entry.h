// The entry every screen operation goes through: it counts the operation and ends a run that was
// asked to end, and a failed check throws the error that ends the program.
#pragma once

#include "errors.h"
#include "machine/machine.h"

namespace velmo {

// Counts the operation and returns the current machine; a run asked to end ends here, even in
// the middle of a long drawing.
inline Machine& BeginOperation() {
  Machine& machine = CurrentMachine();
  machine.EndIfRequested();
  machine.CountOperation();
  return machine;
}

// Out of line, so that an operation's usual path carries none of the exception's set-up.
[[noreturn, gnu::cold, gnu::noinline]] inline void FailOperation(const char* errorText) { throw ProgramError(errorText); }

}  // namespace velmo

// Charges program-side work to the current machine.
#include "pace.h"

#include "machine.h"

namespace velmo {

void EmptyLoopIteration() { CurrentMachine().CountEmptyIteration(); }

}  // namespace velmo

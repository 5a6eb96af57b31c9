// A delay loop's pass, charged to the current machine.
#include "delay_loop.h"

#include "machine/machine.h"
#include "machine/operation_costs.h"

namespace velmo {

void EmptyLoopIteration() { CurrentMachine().clock.Charge(kOperationCosts.emptyLoopIteration); }

}  // namespace velmo

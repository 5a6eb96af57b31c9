// Charges program-side work to the current machine.
#include "pace.h"

#include "machine.h"
#include "operation_costs.h"

namespace velmo {

void EmptyLoopIteration() {
  Machine& machine = CurrentMachine();
  machine.CountEmptyIteration();
  machine.clock.Charge(kOperationCosts.emptyLoopIteration);
}

void ChargeFileOpen() { CurrentMachine().clock.Charge(kOperationCosts.fileOpen); }

void ChargeFileRecordRead() { CurrentMachine().clock.Charge(kOperationCosts.fileRecordRead); }

}  // namespace velmo

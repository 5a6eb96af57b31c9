// Charges the programs' file work to the current machine.
#include "machine/file_charges.h"

#include "machine/machine.h"
#include "machine/operation_costs.h"

namespace velmo {

void ChargeFileOpen() { CurrentMachine().clock.Charge(kOperationCosts.fileOpen); }

void ChargeFileRecordRead() { CurrentMachine().clock.Charge(kOperationCosts.fileRecordRead); }

}  // namespace velmo

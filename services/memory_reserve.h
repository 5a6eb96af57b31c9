// Memory held back for the endings: when an allocation fails mid-run, the reserve is given back,
// so that the "Out of memory" error ending, the restore of the display and the completion or
// removal of the files under way find the room they need, even under an address-space limit.
#pragma once

namespace velmo {

// Takes the reserve and grows the stack to the depth a run may reach, so that it never needs to
// grow later (a stack that cannot grow is a signal, not an error). False when the memory is not
// there; so close to the limit even throwing std::bad_alloc could find no memory for itself.
// Does nothing while a reserve is held.
bool ReserveMemoryForEndings();

// Gives the reserve back; safe when there is none.
void ReleaseMemoryReserve();

}  // namespace velmo

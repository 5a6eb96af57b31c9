// Work that the programs do between screen operations, run on the emulated machine so that it
// costs what it cost there.
#pragma once

namespace velmo {

// One pass of an empty counted loop (a delay loop of the period). The call keeps the loop from
// being optimised away.
void EmptyLoopIteration();

}  // namespace velmo

// The program's own delay loop: an empty counted loop, run on the emulated machine so that it
// takes what it took there.
#pragma once

namespace velmo {

// One pass of an empty counted loop. The call keeps the loop from being optimised away and
// charges the pass to the machine clock.
void EmptyLoopIteration();

}  // namespace velmo

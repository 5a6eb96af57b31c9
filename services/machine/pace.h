// Work that the programs do between screen operations, run on the emulated machine so that it
// costs what it cost there.
#pragma once

namespace velmo {

// One pass of an empty counted loop (a delay loop of the period). The call keeps the loop from
// being optimised away and charges the pass to the machine clock.
void EmptyLoopIteration();

// A file opened by name, and one record read from an open file by number: the program's file
// operations charge these, since their data do not pass through the screen services.
void ChargeFileOpen();
void ChargeFileRecordRead();

}  // namespace velmo

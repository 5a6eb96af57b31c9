// What a program (and the font tool) does first, before it opens anything: the standard streams
// made open, and a write over the file size limit turned into an error instead of a signal.
#pragma once

namespace velmo {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened later
// takes a standard stream's number (a message would then land in it), and ignores SIGXFSZ, so
// that a write past RLIMIT_FSIZE fails with EFBIG and is reported like any other write error.
// Ends the process with status 2 when /dev/null cannot be opened: there is nowhere to say why.
void PrepareProcess();

}  // namespace velmo

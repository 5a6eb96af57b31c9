// File work that the programs do outside the screen services, charged to the emulated machine
// so that it costs what it cost there.
#pragma once

namespace velmo {

// A file opened by name, and one record read from an open file by number: the program's file
// operations charge these, since their data do not pass through the screen services.
void ChargeFileOpen();
void ChargeFileRecordRead();

}  // namespace velmo

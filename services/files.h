// The file operations the programs call: a file opened by name for access by record and bound to
// a file number, its records read by number, and closed. A failure ends the program with the
// period's file messages.
#pragma once

#include <string>

#include "basic_types.h"

namespace velmo {

// A record is two bytes: one signed 16-bit integer, low byte first.
inline constexpr int kRecordBytes = 2;

// Opens the file `name` for access by record and binds it to `fileNumber` (1 to 255, else "Bad
// file name or number"), closing whatever that number held. A missing file is created empty
// first. The open asks for reading and writing, then, when that is refused, writing only, then
// reading only; it never writes, and a file it may not read stays open but fails every read.
// A folder, FIFO or device of that name, or any other failure, ends the program with the file
// message for the host's error.
void OpenFile(const std::string& name, const Int16& fileNumber);

// Record `recordNumber` (from 1, else "Bad record number") of the file bound to `fileNumber`
// ("Bad file name or number" when none is); bytes past the end of the file read as 0. Read from
// the file at every call, nothing cached.
Int16 ReadRecord(const Int16& fileNumber, const Int16& recordNumber);

// Closes the file bound to `fileNumber`; a number with no file is no error. The program's end
// closes every file still open.
void CloseFile(const Int16& fileNumber);

}  // namespace velmo

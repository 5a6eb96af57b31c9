// The open sequence, record reads and closing of files by number.
#include "files.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "errors.h"
#include "files/error_table.h"
#include "machine/file_charges.h"
#include "argument_checks.h"
#include "operation_entry.h"

namespace velmo {
namespace {

constexpr int kHighestFileNumber = 255;

[[noreturn]] void FailFileStep(int hostError, FileStep step) {
  throw ProgramError(FileErrorMessage(hostError, step));
}

// The descriptor kept is always one for reading: what the open for reading and writing would
// have given, as far as reads go, with nothing that could ever write the file. Only a file that
// may be written but not read differs; it is bound as unreadable, as write only would leave it.
int OpenInTurn(FileTable& files, int fileNumber, const std::string& name) {
  const int error = files.OpenForReading(fileNumber, name);
  if (!RefusesAccess(error)) return error;
  const int writable = FileTable::CheckWritable(name);
  if (writable == 0) files.BindUnreadable(fileNumber);
  return RefusesAccess(writable) ? error : writable;
}

}  // namespace

void OpenFile(const std::string& name, const Int16& fileNumber) {
  Machine& machine = BeginOperation();
  Require(fileNumber >= 1 && fileNumber <= kHighestFileNumber, message::kBadFileNameOrNumber);
  ChargeFileOpen();
  int error = OpenInTurn(machine.files, fileNumber, name);
  if (error == ENOENT) {
    // Another run that found no file either may have made it since the look: then that one is
    // opened, as if it had been there all along.
    const int created = FileTable::CreateEmpty(name);
    if (created != 0 && created != EEXIST) FailFileStep(created, FileStep::kCreate);
    error = OpenInTurn(machine.files, fileNumber, name);
  }
  if (error != 0) FailFileStep(error, FileStep::kOpen);
}

Int16 ReadRecord(const Int16& fileNumber, const Int16& recordNumber) {
  Machine& machine = BeginOperation();
  Require(machine.files.IsOpen(fileNumber), message::kBadFileNameOrNumber);
  Require(recordNumber >= 1, message::kBadRecordNumber);
  ChargeFileRecordRead();
  std::array<std::uint8_t, kRecordBytes> bytes{};
  const std::int64_t offset = std::int64_t{kRecordBytes} * (recordNumber - 1);
  if (const int error = machine.files.ReadAt(fileNumber, offset, bytes); error != 0) {
    FailFileStep(error, FileStep::kRead);
  }
  return static_cast<Int16>(bytes[0] | bytes[1] << 8);
}

void CloseFile(const Int16& fileNumber) { BeginOperation().files.Close(fileNumber); }

}  // namespace velmo

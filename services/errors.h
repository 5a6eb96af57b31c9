// How a program ends from deep inside a screen operation: a ProgramError carries the message of
// the error ending; a ProgramExit unwinds to the program's entry once the display is given back.
#pragma once

#include <stdexcept>
#include <string>

namespace velmo {

// The period's run-time error texts, spelled once.
namespace message {
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kBadFileNameOrNumber = "Bad file name or number";
inline constexpr const char* kBadRecordNumber = "Bad record number";
inline constexpr const char* kTooManyFiles = "Too many files";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kPathFileAccessError = "Path/File access error";
inline constexpr const char* kDiskNotReady = "Disk not ready";
inline constexpr const char* kDiskMediaError = "Disk-media error";
inline constexpr const char* kDeviceIoError = "Device I/O error";
}  // namespace message

// A misused screen operation or a failed file operation: ends the program via the error ending.
class ProgramError : public std::runtime_error {
 public:
  explicit ProgramError(const std::string& text) : std::runtime_error(text) {}
};

// Thrown by EndProgram once the display is set back; caught at the program's entry.
struct ProgramExit {
  int status = 0;
};

// A host setting with a bad value, or a snapshot that cannot be written (exit status 2).
class SettingError : public std::runtime_error {
 public:
  SettingError(const std::string& setting, const std::string& problem)
      : std::runtime_error(setting + ": " + problem) {}
};

}  // namespace velmo

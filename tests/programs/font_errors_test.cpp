// The host's file errors as the period's messages, step by step, and which errors refuse only
// the access asked for (so the open tries again with less).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors.h"
#include "files/error_table.h"
#include "reference_values.h"

namespace velmo {
namespace {

// The step is part of the key because one host error can give different messages while opening,
// creating or reading.
struct MappingCase {
  int hostError;
  FileStep step;
  const char* expected;
};
// Puts the host's own error text into a failure report. It could not serve as a unique test name,
// since several errors appear here with more than one step.
void PrintTo(const MappingCase& testCase, std::ostream* out) { *out << std::strerror(testCase.hostError); }

class FileErrorMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FileErrorMapping, GivesThePeriodsMessage) {
  EXPECT_STREQ(FileErrorMessage(GetParam().hostError, GetParam().step), GetParam().expected)
      << "errno " << GetParam().hostError << " (" << std::strerror(GetParam().hostError) << ") during step "
      << static_cast<int>(GetParam().step);
}

// ENOSPC shows why the step counts: during a create it reads as too many files, during a read as a
// path/file access error. EROFS likewise is a denied permission when creating but a path/file
// access error when opening. That last message also covers errors with little in common, from
// EISDIR to EBADF.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileErrorMapping,
    ::testing::Values(
        MappingCase{EWOULDBLOCK, FileStep::kOpen, testing::documented::kPermissionDenied},
        MappingCase{EWOULDBLOCK, FileStep::kRead, testing::documented::kPermissionDenied},
        MappingCase{ETXTBSY, FileStep::kOpen, testing::documented::kPermissionDenied},
        MappingCase{ENOSPC, FileStep::kCreate, testing::documented::kTooManyFiles},
        MappingCase{ENOSPC, FileStep::kRead, testing::documented::kPathFileAccessError},
        MappingCase{EMFILE, FileStep::kOpen, testing::documented::kTooManyFiles},
        MappingCase{EMFILE, FileStep::kCreate, testing::documented::kTooManyFiles},
        MappingCase{ENFILE, FileStep::kOpen, testing::documented::kTooManyFiles},
        MappingCase{EROFS, FileStep::kCreate, testing::documented::kPermissionDenied},
        MappingCase{EROFS, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{ENXIO, FileStep::kOpen, testing::documented::kDiskNotReady},
        MappingCase{ENODEV, FileStep::kOpen, testing::documented::kDiskNotReady},
        MappingCase{ENOMEDIUM, FileStep::kRead, testing::documented::kDiskNotReady},
        MappingCase{EMEDIUMTYPE, FileStep::kOpen, testing::documented::kDiskMediaError},
        MappingCase{EBADMSG, FileStep::kRead, testing::documented::kDiskMediaError},
        MappingCase{EIO, FileStep::kRead, testing::documented::kDeviceIoError},
        MappingCase{EIO, FileStep::kCreate, testing::documented::kDeviceIoError},
        MappingCase{EACCES, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{EPERM, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{EISDIR, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{ENOENT, FileStep::kCreate, testing::documented::kPathFileAccessError},
        MappingCase{ENAMETOOLONG, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{ENOTDIR, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{ELOOP, FileStep::kOpen, testing::documented::kPathFileAccessError},
        MappingCase{EBADF, FileStep::kRead, testing::documented::kPathFileAccessError}));

// The message alone does not decide a retry: EACCES and EISDIR both give the path/file access
// error when opening, but asking for less access can help only with the first. A missing file, a
// lack of handles or a device error would fail the same way in any mode, and 0 stands for no error
// at all.
TEST(FileErrorMappingTest, OnlyRefusalsOfTheAccessModeAreRetriedWithLess) {
  for (const int refusal : {EACCES, EPERM, EROFS, ETXTBSY, EWOULDBLOCK}) {
    EXPECT_TRUE(RefusesAccess(refusal)) << std::strerror(refusal);
  }
  for (const int failure : {0, ENOENT, EISDIR, EMFILE, ENXIO, EIO, ENAMETOOLONG}) {
    EXPECT_FALSE(RefusesAccess(failure)) << std::strerror(failure);
  }
}

}  // namespace
}  // namespace velmo

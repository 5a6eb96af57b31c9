// The host's file errors as the period's messages, step by step, and which errors refuse only
// the access asked for (so the open tries again with less).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors.h"
#include "files/error_table.h"

namespace velmo {
namespace {

struct MappingCase {
  int hostError;
  FileStep step;
  const char* expected;
};
void PrintTo(const MappingCase& testCase, std::ostream* out) { *out << std::strerror(testCase.hostError); }

class FileErrorMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FileErrorMapping, GivesThePeriodsMessage) {
  EXPECT_STREQ(FileErrorMessage(GetParam().hostError, GetParam().step), GetParam().expected)
      << "errno " << GetParam().hostError << " (" << std::strerror(GetParam().hostError) << ") during step "
      << static_cast<int>(GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileErrorMapping,
    ::testing::Values(
        MappingCase{EWOULDBLOCK, FileStep::kOpen, message::kPermissionDenied},
        MappingCase{EWOULDBLOCK, FileStep::kRead, message::kPermissionDenied},
        MappingCase{ETXTBSY, FileStep::kOpen, message::kPermissionDenied},
        MappingCase{ENOSPC, FileStep::kCreate, message::kTooManyFiles},
        MappingCase{ENOSPC, FileStep::kRead, message::kPathFileAccessError},
        MappingCase{EMFILE, FileStep::kOpen, message::kTooManyFiles},
        MappingCase{EMFILE, FileStep::kCreate, message::kTooManyFiles},
        MappingCase{ENFILE, FileStep::kOpen, message::kTooManyFiles},
        MappingCase{EROFS, FileStep::kCreate, message::kPermissionDenied},
        MappingCase{EROFS, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{ENXIO, FileStep::kOpen, message::kDiskNotReady},
        MappingCase{ENODEV, FileStep::kOpen, message::kDiskNotReady},
        MappingCase{ENOMEDIUM, FileStep::kRead, message::kDiskNotReady},
        MappingCase{EMEDIUMTYPE, FileStep::kOpen, message::kDiskMediaError},
        MappingCase{EBADMSG, FileStep::kRead, message::kDiskMediaError},
        MappingCase{EIO, FileStep::kRead, message::kDeviceIoError},
        MappingCase{EIO, FileStep::kCreate, message::kDeviceIoError},
        MappingCase{EACCES, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{EPERM, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{EISDIR, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{ENOENT, FileStep::kCreate, message::kPathFileAccessError},
        MappingCase{ENAMETOOLONG, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{ENOTDIR, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{ELOOP, FileStep::kOpen, message::kPathFileAccessError},
        MappingCase{EBADF, FileStep::kRead, message::kPathFileAccessError}));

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

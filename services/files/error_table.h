// The period's messages for the host's file errors: the one table of which errno gives which
// text, and which errors refuse an access mode so that an open tries again with less access.
#pragma once

namespace velmo {

// What the failing host call was doing; some errors mean something else while creating a file.
enum class FileStep { kOpen = 0, kCreate = 1, kRead = 2 };

// The error ending's text for host error `hostError` (an errno value) during `step`.
const char* FileErrorMessage(int hostError, FileStep step);

// True when the open was refused for the access mode asked for (no permission, a read-only file
// system, a file in use or locked), so that a smaller access mode may still succeed.
bool RefusesAccess(int hostError);

}  // namespace velmo

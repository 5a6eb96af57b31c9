// Trying an output's target at start, the way its writer will write it, so that a snapshot or a
// recording that can never be written is found before the program runs.
#pragma once

#include <string>

namespace velmo {

// Whether a file can be written at `target` through a ReplacementFile: the name fits the folder's
// NAME_MAX and the path PATH_MAX, the target is no folder, and a temporary file can be created
// beside it (it is removed again, so the check leaves nothing behind). Returns 0 or the errno
// the writing would fail with (EISDIR for a folder, ENAMETOOLONG for a name too long).
int TryTarget(const std::string& target);

}  // namespace velmo

// The single-instance lock: a flock() on a file in the user's runtime folder.
#pragma once

#include <string>

namespace kal::instance_lock {

// A safe single file name for the lock called `name` (any bytes).
std::string FileNameFor(const std::string& name);

// The folder for lock files: $XDG_RUNTIME_DIR when it is ours and usable,
// else a private per-user folder under /tmp. Empty when neither is usable.
std::string Folder();

enum class Outcome { Acquired, HeldElsewhere, Unavailable };

// Takes the lock; its descriptor stays open until the process ends.
Outcome Acquire(const std::string& name);

}  // namespace kal::instance_lock

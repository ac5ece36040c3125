// The single-instance lock: a flock() on a file in a private folder of the user.
#pragma once

#include <string>
#include <vector>

namespace kal::instance_lock {

// A safe single file name for the lock called `name` (any bytes).
std::string FileNameFor(const std::string& name);

// A folder that may hold lock files, and whether we may make it (and its
// parents) when it is missing.
struct Place {
    std::string path;
    bool ours = false;  // a folder of this program's own: made when missing, tightened to 0700
};

// Where lock files go, in order: $XDG_RUNTIME_DIR, /tmp/kalvoreth-UID, and
// $XDG_CACHE_HOME/kalvoreth (or ~/.cache/kalvoreth). Only the first is
// never made or changed by us.
std::vector<Place> DefaultPlaces();

// The first of `places` that is private: a real folder (not a link) owned by
// us with mode 0700. Empty when none is.
std::string Folder(const std::vector<Place>& places);
std::string Folder();  // of DefaultPlaces()

enum class Outcome { Acquired, HeldElsewhere, Unavailable };

// Takes the lock in the first private folder of `places`; its descriptor stays
// open until the process ends. Unavailable when no folder is private or the
// lock file cannot be made or locked: the lock is then not held.
Outcome Acquire(const std::string& name, const std::vector<Place>& places);
Outcome Acquire(const std::string& name);  // in DefaultPlaces()

}  // namespace kal::instance_lock

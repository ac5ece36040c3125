// Program identity: the path of our executable and the single-instance lock.

#include <cstdio>

#include "InstanceLock.h"
#include "LinuxPlatform.h"
#include "ProcFs.h"

namespace kal {

std::string LinuxPlatform::ModulePath() {
    // The program file does not move while it runs; the tick asks for its name often.
    static const std::string path = procfs::ExePath("/proc/self/exe");
    return path;
}

bool LinuxPlatform::AcquireInstanceLock(const std::string& name) {
    const std::vector<instance_lock::Place> places = instance_lock::DefaultPlaces();
    switch (instance_lock::Acquire(name, places)) {
        case instance_lock::Outcome::Acquired:
            return true;
        case instance_lock::Outcome::HeldElsewhere:
            return false;
        case instance_lock::Outcome::Unavailable:
            break;
    }
    // Without the lock a second copy could run beside the first one, both
    // rewriting the same files: rather not start, and say why.
    std::string tried;
    for (const instance_lock::Place& place : places) {
        tried += (tried.empty() ? "" : ", ") + place.path;
    }
    std::fprintf(stderr,
                 "kalvoreth: cannot take the single-instance lock: none of %s is a private folder "
                 "(a folder of yours, not a link, mode 0700) that takes a lock file; not starting\n",
                 tried.c_str());
    return false;
}

}  // namespace kal

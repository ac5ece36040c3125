// Program identity: the path of our executable and the single-instance lock.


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
    // Only a lock held by another process stops us; when no lock file can be
    // made at all we run unlocked rather than refuse to start.
    return instance_lock::Acquire(name) != instance_lock::Outcome::HeldElsewhere;
}

}  // namespace kal

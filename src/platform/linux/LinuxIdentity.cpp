// Program identity: the path of our executable and the single-instance lock.


#include "InstanceLock.h"
#include "LinuxPlatform.h"
#include "ProcFs.h"

namespace kal {

std::string LinuxPlatform::ModulePath() {
    return procfs::ExePath("/proc/self/exe");
}

bool LinuxPlatform::AcquireInstanceLock(const std::string& name) {
    // Only a lock held by another process stops us; when no lock file can be
    // made at all we run unlocked rather than refuse to start.
    return instance_lock::Acquire(name) != instance_lock::Outcome::HeldElsewhere;
}

}  // namespace kal

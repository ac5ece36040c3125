// Tries the instance lock named argv[1] from a second process.
// Exit status: 0 taken, 3 held by another process.
#include "LinuxPlatform.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    kal::LinuxPlatform platform;
    return platform.AcquireInstanceLock(argv[1]) ? 0 : 3;
}

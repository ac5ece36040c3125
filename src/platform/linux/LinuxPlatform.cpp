#include "LinuxPlatform.h"

#include <utility>

#include "LogindPower.h"
#include "WindowMaximiser.h"
#include "X11Session.h"

namespace kal {

LinuxPlatform::LinuxPlatform()
    : x11_(std::make_unique<X11Session>()),
      power_(std::make_unique<LogindPower>()),
      maximiser_(std::make_unique<WindowMaximiser>()) {}

LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::EnableShutdownPrivilege() {
    // logind decides by polkit rules when the request arrives; nothing to enable.
}

void LinuxPlatform::RequestShutdown() {
    power_->PowerOff();
}

bool LinuxPlatform::Hibernate() {
    return power_->Hibernate();
}

void LinuxPlatform::SetPowerEventHandler(std::function<void(int)> handler) {
    power_->SetEventHandler(std::move(handler));
}

}  // namespace kal

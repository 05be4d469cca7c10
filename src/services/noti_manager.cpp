#include "services/noti_manager.hpp"

#include "platform/log.hpp"

void NotiManager::Initialize() {
    if (initialized_++ == 0) pellavo::log_debug("notifications: nothing to schedule yet");
}

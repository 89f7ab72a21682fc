#pragma once

#include "engine/messenger.h"

// The engine's messenger as the module sees it; set once by the module entry (or a test engine).
namespace platform {

void setMessenger(engine::Messenger *messenger);
engine::Messenger *messenger();
engine::MethodChannel channel(const char *name);

} // namespace platform

#pragma once

#include "services/platform/screen_info_service.h"

namespace engine {
class Messenger;
}

// Answers with preset screen values (a 1920 × 1080 screen at 100 % unless changed).
class FakeScreenInfo final
{
public:
    void install(engine::Messenger *messenger);

    platform::ScreenInfo info{QSize(1920, 1080), QRect(0, 0, 1920, 1040), 1.0, 96.0};
};

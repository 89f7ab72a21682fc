#pragma once

#include <qcoro/qcorotask.h>

namespace engine {
class Engine;
}

// The module's start-up: configuration, store binding, window, long-lived services, then the root view.
QCoro::Task<> appMain(engine::Engine *engine);

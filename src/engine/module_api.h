#pragma once

namespace engine {
class Engine;
}

// The application module exports one C entry with this signature; the engine calls it once the native
// services are registered. It returns 0 when the module started.
using ModuleEntryFunction = int (*)(engine::Engine *engine);

namespace engine {
inline constexpr const char *kModuleEntrySymbol = "ledgerbay_module_main";
}

#pragma once

namespace engine {
class Engine;
}

namespace runner::plugins {

// Registers the native halves of the five platform services, in the engine's order.
void registerPlugins(engine::Engine *engine);

} // namespace runner::plugins

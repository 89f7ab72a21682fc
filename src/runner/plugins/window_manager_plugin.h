#pragma once

namespace engine {
class Engine;
class PluginRegistrar;
} // namespace engine

namespace runner::plugins {

// Size, minimum size, centring, title, icon, show and focus of the top-level window.
void registerWindowManagerPlugin(engine::PluginRegistrar *registrar, engine::Engine *engine);

} // namespace runner::plugins

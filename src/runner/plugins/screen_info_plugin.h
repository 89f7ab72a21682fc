#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner::plugins {

// Logical size, available geometry, device pixel ratio and logical DPI of the screen the window is on.
void registerScreenInfoPlugin(engine::PluginRegistrar *registrar);

} // namespace runner::plugins

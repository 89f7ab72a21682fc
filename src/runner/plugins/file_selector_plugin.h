#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner::plugins {

// Open-file, save-file and folder dialogs over the top-level window. Each answers the chosen path,
// or null when the user cancels.
void registerFileSelectorPlugin(engine::PluginRegistrar *registrar);

} // namespace runner::plugins

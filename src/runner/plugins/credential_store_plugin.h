#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner::plugins {

// Reads, writes and deletes text values in the operating system's credential store. Reading a key that
// is not there answers null; any other failure of the store is a PlatformError.
void registerCredentialStorePlugin(engine::PluginRegistrar *registrar);

} // namespace runner::plugins

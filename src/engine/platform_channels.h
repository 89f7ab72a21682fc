#pragma once

// Channel names shared by the native services of the host and their halves in the module.
namespace engine::channels {
inline constexpr const char *kFileSelector = "ledgerbay/file_selector";
inline constexpr const char *kCredentialStore = "ledgerbay/credential_store";
inline constexpr const char *kPrinting = "ledgerbay/printing";
inline constexpr const char *kScreenInfo = "ledgerbay/screen_info";
inline constexpr const char *kWindowManager = "ledgerbay/window_manager";
} // namespace engine::channels

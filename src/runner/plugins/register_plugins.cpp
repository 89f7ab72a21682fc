/*
 * Asks the engine for one registrar per named plug-in and hands each to that service's
 * registration. The window manager also gets the engine itself, which it uses to wait for the
 * first frame.
 */
#include "runner/plugins/register_plugins.h"

#include "engine/engine.h"
#include "runner/plugins/credential_store_plugin.h"
#include "runner/plugins/file_selector_plugin.h"
#include "runner/plugins/printing_plugin.h"
#include "runner/plugins/screen_info_plugin.h"
#include "runner/plugins/window_manager_plugin.h"

namespace runner::plugins {

void registerPlugins(engine::Engine *engine)
{
    registerFileSelectorPlugin(engine->registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
    registerCredentialStorePlugin(engine->registrarForPlugin(QStringLiteral("CredentialStorePlugin")));
    registerPrintingPlugin(engine->registrarForPlugin(QStringLiteral("PrintingPlugin")));
    registerScreenInfoPlugin(engine->registrarForPlugin(QStringLiteral("ScreenInfoPlugin")));
    registerWindowManagerPlugin(engine->registrarForPlugin(QStringLiteral("WindowManagerPlugin")), engine);
}

} // namespace runner::plugins

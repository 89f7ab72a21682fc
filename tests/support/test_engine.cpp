/*
 * Builds a headless engine with a 1280×800 view and installs each fake platform service on the
 * messenger of its named plugin registrar. It then makes the engine's messenger the process-wide
 * platform messenger. The destructor clears that global only if it still points at this engine, so
 * a newer TestEngine's registration survives.
 */
#include "support/test_engine.h"

#include "services/platform/platform_messenger.h"

TestEngine::TestEngine(ModuleEntryFunction entry)
    : m_engine(engine::Engine::createWithEntry(engine::EngineProject{}, entry))
{
    auto *view = new engine::EngineView;
    view->resize(1280, 800);
    m_engine->attachView(view);
    // Registered in the host's order, each by its registrar.
    fileSelector.install(m_engine->registrarForPlugin(QStringLiteral("FileSelectorPlugin"))->messenger());
    credentialStore.install(
        m_engine->registrarForPlugin(QStringLiteral("CredentialStorePlugin"))->messenger());
    printer.install(m_engine->registrarForPlugin(QStringLiteral("PrintingPlugin"))->messenger());
    screenInfo.install(m_engine->registrarForPlugin(QStringLiteral("ScreenInfoPlugin"))->messenger());
    windowManager.install(m_engine->registrarForPlugin(QStringLiteral("WindowManagerPlugin"))->messenger());
    platform::setMessenger(m_engine->messenger());
}

TestEngine::~TestEngine()
{
    if (platform::messenger() == m_engine->messenger())
        platform::setMessenger(nullptr);
}

#pragma once

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_selector.h"
#include "support/fake_printer.h"
#include "support/fake_screen_info.h"
#include "support/fake_window_manager.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <memory>

// Hosts the module without a display: an engine with a view and fakes for the five platform services.
// While it lives, the module's platform calls (platform::channel) reach the fakes.
class TestEngine final
{
public:
    // entry: the module entry runModule() calls; none by default.
    explicit TestEngine(ModuleEntryFunction entry = nullptr);
    ~TestEngine();
    TestEngine(const TestEngine &) = delete;
    TestEngine &operator=(const TestEngine &) = delete;

    engine::Engine *engine() const { return m_engine.get(); }
    engine::EngineView *view() const { return m_engine->view(); }
    engine::Messenger *messenger() const { return m_engine->messenger(); }

    // Calls the entry once; its result (1 when there is no entry).
    int runModule() { return m_engine->run(); }

    FakeFileSelector fileSelector;
    FakeCredentialStore credentialStore;
    FakePrinter printer;
    FakeScreenInfo screenInfo;
    FakeWindowManager windowManager;

private:
    // Declared after the fakes: the engine and its handlers go first.
    std::unique_ptr<engine::Engine> m_engine;
};

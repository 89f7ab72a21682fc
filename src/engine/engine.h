#pragma once

#include "engine/engine_project.h"
#include "engine/messenger.h"
#include "engine/module_api.h"
#include "engine/plugin_registrar.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace engine {

class EngineView;

// Runs the application module inside a view: owns the messenger, the plug-in registrars and the module.
class Engine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Engine)

public:
    // Loads the module named by the project; null with *error set when it cannot be loaded.
    static std::unique_ptr<Engine> create(const EngineProject &project, QString *error);
    // An engine whose module entry is a function already linked in (tests host the module this way).
    static std::unique_ptr<Engine> createWithEntry(const EngineProject &project, ModuleEntryFunction entry);
    ~Engine() override;

    const EngineProject &project() const { return m_project; }
    Messenger *messenger() { return &m_messenger; }

    // The view the module draws into; set by the view controller before the module runs.
    EngineView *view() const;
    void attachView(EngineView *view);

    PluginRegistrar *registrarForPlugin(const QString &name);

    // Calls the module's entry once; returns its result (non-zero means it failed to start).
    int run();
    bool hasRun() const { return m_ran; }

    // Called once after the view's next frame is ready.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();

signals:
    void systemFontsChanged();

private:
    Engine(const EngineProject &project, ModuleEntryFunction entry, std::unique_ptr<QLibrary> library);

    EngineProject m_project;
    ModuleEntryFunction m_entry = nullptr;
    std::unique_ptr<QLibrary> m_library;
    Messenger m_messenger;
    QPointer<EngineView> m_view;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    bool m_ran = false;
};

} // namespace engine

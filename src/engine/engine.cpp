/*
 * Loads the application module as a shared library and calls its entry function with this engine.
 * The engine owns the messenger and one registrar per plug-in name. A view is attached with
 * attachView() before run(); registrars created earlier receive a null view. Destruction deletes
 * the view first, then the registrars.
 */
#include "engine/engine.h"

#include "engine/engine_view.h"

#include <QFileInfo>

namespace engine {

Engine::Engine(const EngineProject &project, ModuleEntryFunction entry, std::unique_ptr<QLibrary> library)
    : m_project(project)
    , m_entry(entry)
    , m_library(std::move(library))
{}

Engine::~Engine()
{
    // Module objects may live in the view; drop them before the library goes.
    if (m_view)
        delete m_view.data();
    m_registrars.clear();
    // The library stays mapped until exit: static objects of the module may still run destructors.
}

// There are three failure stages: no file at the path, load failure, and missing entry symbol.
// Each returns null and, when error is non-null, sets its own message.
std::unique_ptr<Engine> Engine::create(const EngineProject &project, QString *error)
{
    const QString path = project.applicationLibraryPath;
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Application module not found: %1").arg(path);
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(path);
    // Asks the loader to bind all symbols at load time, so unresolved symbols fail in load()
    // rather than at first use.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        if (error)
            *error = QStringLiteral("Application module %1 could not be loaded: %2")
                         .arg(path, library->errorString());
        return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntryFunction>(library->resolve(kModuleEntrySymbol));
    if (!entry) {
        if (error)
            *error = QStringLiteral("Application module %1 has no entry %2")
                         .arg(path, QString::fromLatin1(kModuleEntrySymbol));
        return nullptr;
    }
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<Engine>(new Engine(project, entry, std::move(library)));
}

std::unique_ptr<Engine> Engine::createWithEntry(const EngineProject &project, ModuleEntryFunction entry)
{
    return std::unique_ptr<Engine>(new Engine(project, entry, nullptr));
}

EngineView *Engine::view() const
{
    return m_view.data();
}

void Engine::attachView(EngineView *view)
{
    m_view = view;
}

// operator[] inserts an empty slot for a new name, which is then filled, so repeated names return
// the same registrar. It receives whatever view is attached at that moment, or null if none is.
PluginRegistrar *Engine::registrarForPlugin(const QString &name)
{
    auto &slot = m_registrars[name];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(name, &m_messenger, m_view.data());
    return slot.get();
}

// With no entry function it returns 1 without calling anything. After the first run, further calls
// return 0 without calling the entry again.
int Engine::run()
{
    if (m_ran || !m_entry)
        return m_ran ? 0 : 1;
    m_ran = true;
    return m_entry(this);
}

// The callback is dropped when no view is attached.
void Engine::setNextFrameCallback(std::function<void()> callback)
{
    if (m_view)
        m_view->addNextFrameCallback(std::move(callback));
}

void Engine::reloadSystemFonts()
{
    emit systemFontsChanged();
}

} // namespace engine

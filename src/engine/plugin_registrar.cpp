/*
 * Stores the plug-in's name, messenger and view; the view is held through a QPointer.
 */
#include "engine/plugin_registrar.h"

namespace engine {

PluginRegistrar::PluginRegistrar(QString name, Messenger *messenger, QWidget *view)
    : m_name(std::move(name))
    , m_messenger(messenger)
    , m_view(view)
{}

} // namespace engine

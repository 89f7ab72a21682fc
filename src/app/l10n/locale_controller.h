#pragma once

#include "core/change_notifier.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

// Holds the interface locale (always English) and puts an older Tamil preference back to English.
class LocaleController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocaleController)

public:
    static LocaleController &instance();
    static void resetForTesting();

    void init();
    bool isInitialised() const { return m_initialised; }
    const QLocale &locale() const { return m_locale; }

    // Where the preference file is read; nothing in a test run unless a test sets a path.
    static void setPreferencePathForTesting(std::optional<QString> path);

private:
    LocaleController() = default;
    std::optional<QString> _preferencePath();

    QLocale m_locale{QLocale::English, QLocale::UnitedStates};
    bool m_initialised = false;
};

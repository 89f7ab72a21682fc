/*
 * Keeps one process-wide locale controller, built on first request and destroyed only by the test
 * reset. init reads an optional JSON preference file and rewrites a stored Tamil choice ("ta") as
 * English (US) with a fresh timestamp. It then sets the locale to English (United States) whatever
 * the file held, and notifies listeners once, at the end of the first init.
 */
#include "l10n/locale_controller.h"

#include "core/app_paths.h"
#include "core/debug_log.h"
#include "format/date_time_text.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

namespace {
std::unique_ptr<LocaleController> &slot()
{
    static std::unique_ptr<LocaleController> s;
    return s;
}

struct PathOverride
{
    bool set = false;
    std::optional<QString> path;
};

PathOverride &pathOverride()
{
    static PathOverride o;
    return o;
}
} // namespace

LocaleController &LocaleController::instance()
{
    // Creates the controller lazily; after resetForTesting the next call builds a fresh,
    // uninitialised one.
    if (!slot())
        slot().reset(new LocaleController());
    return *slot();
}

void LocaleController::resetForTesting()
{
    slot().reset();
}

void LocaleController::setPreferencePathForTesting(std::optional<QString> path)
{
    // The flag is raised even for an absent path, and an absent path makes init read no file at
    // all.
    pathOverride() = {true, std::move(path)};
}

std::optional<QString> LocaleController::_preferencePath()
{
    if (pathOverride().set)
        return pathOverride().path;
    const QString support = app_paths::supportDirectory();
    if (support.isEmpty())
        return QDir::current().filePath(QStringLiteral("locale_preference.json"));
    return QDir(support).filePath(QStringLiteral("locale_preference.json"));
}

void LocaleController::init()
{
    // A second call does nothing, and does not notify listeners again.
    if (m_initialised)
        return;
    try {
        const std::optional<QString> path = _preferencePath();
        if (path && QFile::exists(*path)) {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            if (error.error != QJsonParseError::NoError)
                throw std::runtime_error(error.errorString().toStdString());
            if (doc.object().value(QStringLiteral("languageCode")).toString() == QLatin1String("ta")) {
                QJsonObject english;
                english.insert(QStringLiteral("languageCode"), QStringLiteral("en"));
                english.insert(QStringLiteral("countryCode"), QStringLiteral("US"));
                english.insert(QStringLiteral("updatedAt"), nowIsoText());
                // QSaveFile replaces the old file only when commit succeeds, so a failed write
                // leaves the previous content in place.
                QSaveFile out(*path);
                if (!out.open(QIODevice::WriteOnly))
                    throw std::runtime_error(out.errorString().toStdString());
                out.write(QJsonDocument(english).toJson(QJsonDocument::Compact));
                if (!out.commit())
                    throw std::runtime_error(out.errorString().toStdString());
            }
        }
    } catch (const std::exception &e) {
        // Any read, parse or write failure is only logged; init still sets the locale and marks
        // itself done.
        debugLog(QStringLiteral("LocaleController init error: ") + QString::fromUtf8(e.what()));
    }
    m_locale = QLocale(QLocale::English, QLocale::UnitedStates);
    m_initialised = true;
    notifyListeners();
}

/*
 * Parses, orders and prints versions. parse strips a leading "v", cuts the build at the first "+"
 * and then the pre-release at the first "-" of what remains, and requires exactly three parts made
 * only of digits. compareTo orders by the three numbers, then puts a release above its
 * pre-releases, then compares pre-release text. Build metadata is ignored by compareTo, operator==
 * and qHash.
 */
#include "services/updater/semantic_version.h"

#include "ledgerbay_version.h"

#include <QHashFunctions>
#include <QStringList>

SemanticVersion::SemanticVersion(qint64 major, qint64 minor, qint64 patch, std::optional<QString> preRelease,
                                 std::optional<QString> build)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
    , m_preRelease(std::move(preRelease))
    , m_build(std::move(build))
{}

// Example: "v1.2.3-beta.1+45" gives build "45", pre-release "beta.1" and numbers 1, 2, 3.
// "1.0.0+a-b" has build "a-b" and no pre-release. "1.2" throws. "1.2.3-" gives a pre-release that
// is present but empty.
SemanticVersion SemanticVersion::parse(const QString &text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        throw FormatError(QStringLiteral("Version string cannot be empty"));

    std::optional<QString> build;
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0) {
        build = rest.mid(plus + 1);
        rest.truncate(plus);
    }
    std::optional<QString> preRelease;
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        preRelease = rest.mid(dash + 1);
        rest.truncate(dash);
    }
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw FormatError(
            QStringLiteral("Invalid semantic version: \"%1\". Expected format: MAJOR.MINOR.PATCH").arg(text));
    qint64 numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts[i];
        // Digits only: no sign, blank or "0x"; a part too large for 64 bits fails the same way.
        bool ok = !part.isEmpty();
        for (const QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (ok)
            numbers[i] = part.toLongLong(&ok);
        if (!ok)
            throw FormatError(QStringLiteral("Invalid numeric version components in: \"%1\"").arg(text));
    }
    return SemanticVersion(numbers[0], numbers[1], numbers[2], std::move(preRelease), std::move(build));
}

std::optional<SemanticVersion> SemanticVersion::tryParse(const QString &text)
{
    try {
        // Only FormatError is caught; anything else still propagates.
        return parse(text);
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

SemanticVersion SemanticVersion::current()
{
    // The build number is carried as build metadata, with no pre-release.
    return SemanticVersion(LEDGERBAY_VERSION_MAJOR, LEDGERBAY_VERSION_MINOR, LEDGERBAY_VERSION_PATCH,
                           std::nullopt, QString::number(LEDGERBAY_BUILD_NUMBER));
}

int SemanticVersion::compareTo(const SemanticVersion &other) const
{
    if (m_major != other.m_major)
        return m_major < other.m_major ? -1 : 1;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor ? -1 : 1;
    if (m_patch != other.m_patch)
        return m_patch < other.m_patch ? -1 : 1;
    if (!m_preRelease && !other.m_preRelease)
        return 0;
    // A release is newer than its pre-release: 1.0.0 beats 1.0.0-rc.
    if (!m_preRelease)
        return 1;
    if (!other.m_preRelease)
        return -1;
    // Plain comparison by character code, as the published rule says (beta.10 before beta.9).
    const int c = QString::compare(*m_preRelease, *other.m_preRelease, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SemanticVersion::operator==(const SemanticVersion &other) const
{
    // 1.0.0+1 equals 1.0.0+2. A missing pre-release differs from an empty one.
    return m_major == other.m_major && m_minor == other.m_minor && m_patch == other.m_patch &&
           m_preRelease == other.m_preRelease;
}

QString SemanticVersion::displayVersion() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
    if (m_preRelease)
        text += QLatin1Char('-') + *m_preRelease;
    return text;
}

QString SemanticVersion::toString() const
{
    QString text = displayVersion();
    if (m_build)
        text += QLatin1Char('+') + *m_build;
    return text;
}

size_t qHash(const SemanticVersion &version, size_t seed)
{
    // has_value keeps "1.0.0" and "1.0.0-" apart, matching operator==.
    return qHashMulti(seed, version.major(), version.minor(), version.patch(),
                      version.preRelease().value_or(QString()), version.preRelease().has_value());
}

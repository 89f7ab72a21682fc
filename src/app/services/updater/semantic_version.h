#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

// A manifest or version text that breaks a rule; what() is the message shown after the caller's prefix.
class FormatError final : public std::runtime_error
{
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromStdString(what()); }
};

// MAJOR.MINOR.PATCH with an optional pre-release ("-...") and build ("+..."). Build metadata takes no
// part in ordering or equality.
class SemanticVersion final
{
public:
    SemanticVersion(qint64 major, qint64 minor, qint64 patch,
                    std::optional<QString> preRelease = std::nullopt,
                    std::optional<QString> build = std::nullopt);

    // Throws FormatError.
    static SemanticVersion parse(const QString &text);
    static std::optional<SemanticVersion> tryParse(const QString &text);
    // The running program's version, from the build.
    static SemanticVersion current();

    qint64 major() const { return m_major; }
    qint64 minor() const { return m_minor; }
    qint64 patch() const { return m_patch; }
    const std::optional<QString> &preRelease() const { return m_preRelease; }
    const std::optional<QString> &build() const { return m_build; }

    int compareTo(const SemanticVersion &other) const;
    bool isNewerThan(const SemanticVersion &other) const { return compareTo(other) > 0; }
    bool operator==(const SemanticVersion &other) const;

    QString displayVersion() const;
    QString toString() const;

private:
    qint64 m_major;
    qint64 m_minor;
    qint64 m_patch;
    std::optional<QString> m_preRelease;
    std::optional<QString> m_build;
};

size_t qHash(const SemanticVersion &version, size_t seed = 0);

// ledgerbay-release: makes the signing key of a publisher, and writes the signed release manifest of an
// installer (size, SHA-256, version, channel, address, notes).
//
//   ledgerbay-release keygen --private-key release.pem
//   ledgerbay-release manifest --installer setup.exe --version 1.4.0 --channel production
//       --url https://downloads.example.com/setup.exe --private-key release.pem
//       [--notes TEXT | --notes-file FILE] [--release-date ISO-8601] [--min-supported VERSION]
//       [--mandatory] [--out release_manifest.json]

#include "services/updater/installer_files.h"
#include "services/updater/manifest_signature.h"
#include "services/updater/update_manifest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

// Prefixes the program name, writes to stderr and exits with status 1. Because it never returns,
// callers can use it wherever a value would otherwise be needed.
[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "ledgerbay-release: " << message << Qt::endl;
    std::exit(1);
}

// Reads the whole file. A failure ends the program instead of returning an empty array, so callers
// never have to handle a missing key or notes file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure at
// any step leaves an existing file at the path untouched. Owner-only permissions are set before
// any bytes are written, for the private key.
void writeFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// Needs --private-key. It refuses to proceed if the path exists, writes the new private key in PEM
// form readable by the owner only, and prints the public key on stdout in KEY=value form.
int keygen(const QCommandLineParser &options)
{
    const QString path = options.value(QStringLiteral("private-key"));
    if (path.isEmpty())
        fail(QStringLiteral("--private-key is required"));
    // Checked before generating anything, because writeFile would otherwise silently replace an
    // existing key.
    if (QFileInfo::exists(path))
        fail(QStringLiteral("%1 exists already; a key is never overwritten").arg(path));
    const manifest_signature::KeyPair keys = manifest_signature::generateKeyPair();
    writeFile(path, keys.privatePem, true);
    QTextStream(stdout) << "UPDATE_PUBLIC_KEY=" << keys.publicBase64 << Qt::endl;
    return 0;
}

// Checks the options, hashes the installer and builds the manifest JSON. It then validates and
// signs the manifest, verifies the exact text it is about to write against the public key derived
// from the same private key, and only then writes it.
int manifest(const QCommandLineParser &options)
{
    // Each required option is checked in this order, so the first missing one is the one reported.
    for (const char *required : {"installer", "version", "channel", "url", "private-key"}) {
        if (options.value(QString::fromLatin1(required)).isEmpty())
            fail(QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    }
    const QString installer = options.value(QStringLiteral("installer"));
    // An empty result means the installer could not be read. The size and SHA-256 in the manifest
    // both come from this one reading.
    const auto digest = installer_files::digestOf(installer);
    if (!digest)
        fail(QStringLiteral("cannot read the installer %1").arg(installer));
    const QByteArray privatePem = readFile(options.value(QStringLiteral("private-key")));

    // When both are given, --notes-file replaces --notes entirely rather than adding to it.
    QString notes = options.value(QStringLiteral("notes"));
    if (options.isSet(QStringLiteral("notes-file")))
        notes = QString::fromUtf8(readFile(options.value(QStringLiteral("notes-file"))));
    // Without --release-date, the current UTC time in Qt::ISODate form is used. A given value is
    // passed through as typed and left to UpdateManifest::fromJson to accept or reject.
    const QString releaseDate = options.isSet(QStringLiteral("release-date"))
                                    ? options.value(QStringLiteral("release-date"))
                                    : QDateTime::currentDateTimeUtc().toString(Qt::ISODate);

    nlohmann::json object{{"schema_version", UpdateManifest::kSchemaVersion},
                          {"app_id", UpdateManifest::kAppId.toStdString()},
                          {"channel", options.value(QStringLiteral("channel")).toStdString()},
                          {"version", options.value(QStringLiteral("version")).toStdString()},
                          {"release_date", releaseDate.toStdString()},
                          {"download_url", options.value(QStringLiteral("url")).toStdString()},
                          {"byte_size", digest->size},
                          {"sha256", digest->sha256.toStdString()},
                          {"is_mandatory", options.isSet(QStringLiteral("mandatory"))}};
    // Notes that are empty or only whitespace leave release_notes out of the manifest altogether.
    if (!notes.trimmed().isEmpty())
        object["release_notes"] = notes.trimmed().toStdString();
    if (options.isSet(QStringLiteral("min-supported")))
        object["min_supported_version"] = options.value(QStringLiteral("min-supported")).toStdString();

    UpdateManifest manifest;
    QString publicKey;
    try {
        // The same rules the program applies: a manifest it would refuse is never written.
        manifest = UpdateManifest::fromJson(object);
        // The bytes that are signed come from the parsed manifest serialised again, not from the
        // hand-built object. As a result, whatever fromJson normalises is what the signature
        // covers.
        const nlohmann::json unsignedObject = nlohmann::json::parse(manifest.toJson().dump());
        manifest.signature =
            manifest_signature::sign(privatePem, UpdateManifest::canonicalBytes(unsignedObject));
        publicKey = manifest_signature::publicKeyOf(privatePem);
    } catch (const std::exception &e) {
        // Validation errors from fromJson and signing or key errors end up here as the program's
        // error message.
        fail(QString::fromUtf8(e.what()));
    }
    // The final text: JSON indented by two spaces, plus a trailing newline.
    const std::string text = manifest.toJson().dump(2) + "\n";
    try {
        // Parses the exact text that will be written and checks its signature. A manifest that
        // would not verify is rejected before any output file is touched.
        manifest_signature::checkManifest(nlohmann::json::parse(text), publicKey);
    } catch (const std::exception &e) {
        fail(QStringLiteral("the written manifest does not verify: ") + QString::fromUtf8(e.what()));
    }

    const QString out = options.value(QStringLiteral("out"));
    // Both "-" and an absent --out write to stdout. The summary below goes to stderr, so stdout
    // carries only the manifest.
    if (out.isEmpty() || out == QLatin1String("-"))
        std::fwrite(text.data(), 1, text.size(), stdout);
    else
        writeFile(out, QByteArray::fromStdString(text), false);
    QTextStream(stderr) << "Signed " << manifest.version.toString() << " ("
                        << update_channel::textValue(manifest.channel) << ", " << digest->size
                        << " bytes, sha256 " << digest->sha256 << ") for UPDATE_PUBLIC_KEY=" << publicKey
                        << Qt::endl;
    return 0;
}

} // namespace

// Registers the options shared by both commands, then dispatches on the single positional command.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a release signing key, or writes and signs the release "
                       "manifest of an installer."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("keygen or manifest"));
    parser.addOptions({
        {QStringLiteral("private-key"), QStringLiteral("Ed25519 private key (PEM)."), QStringLiteral("file")},
        {QStringLiteral("installer"), QStringLiteral("The installer file."), QStringLiteral("file")},
        {QStringLiteral("version"), QStringLiteral("Release version (MAJOR.MINOR.PATCH[-pre][+build])."),
         QStringLiteral("version")},
        {QStringLiteral("channel"), QStringLiteral("production or test."), QStringLiteral("channel")},
        {QStringLiteral("url"), QStringLiteral("Where the installer is downloaded from."),
         QStringLiteral("url")},
        {QStringLiteral("notes"), QStringLiteral("Release notes."), QStringLiteral("text")},
        {QStringLiteral("notes-file"), QStringLiteral("Release notes from a UTF-8 file."),
         QStringLiteral("file")},
        {QStringLiteral("release-date"), QStringLiteral("ISO-8601 date or date-time (now when absent)."),
         QStringLiteral("date")},
        {QStringLiteral("min-supported"), QStringLiteral("Oldest version that may update."),
         QStringLiteral("version")},
        {QStringLiteral("mandatory"), QStringLiteral("Mark the release mandatory.")},
        {QStringLiteral("out"), QStringLiteral("Manifest file to write (standard output when absent)."),
         QStringLiteral("file")},
    });
    // process() handles --help itself and exits on an unknown option.
    parser.process(app);
    const QStringList commands = parser.positionalArguments();
    // No command, or more than one, shows the help text and exits with status 2.
    if (commands.size() != 1)
        parser.showHelp(2);
    if (commands.front() == QLatin1String("keygen"))
        return keygen(parser);
    if (commands.front() == QLatin1String("manifest"))
        return manifest(parser);
    // fail() never returns, which is why main needs no final return.
    fail(QStringLiteral("unknown command %1").arg(commands.front()));
}

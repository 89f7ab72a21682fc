/*
 * Locates, generates and copies the benchmark stores. Folder arguments taken from the command line
 * live in g_arguments and outrank the environment in storeFolder(). ensureStore() builds a missing
 * store with the generator. StoreCopy puts a store's database in a temporary support folder and
 * resets DatabaseHelper, so the application opens the copy instead of any real store.
 */
#include "bench_stores.h"

#include "core/app_paths.h"
#include "database/database_helper.h"
#include "store_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

// Indexed by slot(). There are three entries, one per History value.
QString g_arguments[3];

int slot(History history)
{
    return static_cast<int>(history);
}

int months(History history)
{
    switch (history) {
    case History::TwoMonths:
        return 2;
    case History::OneYear:
        return 12;
    case History::FiveYears:
        break;
    }
    // FiveYears leaves the switch and lands here, giving 60 months.
    return 60;
}

} // namespace

const char *label(History history)
{
    switch (history) {
    case History::TwoMonths:
        return "2m";
    case History::OneYear:
        return "1y";
    case History::FiveYears:
        break;
    }
    return "5y";
}

void takeStoreArguments(int &argc, char **argv)
{
    // The arguments are compacted in place, and argv[0] always stays. For example, {prog,
    // --store-5y=/x, -v} becomes {prog, -v} with argc 2, and /x is remembered for FiveYears.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (History history : {History::TwoMonths, History::FiveYears, History::OneYear}) {
            const std::string prefix = std::string("--store-") + label(history) + "=";
            if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
                g_arguments[slot(history)] = QString::fromLocal8Bit(argv[i] + prefix.size());
                taken = true;
            }
        }
        if (!taken)
            argv[kept++] = argv[i];
    }
    argc = kept;
}

QString storeFolder(History history)
{
    if (!g_arguments[slot(history)].isEmpty())
        return g_arguments[slot(history)];
    const QString variable =
        QStringLiteral("LEDGERBAY_BENCH_STORE_") + QString::fromLatin1(label(history)).toUpper();
    if (const QString folder = qEnvironmentVariable(variable.toLatin1().constData()); !folder.isEmpty())
        return folder;
    QString cache = qEnvironmentVariable("LEDGERBAY_BENCH_CACHE");
    // LEDGERBAY_BENCH_DEFAULT_CACHE is a compile-time definition.
    if (cache.isEmpty())
        cache = QStringLiteral(LEDGERBAY_BENCH_DEFAULT_CACHE);
    return QDir(cache).filePath(QStringLiteral("store-") + QLatin1String(label(history)));
}

void ensureStore(History history)
{
    const QString folder = storeFolder(history);
    // An existing business.db is taken as a complete store and left untouched.
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("business.db"))))
        return;
    StoreGenerator::Options options;
    options.months = months(history);
    options.seed = 1;
    options.lastDay = QDate(2025, 12, 31);
    std::fprintf(stderr, "Generating the %s store in %s\n", label(history), qPrintable(folder));
    int lastPercent = -1;
    const StoreGenerator::Summary summary =
        StoreGenerator::generateStore(folder, options, [&](const StoreGenerator::Progress &p) {
            // Progress is printed only when the whole percentage changes. For example, day 30 of
            // 60 prints 50, and '\r' overwrites the previous figure.
            const int percent = p.dayIndex * 100 / p.days;
            if (percent != lastPercent) {
                lastPercent = percent;
                std::fprintf(stderr, "\r  %3d%%  %lld sale bills", percent,
                             static_cast<long long>(p.counts.sales));
            }
        });
    std::fprintf(stderr, "\n  done in %.1f s: %lld sale bills, %lld purchase bills\n",
                 summary.elapsedMs / 1000.0, static_cast<long long>(summary.counts.sales),
                 static_cast<long long>(summary.counts.purchases));
}

StoreCopy::StoreCopy(History history)
    : StoreCopy(storeFolder(history))
{}

StoreCopy::StoreCopy(const QString &folder, bool open)
{
    // m_folder is already constructed at this point. It is a fresh QTemporaryDir, so failing to
    // create one is the only way it can be invalid.
    if (!m_folder.isValid())
        throw std::runtime_error("Cannot create a temporary folder");
    // One folder down, so no older installation beside it can be taken over when the store opens.
    const QString support = QDir(m_folder.path()).filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    const QString source = QDir(folder).filePath(QStringLiteral("business.db"));
    const QString target = path();
    if (!QFile::copy(source, target))
        throw std::runtime_error("Cannot copy " + source.toStdString() + " to " + target.toStdString());
    // On disk before the store opens, so a durable commit does not also wait for the copy's own writeback.
    QFile copied(target);
    if (copied.open(QIODevice::ReadWrite))
        ::fsync(copied.handle());
    // The reset comes before the support directory is switched, so the next
    // DatabaseHelper::instance() opens the copy rather than keeping an earlier store.
    DatabaseHelper::resetForTesting();
    app_paths::setSupportDirectoryForTesting(support);
    if (open)
        DatabaseHelper::instance().database();
}

QString StoreCopy::path() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("support/business.db"));
}

// The store is closed here, before m_folder is destroyed after this body, so the database is shut
// before its temporary folder is deleted.
StoreCopy::~StoreCopy()
{
    DatabaseHelper::resetForTesting();
}

} // namespace bench

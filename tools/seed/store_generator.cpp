/*
 * Builds a new store in a given folder by running the shop simulation against a hidden work folder
 * and moving the finished database file into place. generateStore checks its input and refuses to
 * overwrite an existing store, points the application's support folder and the database singleton
 * at the work folder, runs the simulation and gathers counts from the finished tables. Restore
 * undoes the clock and database hold when the inner block ends, which happens before the file is
 * moved.
 */
#include "store_generator.h"

#include "core/app_paths.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "shop_simulation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Undoes the generator's hold on the clock and the store, whatever happens.
struct Restore
{
    // Runs on leaving the block both normally and when an exception passes through, so later code
    // never sees the simulated clock or the work store.
    ~Restore()
    {
        setClockForTesting({});
        DatabaseHelper::resetForTesting();
    }
};

std::int64_t count(const QString &table)
{
    // The table name is formatted into the SQL, so only the fixed names below are passed.
    return asInt(DatabaseHelper::instance()
                     .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))
                     .front()
                     .value(u"n"));
}

} // namespace

StoreGenerator::Summary StoreGenerator::generateStore(const QString &folder, const Options &options,
                                                      const ProgressCallback &progress)
{
    if (options.months < 1 || options.products < 1)
        throw std::runtime_error("The history needs at least one month and one product");
    const QDir target(folder);
    if (!QDir().mkpath(target.absolutePath()))
        throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    const QString storePath = target.absoluteFilePath(QStringLiteral("business.db"));
    // An existing store is never overwritten.
    if (QFileInfo::exists(storePath))
        throw std::runtime_error(storePath.toStdString() + " already exists; choose an empty folder");

    // The store is made two folders down, where no older installation can be taken over, and moved
    // into place when complete.
    QDir work(target.absoluteFilePath(QStringLiteral(".ledgerbay-seed")));
    // Clears anything left by an earlier run that stopped partway.
    work.removeRecursively();
    if (!QDir().mkpath(work.absoluteFilePath(QStringLiteral("store"))))
        throw std::runtime_error("Cannot create " + work.absolutePath().toStdString());
    const QString workFolder = work.absoluteFilePath(QStringLiteral("store"));

    QElapsedTimer timer;
    timer.start();
    Summary summary;
    {
        Restore restore;
        app_paths::setSupportDirectoryForTesting(workFolder);
        // The singleton is reset after the folder changes, so the instance below opens the store
        // in the work folder.
        DatabaseHelper::resetForTesting();
        DatabaseHelper &db = DatabaseHelper::instance();
        try {
            shop::ShopSimulation simulation(options, progress);
            simulation.run();
            summary.firstDay = simulation.firstDay();
            summary.lastDay = simulation.lastDay();
            summary.counts = simulation.counts();
            summary.counts.products = count(QStringLiteral("products"));
            summary.counts.buyers = count(QStringLiteral("customers"));
            summary.counts.sellers = count(QStringLiteral("vendors"));
            summary.batchesHoldingStock =
                asInt(db.rawQuery(QStringLiteral(
                                      "SELECT COUNT(*) AS n FROM stock_batches WHERE remaining_quantity > 0"))
                          .front()
                          .value(u"n"));
            // A DELETE journal leaves the store as a single file once its transactions end, which
            // the one rename below relies on.
            if (options.fastWrites)
                db.database().execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        } catch (...) {
            // On failure the partial work folder is removed before the exception goes on to the
            // caller.
            DatabaseHelper::resetForTesting();
            work.removeRecursively();
            throw;
        }
    }
    // This runs after the block has closed, so Restore's reset of the store has already run before
    // the file is moved.
    if (!QFile::rename(QDir(workFolder).filePath(QStringLiteral("business.db")), storePath))
        throw std::runtime_error("Cannot move the new store to " + storePath.toStdString());
    work.removeRecursively();
    app_paths::setSupportDirectoryForTesting(target.absolutePath());

    summary.path = storePath;
    summary.bytes = QFileInfo(storePath).size();
    summary.elapsedMs = timer.elapsed();
    return summary;
}

#pragma once

#include <QString>
#include <QTemporaryDir>

// The generated stores the benchmarks run on, and private copies of them.
namespace bench {

enum class History
{
    TwoMonths,
    FiveYears,
    OneYear
};

// "2m", "5y" or "1y".
const char *label(History history);

// Removes --store-2m=DIR, --store-5y=DIR and --store-1y=DIR from the arguments and remembers them.
void takeStoreArguments(int &argc, char **argv);

// The folder of a store: the argument, else LEDGERBAY_BENCH_STORE_2M / _5Y / _1Y, else store-2m /
// store-5y / store-1y in LEDGERBAY_BENCH_CACHE or, without it, the build's bench-stores folder.
QString storeFolder(History history);

// Generates the store (seed 1, history ending 2025-12-31) when its folder holds no business.db;
// the five-year store takes a few minutes. Prints progress on stderr.
void ensureStore(History history);

// A private copy of a store opened as the application's store, so DatabaseHelper::instance() works on
// it; every copy starts from the same history. The destructor closes the store and deletes the copy.
class StoreCopy final
{
public:
    explicit StoreCopy(History history);
    // A copy of the business.db in `folder`, opened unless `open` is false.
    explicit StoreCopy(const QString &folder, bool open = true);
    // The copy's business.db.
    QString path() const;
    ~StoreCopy();
    StoreCopy(const StoreCopy &) = delete;
    StoreCopy &operator=(const StoreCopy &) = delete;

private:
    QTemporaryDir m_folder;
};

} // namespace bench

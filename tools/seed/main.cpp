/*
 * Command-line front end for the store generator. It checks the options and turns them into
 * StoreGenerator::Options, then runs generateStore with a progress callback and prints a summary
 * of the counts it returns. An option error exits with status 2 and a failed generation exits with
 * status 1. Progress goes to stderr. On a terminal it is one line rewritten in place at most every
 * 250 ms. When stderr is redirected it is one line for each tenth of the history. The summary goes
 * to stdout.
 */
#include "store_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// Groups thousands in the English style, so 150000 becomes "150,000".
QString number(std::int64_t value)
{
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(value));
}

// Under a minute it shows tenths: 12345 ms gives 12 s and (345)/100 = 3, that is "12.3 s". From a
// minute on it pads the seconds: 125000 ms gives "2 min 05 s".
QString duration(std::int64_t ms)
{
    const std::int64_t seconds = ms / 1000;
    if (seconds < 60)
        return QStringLiteral("%1.%2 s").arg(seconds).arg((ms % 1000) / 100);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Flushes after every write so that a progress line without a newline appears at once.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Rejects text that is not a whole number, and anything below 1, exiting with status 2 like the
// other option errors. --products and --sales-per-day have defaults, so they always reach this
// check with a value.
int positive(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1) {
        print(stderr, QStringLiteral("ledgerbay-seed: --%1 needs a whole number of at least 1\n").arg(name));
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgerbay-seed"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds a shop's store (business.db) with years of trade: products, buyers, sellers, purchase and "
        "sale "
        "bills with FIFO stock, line corrections and payments, each recorded through the application's own "
        "ledger operations.\n\n"
        "While it works, the generator's connection runs with PRAGMA synchronous = OFF, PRAGMA journal_mode "
        "= "
        "MEMORY and a 256 MB page cache, and commits a day of bills at a time; the store is built in a work "
        "folder inside DIR and moved to DIR/business.db only when complete (journal mode DELETE, as the "
        "application keeps it). --durable-writes keeps the application's own settings instead.\n\n"
        "  ledgerbay-seed --years 1 --out /tmp/demo        about 30k sale bills, ~20 s\n"
        "  ledgerbay-seed --years 5 --out /tmp/five-years  about 150k sale bills, 40k purchase bills, ~1 "
        "min"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("Folder to write business.db into (must not hold one)."),
         QStringLiteral("DIR")},
        {QStringLiteral("years"), QStringLiteral("Length of the history in years."), QStringLiteral("N")},
        {QStringLiteral("months"), QStringLiteral("Length of the history in months (default 12)."),
         QStringLiteral("N")},
        {QStringLiteral("seed"),
         QStringLiteral("Random seed; the same seed and last day give the same store "
                        "(default 1)."),
         QStringLiteral("S"), QStringLiteral("1")},
        {QStringLiteral("products"), QStringLiteral("Number of products (default 2000)."),
         QStringLiteral("N"), QStringLiteral("2000")},
        {QStringLiteral("sales-per-day"), QStringLiteral("Mean sale bills a day (default 82)."),
         QStringLiteral("N"), QStringLiteral("82")},
        {QStringLiteral("last-day"), QStringLiteral("Last day of the history (default yesterday)."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("durable-writes"), QStringLiteral("Keep the application's disk flushes and journal "
                                                          "while generating (slower).")},
    });
    parser.process(app);

    if (!parser.isSet(QStringLiteral("out"))) {
        print(stderr, QStringLiteral("ledgerbay-seed: --out DIR is required (see --help)\n"));
        return 2;
    }
    StoreGenerator::Options options;
    // When neither option is given, options.months keeps the default set in Options.
    if (parser.isSet(QStringLiteral("years")) && parser.isSet(QStringLiteral("months"))) {
        print(stderr, QStringLiteral("ledgerbay-seed: give --years or --months, not both\n"));
        return 2;
    }
    // Years become months, so --years 5 sets 60.
    if (parser.isSet(QStringLiteral("years")))
        options.months = 12 * positive(parser, QStringLiteral("years"));
    else if (parser.isSet(QStringLiteral("months")))
        options.months = positive(parser, QStringLiteral("months"));
    bool ok = false;
    options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        print(stderr, QStringLiteral("ledgerbay-seed: --seed needs a whole number\n"));
        return 2;
    }
    options.products = positive(parser, QStringLiteral("products"));
    options.salesPerDay = positive(parser, QStringLiteral("sales-per-day"));
    if (parser.isSet(QStringLiteral("last-day"))) {
        // Qt::ISODate accepts only YYYY-MM-DD here. An impossible day, such as the 30th of
        // February, yields an invalid QDate and is rejected.
        options.lastDay = QDate::fromString(parser.value(QStringLiteral("last-day")), Qt::ISODate);
        if (!options.lastDay.isValid()) {
            print(stderr, QStringLiteral("ledgerbay-seed: --last-day needs a date as YYYY-MM-DD\n"));
            return 2;
        }
    }
    // Fast writes are the default. --durable-writes turns them off.
    options.fastWrites = !parser.isSet(QStringLiteral("durable-writes"));

    // Decided once. It selects both the throttling rule and whether the progress line is rewritten
    // in place.
    const bool terminal = isatty(fileno(stderr)) != 0;
    QElapsedTimer clock;
    clock.start();
    // -1 means nothing has been shown yet, so the first report on a terminal always prints.
    std::int64_t lastShown = -1;
    int lastTenth = -1;
    auto progress = [&](const StoreGenerator::Progress &p) {
        // Runs from 0 to 10: day 73 of 365 gives 730/365 = 2.
        const int tenth = p.dayIndex * 10 / p.days;
        const bool done = p.dayIndex == p.days;
        // On a terminal, a report is skipped if it comes within 250 ms of the last one shown.
        // Otherwise a report is skipped while it falls in the same tenth as the last one. The
        // final day (dayIndex == days) always prints.
        if (terminal ? (!done && lastShown >= 0 && clock.elapsed() - lastShown < 250)
                     : (tenth == lastTenth && !done))
            return;
        lastShown = clock.elapsed();
        lastTenth = tenth;
        const QString line = QStringLiteral("%1  day %2/%3 (%4%)  sales %5  purchases %6  payments %7  %8")
                                 .arg(p.day.toString(Qt::ISODate))
                                 .arg(p.dayIndex)
                                 .arg(p.days)
                                 .arg(p.dayIndex * 100 / p.days)
                                 .arg(number(p.counts.sales), number(p.counts.purchases),
                                      number(p.counts.payments), duration(clock.elapsed()));
        // "\r" returns to the start of the line and the ANSI sequence "\x1b[K" erases the rest of
        // it, so a shorter line leaves no trace of the previous one. The newline comes only at the
        // end.
        print(stderr, terminal ? QStringLiteral("\r") + line + QStringLiteral("\x1b[K") +
                                     (done ? QStringLiteral("\n") : QString())
                               : line + QLatin1Char('\n'));
    };

    try {
        const StoreGenerator::Summary s =
            StoreGenerator::generateStore(parser.value(QStringLiteral("out")), options, progress);
        const StoreGenerator::Counts &c = s.counts;
        // The size in MB is integer division, so it rounds down.
        print(stdout,
              QStringLiteral("Store          %1 (%2 MB)\n"
                             "History        %3 to %4\n"
                             "Products       %5, buyers %6, sellers %7\n"
                             "Purchase bills %8 with %9 lines (stock batches), %10 batches still hold stock\n"
                             "Sale bills     %11 with %12 lines\n"
                             "Payments       %13\n"
                             "Corrections    %14 sale lines, %15 purchase lines\n"
                             "Elapsed        %16\n")
                  .arg(s.path)
                  .arg(s.bytes / (1024 * 1024))
                  .arg(s.firstDay.toString(Qt::ISODate), s.lastDay.toString(Qt::ISODate), number(c.products),
                       number(c.buyers), number(c.sellers), number(c.purchases), number(c.purchaseLines))
                  .arg(number(s.batchesHoldingStock), number(c.sales), number(c.saleLines),
                       number(c.payments), number(c.saleCorrections), number(c.purchaseCorrections),
                       duration(s.elapsedMs)));
    } catch (const std::exception &e) {
        // An interrupted progress line has no newline yet, so one is added before the error
        // message.
        if (terminal)
            print(stderr, QStringLiteral("\n"));
        print(stderr, QStringLiteral("ledgerbay-seed: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}

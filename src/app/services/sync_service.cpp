/*
 * Copies the products, vendors and customers tables into one JSON object with an export time, and
 * adds a file like that back into the store. Export reads each table whole through DatabaseHelper,
 * turns each value into JSON with valueToJson and writes the result through QSaveFile. Import
 * parses the file and checks its shape before it opens a transaction. Inside the transaction it
 * adds products whose lower-cased name is new, then vendors and customers through importParties.
 * Every error goes through fail as a std::runtime_error, so a bad entry also ends the
 * transaction's lambda.
 */
#include "services/sync_service.h"

#include "core/value_json.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "models/product_model.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// [[noreturn]] lets callers such as toValue end on this call without a return statement.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// A file value as the store keeps it: booleans as 1 and 0.
Value toValue(const Json &value, const QString &where)
{
    // Integers are tested before other numbers, so 5 stays an int64 and 2.5 becomes a double.
    // Arrays and objects fall through to fail, which names where they were found.
    if (value.is_null())
        return std::monostate{};
    if (value.is_boolean())
        return std::int64_t(value.get<bool>() ? 1 : 0);
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    fail(QStringLiteral("%1 is neither text, a number nor a flag").arg(where));
}

// Each row becomes one JSON object keyed by column name. ordered_json keeps the row's column
// order, and an empty table yields [].
Json readTable(DatabaseHelper &db, const QString &table)
{
    Json rows = Json::array();
    for (const Row &row : db.query(table)) {
        Json object = Json::object();
        for (const auto &[column, value] : row)
            object[column.toStdString()] = valueToJson(value);
        rows.push_back(std::move(object));
    }
    return rows;
}

// Keeps only digit characters, so "+1 (555) 010" becomes "1555010". Text without digits gives an
// empty string, which PartyIndex treats as no phone.
QString digits(const QString &phone)
{
    QString out;
    for (QChar c : phone)
        if (c.isDigit())
            out.append(c);
    return out;
}

// The parties of a table as the import matches them. A phone counts only by its digits and only when it
// has some; a name matches unless the two phones are two different real numbers.
class PartyIndex
{
public:
    // Names are lower-cased, so lookups ignore case. Every party adds its digits to the name's
    // list, even when they are empty, but only non-empty digits join the phone set.
    void add(const QString &name, const QString &phone)
    {
        const QString number = digits(phone);
        m_byName[name.toLower()].append(number);
        if (!number.isEmpty())
            m_phones.insert(number);
    }
    // Example: the index holds ("Stall One", "98-76"). ("stall one", "") matches because the new
    // entry has no number. ("STALL ONE", "1234") does not, since 9876 and 1234 differ and 1234 is
    // not a known phone.
    bool matches(const QString &name, const QString &phone) const
    {
        const QString number = digits(phone);
        // A known phone matches whatever the name is.
        if (!number.isEmpty() && m_phones.contains(number))
            return true;
        const auto it = m_byName.constFind(name.toLower());
        if (it == m_byName.constEnd())
            return false;
        // The name match fails only when both sides have digits and they differ for every stored
        // party of that name.
        for (const QString &other : *it)
            if (number.isEmpty() || other.isEmpty() || other == number)
                return true;
        return false;
    }

private:
    // Lower-cased name to the phone digits of every party with that name, empty strings included.
    QHash<QString, QStringList> m_byName;
    // Every non-empty digit string added so far.
    QSet<QString> m_phones;
};

// A missing key or a non-text value gives an empty string, so a phone stored as a JSON number
// counts as no phone.
QString textOf(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A key that is present but null counts as missing. The returned reference points into entry.
const Json &required(const Json &entry, const char *key, const QString &where)
{
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        fail(QStringLiteral("%1 has no \"%2\"").arg(where, QLatin1String(key)));
    return *it;
}

QString requiredText(const Json &entry, const char *key, const QString &where)
{
    const Json &value = required(entry, key, where);
    if (!value.is_string())
        fail(QStringLiteral("%1: \"%2\" is not text").arg(where, QLatin1String(key)));
    return QString::fromStdString(value.get<std::string>());
}

// Integers are accepted as well and come back as double.
double requiredNumber(const Json &entry, const char *key, const QString &where)
{
    const Json &value = required(entry, key, where);
    if (!value.is_number())
        fail(QStringLiteral("%1: \"%2\" is not a number").arg(where, QLatin1String(key)));
    return value.get<double>();
}

// A null result or an invalid date throws, and the message quotes the original text.
QDateTime requiredDate(const Json &entry, const char *key, const QString &where)
{
    const QString text = requiredText(entry, key, where);
    const std::optional<QDateTime> date = asDateOrNull(Value(text));
    if (!date || !date->isValid())
        fail(QStringLiteral("%1: \"%2\" is not a date: %3").arg(where, QLatin1String(key), text));
    return *date;
}

// A missing key yields nullptr, so the import skips that table. A key that is present but not a
// list fails before any transaction starts.
const Json *section(const Json &file, const char *key)
{
    const auto it = file.find(key);
    if (it == file.end())
        return nullptr;
    if (!it->is_array())
        fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    return &*it;
}

// Returns 0 for a missing section. Existing rows feed the index first. Each new party is added to
// the index right after its insert, so a party repeated within the same file is added only once.
std::int64_t importParties(Executor &ex, const Json *entries, const QString &table,
                           const QStringList &columns)
{
    if (!entries)
        return 0;
    PartyIndex index;
    for (const Row &row :
         ex.query(table, {{QStringLiteral("name"), QStringLiteral("phone")}, {}, {}, {}, {}}))
        index.add(asString(row.value(u"name")), asString(row.value(u"phone")));
    std::int64_t added = 0;
    int n = 0;
    for (const Json &entry : *entries) {
        ++n;
        // Entries are counted from 1, giving messages such as "vendors entry 3: ...".
        const QString where = QStringLiteral("%1 entry %2").arg(table).arg(n);
        if (!entry.is_object())
            fail(where + QStringLiteral(" is not an object"));
        const QString name = textOf(entry, "name");
        const QString phone = textOf(entry, "phone");
        if (index.matches(name, phone))
            continue;
        Row values;
        // Only the listed columns are copied, and only those the entry has. Other keys are
        // ignored, and an array or object value fails through toValue.
        for (const QString &column : columns) {
            const auto it = entry.find(column.toStdString());
            if (it != entry.end())
                values.append(column, toValue(*it, QStringLiteral("%1: \"%2\"").arg(where, column)));
        }
        ex.insert(table, values);
        index.add(name, phone);
        ++added;
    }
    return added;
}

} // namespace

// All three tables are read before the disk is touched. mkpath creates any missing parent folders,
// and dump(2) indents by two spaces.
QCoro::Task<QString> SyncService::exportData(QString path)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const Json file = {{"products", readTable(db, QStringLiteral("products"))},
                       {"vendors", readTable(db, QStringLiteral("vendors"))},
                       {"customers", readTable(db, QStringLiteral("customers"))},
                       {"exported_at", nowIsoText().toStdString()}};
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        fail(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Could not write %1: %2").arg(path, out.errorString()));
    const std::string text = file.dump(2);
    out.write(text.data(), qint64(text.size()));
    // QSaveFile replaces the target only here; until then the old file stays as it was.
    if (!out.commit())
        fail(QStringLiteral("Could not write %1: %2").arg(path, out.errorString()));
    co_return path;
}

QCoro::Task<SyncService::ImportCounts> SyncService::importData(QString path)
{
    QFile in(path);
    // This check comes first, so a missing path or a folder reports "File not found" rather than
    // an open error.
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("File not found at ") + path);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read %1: %2").arg(path, in.errorString()));
    const QByteArray bytes = in.readAll();
    Json file;
    try {
        // The parser's exception becomes a runtime_error carrying the parser's own text.
        file = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::parse_error &e) {
        fail(QStringLiteral("The file is not valid JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!file.is_object())
        fail(QStringLiteral("The file does not hold a JSON object"));
    // All three sections are located before the transaction, so a shape error leaves nothing
    // opened.
    const Json *products = section(file, "products");
    const Json *vendors = section(file, "vendors");
    const Json *customers = section(file, "customers");

    DatabaseHelper &db = DatabaseHelper::instance();
    // All three tables share one transaction. A fail call inside the lambda propagates out of
    // db.transaction.
    const ImportCounts counts = db.transaction([&](Executor &ex) {
        ImportCounts added;
        if (products) {
            // Existing product names, lower-cased, so the duplicate check ignores case.
            QSet<QString> names;
            for (const Row &row :
                 ex.query(QStringLiteral("products"), {{QStringLiteral("name")}, {}, {}, {}, {}}))
                names.insert(asString(row.value(u"name")).toLower());
            int n = 0;
            for (const Json &entry : *products) {
                const QString where = QStringLiteral("products entry %1").arg(++n);
                if (!entry.is_object())
                    fail(where + QStringLiteral(" is not an object"));
                ProductModel product;
                // The name is read and checked before the other fields, so a duplicate entry that
                // lacks, say, "unit" is skipped and never fails.
                product.name = requiredText(entry, "name", where);
                if (names.contains(product.name.toLower()))
                    continue;
                product.unit = requiredText(entry, "unit", where);
                product.defaultSellingPrice = requiredNumber(entry, "default_selling_price", where);
                product.minimumStockLevel = requiredNumber(entry, "minimum_stock_level", where);
                const auto description = entry.find("description");
                if (description != entry.end() && description->is_string())
                    product.description = QString::fromStdString(description->get<std::string>());
                const auto active = entry.find("is_active");
                // A missing key makes the product inactive. true and 1 make it active; false, 0 or
                // 2 make it inactive.
                product.isActive = active != entry.end() && asInt(toValue(*active, where)) == 1;
                product.createdAt = requiredDate(entry, "created_at", where);
                product.updatedAt = requiredDate(entry, "updated_at", where);
                // A missing, non-text or empty sku leads to a generated one.
                product.sku = textOf(entry, "sku");
                if (product.sku.isEmpty()) {
                    // The next free "SYNC-" number from now: two products in one millisecond both fit.
                    std::int64_t stamp = QDateTime::currentMSecsSinceEpoch();
                    // Example: at stamp 5000, if SYNC-5000 is already taken, the loop tries
                    // SYNC-5001 and so on until a query finds no row.
                    do
                        product.sku = QStringLiteral("SYNC-%1").arg(stamp++);
                    while (!ex.rawQuery(QStringLiteral("SELECT 1 FROM products WHERE sku = ?"), {product.sku})
                                .empty());
                }
                ex.insert(QStringLiteral("products"), product.toMap());
                // Recording the name skips later entries with the same name in this file.
                names.insert(product.name.toLower());
                ++added.products;
            }
        }
        // Vendors take no gst_number, notes or is_active, even when the file has them.
        added.vendors = importParties(ex, vendors, QStringLiteral("vendors"),
                                      {QStringLiteral("name"), QStringLiteral("phone"),
                                       QStringLiteral("email"), QStringLiteral("address"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at")});
        added.customers = importParties(
            ex, customers, QStringLiteral("customers"),
            {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("email"),
             QStringLiteral("address"), QStringLiteral("gst_number"), QStringLiteral("notes"),
             QStringLiteral("is_active"), QStringLiteral("created_at"), QStringLiteral("updated_at")});
        return added;
    });
    co_return counts;
}

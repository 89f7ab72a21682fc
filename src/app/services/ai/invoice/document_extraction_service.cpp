/*
 * Reads a supplier invoice from a file into ExtractedInvoiceData, checks it against stored
 * vendors, products and purchases, and posts an accepted result as a pending purchase.
 * extractInvoice first checks the file. For PDFs and images, when cloud AI is verified, it tries
 * the cloud reader. It falls back to the local readers on a worker thread when the cloud path is
 * skipped or throws. enrichAndValidate then matches supplier and products, recomputes line and
 * invoice totals, and has validate fill the errors and warnings from the enriched data. post
 * writes the vendor, the purchase and its items inside one database transaction callback.
 */
#include "services/ai/invoice/document_extraction_service.h"

#include "core/clock.h"
#include "core/current_user.h"
#include "core/debug_log.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/cloud_ai_provider_service.h"
#include "services/ai/invoice/invoice_document_reader.h"
#include "services/ai/invoice/invoice_text_parser.h"
#include "services/ai/models/ai_provider_type.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace {

// The dot must come after the last forward or back slash, so a dot in a folder name gives no
// extension. "scans.v2/invoice" yields empty, "Bill.PDF" yields "pdf", and "bill." yields an empty
// string.
QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot + 1).toLower();
}

// Amounts in notes always carry two decimals, so 99.9 is shown as 99.90.
QString money(double value)
{
    return QStringLiteral("₹") + QString::number(value, 'f', 2);
}

// Lines are numbered from 1 for the reader, though the index starts at 0.
QString lineName(std::size_t index, const ExtractedInvoiceItem &item)
{
    return item.description.isEmpty()
               ? QStringLiteral("Line %1").arg(index + 1)
               : QStringLiteral("Line %1 (\"%2\")").arg(index + 1).arg(item.description);
}

// Names are compared after collapsing whitespace runs and lower-casing, so "ABC  Traders " and
// "abc traders" are equal.
QString folded(const QString &s)
{
    return s.simplified().toLower();
}

} // namespace

DocumentExtractionService &DocumentExtractionService::instance()
{
    static DocumentExtractionService service;
    return service;
}

// The checks run in order (existence, extension, size) and return the first failure's message.
// nullopt means the file passed all three.
std::optional<QString> DocumentExtractionService::checkFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("Selected file does not exist at ") + path;
    const QString extension = extensionOf(path);
    static const QStringList allowed = {QStringLiteral("pdf"),  QStringLiteral("png"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("txt"), QStringLiteral("csv"),
                                        QStringLiteral("json")};
    if (!allowed.contains(extension))
        return QStringLiteral("Unsupported file format (") + extension +
               QStringLiteral("). Please upload a PDF, PNG, JPG, or structured invoice file.");
    if (info.size() > kMaxBytes)
        return QStringLiteral("File exceeds maximum 25MB limit.");
    return std::nullopt;
}

// Only formats a cloud reader can take get a MIME type. txt, csv and json return empty, which
// keeps extractInvoice on the local path.
QString DocumentExtractionService::mimeTypeFor(const QString &extension)
{
    const QString e = extension.toLower();
    if (e == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (e == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    return {};
}

bool DocumentExtractionService::providerAccepts(const QString &mimeType)
{
    // Every image type is accepted whatever the provider.
    if (mimeType.startsWith(QLatin1String("image/")))
        return true;
    // Only Gemini's adapter sends a PDF as a document; the others send images only.
    return mimeType == QLatin1String("application/pdf") &&
           AiSettingsService::instance().currentProvider() == AiProviderType::gemini;
}

// Runs on a worker thread for extractInvoice and reports every failure by throwing. JSON is read
// directly as invoice fields; any other extension is read as rows of text.
ExtractedInvoiceData DocumentExtractionService::readLocally(const QString &path)
{
    const QString extension = extensionOf(path);
    if (extension == QLatin1String("json")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw InvoiceExtractionError(
                QStringLiteral("The file could not be read (%1).").arg(file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        // Parsing has exceptions turned off, so malformed JSON comes back as a discarded value and
        // is reported by the check below.
        const nlohmann::ordered_json object =
            nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (object.is_discarded() || !object.is_object())
            throw InvoiceExtractionError("The JSON file is not a valid invoice object.");
        ExtractedInvoiceData data = invoice_parser::readJson(object);
        data.source = QStringLiteral("JSON file");
        invoice_parser::scoreConfidence(data);
        return data;
    }
    invoice_document::DocumentText text;
    // Anything not PDF or image goes to the plain-text reader, with the CSV flag set only for csv.
    if (extension == QLatin1String("pdf"))
        text = invoice_document::readPdf(path);
    else if (extension == QLatin1String("png") || extension == QLatin1String("jpg") ||
             extension == QLatin1String("jpeg"))
        text = invoice_document::readImage(path);
    else
        text = invoice_document::readPlainText(path, extension == QLatin1String("csv"));
    // An empty row list means the reader failed, and its error text becomes the exception message.
    if (text.rows.empty())
        throw InvoiceExtractionError(text.error.toStdString());
    ExtractedInvoiceData data = invoice_parser::parseRows(text.rows);
    data.method = text.method;
    // Any method other than pdf-text and text is labelled as OCR.
    data.source = text.method == QLatin1String("pdf-text") ? QStringLiteral("PDF text layer")
                  : text.method == QLatin1String("text")   ? QStringLiteral("text file")
                                                           : QStringLiteral("offline OCR (Tesseract)");
    invoice_parser::scoreConfidence(data, text.ocrConfidence);
    return data;
}

// The path is taken by value, so the copy lives in the coroutine frame across the co_await
// suspensions. A cloud failure of any kind is caught and only remembered. The caller sees an
// exception only when the file check fails or the local reader also fails.
QCoro::Task<ExtractedInvoiceData> DocumentExtractionService::extractInvoice(QString path) const
{
    if (const auto problem = checkFile(path))
        throw InvoiceExtractionError(problem->toStdString());
    const QString extension = extensionOf(path);
    const QString mime = mimeTypeFor(extension);
    ExtractedInvoiceData data;
    bool read = false;
    QString cloudFailure;
    // Text, CSV and JSON are read here and never uploaded.
    if (!mime.isEmpty() && AiSettingsService::instance().isCloudVerified()) {
        const QString provider = ai_provider::displayName(AiSettingsService::instance().currentProvider());
        try {
            // A PDF sent to a provider that cannot take it throws into the catch below and falls
            // back to the local reader like any other cloud error.
            if (!providerAccepts(mime))
                throw InvoiceExtractionError(
                    (provider + QStringLiteral(" cannot read PDF documents through this reader"))
                        .toStdString());
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw InvoiceExtractionError(file.errorString().toStdString());
            const QByteArray bytes = file.readAll();
            // (Two statements: GCC mis-compiles co_await inside a conditional expression.)
            nlohmann::ordered_json object;
            // When m_cloudReader is set, it replaces the provider call with the same
            // bytes-and-MIME arguments.
            if (m_cloudReader)
                object = co_await m_cloudReader(bytes, mime);
            else
                object = co_await CloudAiProviderService::instance().extractInvoiceDocument(bytes, mime);
            if (!object.is_object())
                throw InvoiceExtractionError("The provider's answer is not a JSON object.");
            data = invoice_parser::readJson(object);
            data.method = QStringLiteral("cloud");
            data.source = provider;
            invoice_parser::scoreConfidence(data);
            read = true;
        } catch (const std::exception &e) {
            // This catch covers the file open, the provider call, readJson and scoreConfidence
            // alike.
            cloudFailure = QString::fromUtf8(e.what());
            debugLog(QStringLiteral("Cloud AI extraction failed (") + cloudFailure +
                     QStringLiteral("). Falling back to local offline parser."));
        }
    }
    if (!read) {
        // Poppler, Tesseract and file reading take seconds: off the UI thread.
        QFuture<std::pair<ExtractedInvoiceData, QString>> future =
            QtConcurrent::run([path]() -> std::pair<ExtractedInvoiceData, QString> {
                try {
                    return {readLocally(path), {}};
                } catch (const std::exception &e) {
                    return {{}, QString::fromUtf8(e.what())};
                }
            });
        auto [local, error] = co_await future;
        // When both readers fail, the caller sees the local reader's message.
        if (!error.isEmpty())
            throw InvoiceExtractionError(error.toStdString());
        data = std::move(local);
        // The cloud failure is prepended so it is the first reading note, and after validate the
        // first warning.
        if (!cloudFailure.isEmpty())
            data.readingNotes.prepend(QStringLiteral("Cloud AI extraction failed (") + cloudFailure +
                                      QStringLiteral("). The values below come from the offline reader."));
    }
    // Cloud and local results both pass through the same matching and arithmetic checks.
    enrichAndValidate(data);
    co_return data;
}

// The match fields are overwritten on each run before they are recomputed, so calling this again
// on edited data gives fresh results. validate runs last and sees the enriched values.
void DocumentExtractionService::enrichAndValidate(ExtractedInvoiceData &data) const
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // Supplier: an exact (case-insensitive) name, or the same GSTIN, is that seller; a name that only
    // contains the read one, or is contained in it, is offered.
    data.supplierName = data.supplierName.simplified();
    // These are cleared first so an edited supplier does not keep an old match or suggestion.
    data.supplierSuggestion.clear();
    data.matchedVendorId.reset();
    if (!data.supplierName.isEmpty() || !data.supplierGstin.isEmpty()) {
        const QString wanted = folded(data.supplierName);
        std::optional<VendorModel> exact, byGstin, similar;
        for (const VendorModel &v : db.getAllVendors()) {
            const QString name = folded(v.name);
            if (name.isEmpty())
                continue;
            // Within each kind, the first vendor in getAllVendors order wins, and later matches
            // never replace it.
            if (!wanted.isEmpty() && name == wanted && !exact)
                exact = v;
            if (!data.supplierGstin.isEmpty() && v.gstNumber &&
                v.gstNumber->trimmed().compare(data.supplierGstin, Qt::CaseInsensitive) == 0 && !byGstin)
                byGstin = v;
            // A partial match needs at least 3 characters read, and either name may contain the
            // other. For example, "abc traders" read against a stored "abc traders pvt ltd" is
            // similar.
            if (!similar && wanted.size() >= 3 && (name.contains(wanted) || wanted.contains(name)) &&
                name != wanted)
                similar = v;
        }
        // Only an exact name links the vendor. A GSTIN match or a partial name is only offered,
        // leaves matchedVendorId empty, and so leads validate to warn.
        if (exact) {
            data.supplierName = exact->name;
            data.matchedVendorId = exact->id;
        } else if (byGstin) {
            data.supplierSuggestion = byGstin->name;
        } else if (similar) {
            data.supplierSuggestion = similar->name;
        }
    }

    // Line arithmetic.
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        ExtractedInvoiceItem &item = data.items[i];
        // A line missing its quantity or rate keeps the amount as read and is reported by validate
        // instead.
        if (!item.quantity || !item.unitPrice)
            continue;
        const double expected = invoice_reading::expectedLineTotal(item);
        // Differences up to 0.05 count as rounding. Example: a printed 99.90 against an expected
        // 100.00 differs by 0.10, so the total becomes 100.00 and a note is added.
        if (std::abs(item.total - expected) > 0.05) {
            data.readingNotes << QStringLiteral("%1: amount %2 corrected to quantity × rate = %3.")
                                     .arg(lineName(i, item), money(item.total), money(expected));
            item.total = expected;
        }
    }
    // The subtotal is rebuilt from the corrected line totals, replacing any subtotal read from the
    // document.
    double subtotal = 0;
    for (const ExtractedInvoiceItem &item : data.items)
        subtotal += item.total;
    data.subtotal = subtotal;
    // Invoice arithmetic.
    const double computed = data.subtotal + data.tax - data.discount;
    // Example: subtotal 1000, tax 180 and discount 20 give 1160, and a read total of 1150 is
    // replaced by 1160. With no lines, the read total is kept.
    if (!data.items.empty() && std::abs(data.totalAmount - computed) > 0.05) {
        // A note is written only when the total came from the document; an unread total is
        // replaced and explained by the note below.
        if (data.totalRead)
            data.readingNotes << QStringLiteral("Calculated sum (") + money(computed) +
                                     QStringLiteral(
                                         ") adjusted to match line items total (the document says ") +
                                     money(data.totalAmount) + QStringLiteral(").");
        data.totalAmount = computed;
    }
    if (!data.totalRead && !data.items.empty())
        data.readingNotes << QStringLiteral(
            "No total was printed or read; the grand total is the sum of the lines "
            "plus tax less discount.");

    // Products: an exact name or SKU is the product; a name contained in the description (or the other way
    // round, 3 letters at least) is only a suggestion.
    const std::vector<ProductRow> products = db.getActiveProductRows();
    // Lines already matched are skipped, so a product chosen earlier survives a rerun.
    for (ExtractedInvoiceItem &item : data.items) {
        if (item.matchedProductId)
            continue;
        const QString description = folded(item.description);
        if (description.isEmpty())
            continue;
        const ProductRow *exact = nullptr;
        const ProductRow *similar = nullptr;
        for (const ProductRow &p : products) {
            const QString name = folded(p.name);
            if (name.isEmpty())
                continue;
            // The first exact name or SKU match ends the search.
            if (name == description || (!p.sku.isEmpty() && folded(p.sku) == description)) {
                exact = &p;
                break;
            }
            // Among partial matches, the longest product name wins: for "basmati rice 25kg",
            // "basmati rice" beats "rice". On a tie, the earlier product stays.
            if (name.size() >= 3 && description.size() >= 3 &&
                (description.contains(name) || name.contains(description)) &&
                (!similar || name.size() > folded(similar->name).size()))
                similar = &p;
        }
        if (exact) {
            item.matchedProductId = exact->id;
            item.matchedProductName = exact->name;
            // The product's stored unit replaces the read unit only when the stored unit is set.
            if (!exact->unit.trimmed().isEmpty())
                item.unit = exact->unit.trimmed().toUpper();
        } else if (similar) {
            item.suggestedProductId = similar->id;
            item.suggestedProductName = similar->name;
        }
    }
    validate(data);
}

void DocumentExtractionService::validate(ExtractedInvoiceData &data) const
{
    // Errors list each missing or unusable field. Warnings hold the reading notes plus supplier
    // and lookup messages.
    QStringList errors;
    QStringList warnings;
    if (data.supplierName.trimmed().isEmpty())
        errors << invoice_reading::kNoSupplier;
    if (data.invoiceNumber.trimmed().isEmpty())
        errors << invoice_reading::kNoNumber;
    if (!data.invoiceDate || !data.invoiceDate->isValid())
        errors << invoice_reading::kNoDate;
    if (data.items.empty())
        errors << invoice_reading::kNoLines;
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        const ExtractedInvoiceItem &item = data.items[i];
        const QString name = lineName(i, item);
        if (item.description.trimmed().isEmpty())
            errors << name + QStringLiteral(": the description is missing");
        // The negated comparison also rejects NaN, since NaN > 0 is false; isfinite rejects
        // infinity.
        if (!item.quantity)
            errors << name + QStringLiteral(": the quantity could not be read");
        else if (!(*item.quantity > 0) || !std::isfinite(*item.quantity))
            errors << name + QStringLiteral(": the quantity must be greater than 0");
        if (!item.unitPrice)
            errors << name + QStringLiteral(": the rate could not be read");
        else if (!(*item.unitPrice >= 0) || !std::isfinite(*item.unitPrice))
            errors << name + QStringLiteral(": the rate must be 0 or more");
        if (item.arithmeticMismatch)
            errors << name +
                          QStringLiteral(": quantity × rate does not match the printed amount %1; check the "
                                         "quantity and the rate")
                              .arg(money(item.readTotal.value_or(0.0)));
        // A line with a suggested product is still an error until a product is matched.
        if (!item.matchedProductId)
            errors << name + (item.suggestedProductId
                                  ? QStringLiteral(": confirm the suggested product \"%1\" or choose another")
                                        .arg(item.suggestedProductName)
                                  : QStringLiteral(": no product matches; choose one"));
    }
    const QString number = data.invoiceNumber.trimmed();
    // The duplicate check runs only when there is a number. A database failure becomes a warning,
    // so the rest of the report is still produced.
    if (!number.isEmpty()) {
        try {
            const Rows rows = DatabaseHelper::instance().rawQuery(
                QStringLiteral("SELECT id FROM purchases WHERE invoice_number = ? ORDER BY id LIMIT 1"),
                {number});
            if (!rows.empty())
                errors << QStringLiteral("Invoice number \"") + number +
                              QStringLiteral("\" already exists in recorded purchases (ID #") +
                              QString::number(asInt(rows.front().value(u"id"))) + QStringLiteral(").");
        } catch (const std::exception &e) {
            warnings << QStringLiteral("The recorded purchases could not be checked: ") +
                            QString::fromUtf8(e.what());
        }
    }
    const QString supplier = data.supplierName.trimmed();
    if (!supplier.isEmpty() && !data.matchedVendorId) {
        if (!data.supplierSuggestion.isEmpty())
            warnings << QStringLiteral("Supplier \"") + supplier +
                            QStringLiteral("\" is not registered; a similar seller exists: \"") +
                            data.supplierSuggestion +
                            QStringLiteral("\". Use it, or keep the name to create a new seller on save.");
        else
            warnings << QStringLiteral("Supplier \"") + supplier +
                            QStringLiteral(
                                "\" is not registered in your Suppliers list. You can map or create it "
                                "on save.");
    }
    data.errors = errors;
    // Reading notes come first in warnings, ahead of the duplicate-check and supplier messages.
    data.warnings = data.readingNotes + warnings;
}

// post dereferences invoiceDate and each line's matchedProductId; validate reports both as errors
// when they are missing. Any std::exception from the transaction call is caught here and returned
// as the message, with ok false.
DocumentExtractionService::PostOutcome DocumentExtractionService::post(const ExtractedInvoiceData &data,
                                                                       const QString &fileName) const
{
    PostOutcome outcome;
    DatabaseHelper &db = DatabaseHelper::instance();
    try {
        db.transaction([&](Executor &tx) {
            const QString supplier = data.supplierName.simplified();
            // The vendor is found by trimmed, case-insensitive name against the simplified
            // supplier name. When none is found, a new vendor is inserted with a placeholder
            // phone.
            const Rows found = tx.rawQuery(
                QStringLiteral(
                    "SELECT id FROM vendors WHERE lower(trim(name)) = lower(?) ORDER BY id LIMIT 1"),
                {supplier});
            if (!found.empty()) {
                outcome.vendorId = asInt(found.front().value(u"id"));
            } else {
                const QString now = nowIsoText();
                outcome.vendorId = tx.insert(
                    QStringLiteral("vendors"),
                    {{QStringLiteral("name"), supplier},
                     {QStringLiteral("phone"), QStringLiteral("Pending")},
                     {QStringLiteral("email"), QString()},
                     {QStringLiteral("address"), QString()},
                     {QStringLiteral("gst_number"),
                      data.supplierGstin.isEmpty() ? Value(std::monostate{}) : Value(data.supplierGstin)},
                     {QStringLiteral("notes"), QStringLiteral("Auto-created from AI Invoice Reader")},
                     {QStringLiteral("is_active"), std::int64_t{1}},
                     {QStringLiteral("created_at"), now},
                     {QStringLiteral("updated_at"), now}});
                outcome.vendorCreated = true;
            }
            PurchaseModel purchase;
            purchase.invoiceNumber = data.invoiceNumber.trimmed();
            purchase.vendorId = outcome.vendorId;
            // The invoice date is stored at midnight.
            purchase.purchaseDate = QDateTime(*data.invoiceDate, QTime(0, 0));
            purchase.subtotal = data.subtotal;
            purchase.discount = data.discount;
            purchase.tax = data.tax;
            purchase.additionalCost = 0;
            purchase.totalAmount = data.totalAmount;
            // The purchase is recorded as unpaid credit: nothing paid and the whole total
            // outstanding.
            purchase.paidAmount = 0;
            purchase.balanceAmount = data.totalAmount;
            purchase.paymentStatus = QStringLiteral("Pending");
            purchase.paymentMethod = QStringLiteral("invoice_credit");
            purchase.notes = QStringLiteral("Extracted via AI Invoice Reader from ") +
                             (fileName.isEmpty() ? QStringLiteral("Document") : fileName);
            purchase.createdBy = current_user::id();
            const QDateTime now = nowLocal();
            purchase.createdAt = now;
            purchase.updatedAt = now;
            std::vector<PurchaseItemModel> items;
            for (const ExtractedInvoiceItem &line : data.items) {
                PurchaseItemModel item;
                item.productId = *line.matchedProductId;
                // Each line is stored as one unit with no kg weight; the read quantity and rate
                // carry the amounts.
                item.unitQty = 1;
                item.kgPerUnit = 0;
                item.quantity = line.quantity.value_or(0.0);
                item.unit = line.unit.isEmpty() ? QStringLiteral("PCS") : line.unit.toUpper();
                item.purchaseRate = line.unitPrice.value_or(0.0);
                item.discount = line.discount;
                item.tax = line.tax;
                item.totalCost = line.total;
                item.createdAt = now;
                items.push_back(item);
            }
            db.savePurchaseTransaction(purchase, items);
            // The new purchase id is looked up by invoice number after saving. If no row comes
            // back, purchaseId keeps its default.
            const Rows saved =
                tx.rawQuery(QStringLiteral("SELECT id FROM purchases WHERE invoice_number = ?"),
                            {purchase.invoiceNumber});
            if (!saved.empty())
                outcome.purchaseId = asInt(saved.front().value(u"id"));
        });
        outcome.ok = true;
    } catch (const std::exception &e) {
        // The outcome is reset so a vendor id found or created before the failure is not reported.
        outcome = PostOutcome{};
        outcome.message = QString::fromUtf8(e.what());
    }
    return outcome;
}

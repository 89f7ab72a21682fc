#pragma once

#include "services/ai/invoice/extracted_invoice.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

// A file the reader refuses or cannot read; what() is the message shown after "Document extraction
// failed: ".
class InvoiceExtractionError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a supplier's invoice file into ExtractedInvoiceData, through the verified cloud model
// or the local reader, then checks it against the ledger. Reading runs off the UI thread; the store is
// used on the UI thread only.
class DocumentExtractionService final
{
    Q_DISABLE_COPY_MOVE(DocumentExtractionService)

public:
    static constexpr qint64 kMaxBytes = 26'214'400;

    static DocumentExtractionService &instance();

    // Fails with InvoiceExtractionError (file checks, unreadable file, broken JSON).
    QCoro::Task<ExtractedInvoiceData> extractInvoice(QString path) const;

    // The file checks of steps 1 to 3; the message, or nothing when the file may be read.
    static std::optional<QString> checkFile(const QString &path);
    // "application/pdf", "image/png" or "image/jpeg" by extension; empty for the text formats.
    static QString mimeTypeFor(const QString &extension);
    // The cloud provider's name ("Google Gemini", "OpenAI", ...) and whether it can take `mimeType`.
    static bool providerAccepts(const QString &mimeType);

    // The local reader alone (no cloud), without the ledger checks. Runs off the UI thread; throws
    // InvoiceExtractionError.
    static ExtractedInvoiceData readLocally(const QString &path);

    // `_enrichAndValidate`: supplier lookup (exact match replaces, a looser one is a suggestion), line and
    // invoice arithmetic (±0.05), product matching, then validate().
    void enrichAndValidate(ExtractedInvoiceData &data) const;
    // Recomputes errors and warnings from the data as it stands (after the user's edits): missing fields,
    // lines without a confirmed product, quantity ≤ 0, rate < 0, a duplicate invoice number.
    void validate(ExtractedInvoiceData &data) const;

    struct PostOutcome
    {
        bool ok = false;
        QString message; // the store's or ledger's error when not ok
        std::int64_t purchaseId = 0;
        std::int64_t vendorId = 0;
        bool vendorCreated = false;
    };
    // In one transaction: the seller (found by exact case-insensitive name, else created) and the purchase
    // through savePurchaseTransaction. A failure leaves neither.
    PostOutcome post(const ExtractedInvoiceData &data, const QString &fileName) const;

    // Tests: replaces the call to the cloud service (the document and its MIME type in, the JSON out).
    using CloudReader = std::function<QCoro::Task<nlohmann::ordered_json>(QByteArray, QString)>;
    void setCloudReaderForTesting(CloudReader reader) { m_cloudReader = std::move(reader); }

private:
    DocumentExtractionService() = default;

    CloudReader m_cloudReader;
};

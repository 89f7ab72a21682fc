#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the invoice reader read from a supplier's invoice. Nothing in here is made up: a value the
// document did not give stays empty (nullopt or an empty text), and validation turns it into an error
// that blocks posting until the user fills it in.
struct ExtractedInvoiceItem
{
    QString description;
    std::optional<double> quantity;  // nullopt: not read
    QString unit;                    // empty: not read
    std::optional<double> unitPrice; // nullopt: not read
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;              // quantity × unit price − discount once checked
    std::optional<double> readTotal; // the amount printed on the line, when read
    // The row's three numbers did not agree (qty × rate ≠ amount): an error until the user edits them.
    bool arithmeticMismatch = false;
    // The product the line is posted against. Set by an exact name match or by the user; a looser match
    // is only a suggestion until confirmed.
    std::optional<std::int64_t> matchedProductId;
    QString matchedProductName;
    std::optional<std::int64_t> suggestedProductId;
    QString suggestedProductName;

    bool operator==(const ExtractedInvoiceItem &) const = default;
};

struct ExtractedInvoiceData
{
    QString supplierName;
    QString supplierGstin;
    // A registered seller whose name merely contains the read name: offered, never applied silently.
    QString supplierSuggestion;
    std::optional<std::int64_t> matchedVendorId; // exact (case-insensitive) match
    QString invoiceNumber;
    std::optional<QDate> invoiceDate;
    std::optional<QDate> dueDate;
    double subtotal = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double totalAmount = 0.0;
    bool totalRead = false; // the document printed a total
    std::vector<ExtractedInvoiceItem> items;
    // Problems that block posting; recomputed by every validation.
    QStringList errors;
    // Notices; readingNotes are kept across validations (how the values were read), the rest recomputed.
    QStringList warnings;
    QStringList readingNotes;
    double confidence = 0.0; // 0..1: share of what was actually read
    // Where the values came from: "cloud" (the provider's name in source), "pdf-text", "ocr", "text", "json".
    QString method;
    QString source;
};

namespace invoice_reading {

// The line-item texts of the errors, exposed for tests and the screen.
inline const QString kNoLines = QStringLiteral("No line items could be read from this document");
inline const QString kNoNumber = QStringLiteral("Invoice number could not be read");
inline const QString kNoDate = QStringLiteral("Invoice date could not be read");
inline const QString kNoSupplier = QStringLiteral("Supplier name could not be identified from the invoice.");

// Total of a line: quantity × unit price − discount (0 when either is missing).
double expectedLineTotal(const ExtractedInvoiceItem &item);
// subtotal = Σ line totals; when no top-level tax was read and the lines carry tax, tax = Σ line tax;
// total = subtotal + tax − discount.
void recomputeTotals(ExtractedInvoiceData &data);

} // namespace invoice_reading

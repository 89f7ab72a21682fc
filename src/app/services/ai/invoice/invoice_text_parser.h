#pragma once

#include "services/ai/invoice/extracted_invoice.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// One visual line of a document, split into cells where the layout leaves a wide gap (table columns),
// a tab, a "|" or a CSV separator.
struct TextRow
{
    QStringList cells;
    QString text() const { return cells.join(QStringLiteral("  ")); }
};

// One word and its box on the page (points or pixels; only the proportions count).
struct WordBox
{
    QString text;
    QRectF box;
    int page = 0;
};

// The reader of supplier invoices' text: deterministic, and it never makes a value up.
namespace invoice_parser {

// Words of one or more pages into rows: words whose vertical centres are close form a line; a gap wider
// than about one line height starts a new cell.
std::vector<TextRow> rowsFromWords(std::vector<WordBox> words);
// Plain text: cells split at tabs, "|" and runs of two or more spaces.
std::vector<TextRow> rowsFromPlainText(const QString &text);
// CSV (comma or semicolon, double quotes).
std::vector<TextRow> rowsFromCsv(const QString &text);

// The text parser: invoice number, dates, supplier (one line), GSTIN, line rows (qty × rate ≈ amount in
// any column order), subtotal, tax (CGST/SGST/IGST) and total. Fields not found stay empty.
ExtractedInvoiceData parseRows(const std::vector<TextRow> &rows);

// A JSON object in the extraction template (the cloud's answer or a .json file). Missing values stay
// empty; nothing is defaulted.
ExtractedInvoiceData readJson(const nlohmann::ordered_json &object);

// "1,23,456.50", "₹ 2,450", "Rs.99" → the number; nullopt for anything else.
std::optional<double> readNumber(const QString &text);
// dd/MM/yyyy, dd-MM-yyyy, dd.MM.yyyy (Indian order), yyyy-MM-dd and "5 Mar 2025" / "05-Mar-2025".
std::optional<QDate> readDate(const QString &text);
// The GSTIN pattern (15 characters: state code, PAN, entity, "Z", check).
std::optional<QString> readGstin(const QString &text);

// Sets confidence from what was read (fields found, lines read, arithmetic agreeing).
void scoreConfidence(ExtractedInvoiceData &data, double ocrConfidence = -1.0);

} // namespace invoice_parser

#pragma once

#include "models/print_bill_model.h"

#include <QByteArray>
#include <QString>

// A bill as an A4 PDF: header, party, lines, totals, payments, the total in words and a signature
// block, in one flow over as many pages as the lines need, each page framed. The fonts are embedded:
// DejaVu Sans (it has ₹ and −), with Noto Sans Devanagari and Tamil for names written in those scripts.
class PdfService final
{
public:
    PdfService() = delete;

    // Throws on failure (an amount that cannot be written in words, a document that cannot be
    // written), after logging "PDF Generation Error: …".
    static QByteArray generateBillPdf(const PrintBillModel &bill);

    // "12" for 12.0, else the shortest text that reads back as the number ("2.5", "0.125").
    static QString _formatQuantity(double quantity);
    // The file name a bill is saved under: type + "_" + invoice number + ".pdf", with the characters a
    // file name cannot hold replaced by "_" and leading dots removed, so it always names a file inside
    // the chosen folder ("KT/24-25/118" → "Sale_KT_24-25_118.pdf").
    static QString fileNameFor(const PrintBillModel &bill);
};

/*
 * Converts a JSON object, in the key layout the cloud reader returns, into ExtractedInvoiceData
 * with method "json". Keys are read leniently: a few alternative names are tried, numbers may
 * arrive as JSON numbers or as formatted strings, and any missing or ill-typed value stays empty
 * instead of being guessed. Line totals and the subtotal are derived from the items. Top-level
 * tax, discount and total are used when given, otherwise derived.
 */
#include "services/ai/invoice/invoice_text_parser.h"

namespace invoice_parser {

ExtractedInvoiceData readJson(const nlohmann::ordered_json &object)
{
    ExtractedInvoiceData data;
    data.method = QStringLiteral("json");
    // Reads a string, trimmed, or an integer as its digits, so an invoice number given as 1042
    // still reads as "1042". Floats, null, arrays and missing keys give an empty text.
    auto text = [](const nlohmann::ordered_json &o, const char *key) -> QString {
        if (!o.is_object() || !o.contains(key))
            return {};
        const auto &v = o.at(key);
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>()).trimmed();
        if (v.is_number_integer())
            return QString::number(v.get<long long>());
        return {};
    };
    // Reads JSON numbers directly and strings through readNumber, so "1,250.00" gives 1250. A
    // string such as "abc", or any other type, gives nullopt.
    auto number = [](const nlohmann::ordered_json &o, const char *key) -> std::optional<double> {
        if (!o.is_object() || !o.contains(key))
            return std::nullopt;
        const auto &v = o.at(key);
        if (v.is_number())
            return v.get<double>();
        if (v.is_string())
            return readNumber(QString::fromStdString(v.get<std::string>()));
        return std::nullopt;
    };
    // A non-object gives empty data, which validation then reports field by field.
    if (!object.is_object())
        return data;
    data.invoiceNumber = text(object, "invoice_number");
    data.supplierName = text(object, "supplier_name");
    if (data.supplierName.isEmpty())
        data.supplierName = text(object, "vendor");
    data.supplierGstin = text(object, "supplier_gstin");
    data.invoiceDate = readDate(text(object, "invoice_date"));
    data.dueDate = readDate(text(object, "due_date"));
    bool lineTax = false;
    double lineTaxSum = 0;
    if (object.contains("items") && object.at("items").is_array()) {
        for (const auto &element : object.at("items")) {
            if (!element.is_object())
                continue;
            ExtractedInvoiceItem item;
            item.description = text(element, "description");
            if (item.description.isEmpty())
                item.description = text(element, "name");
            item.quantity = number(element, "quantity");
            item.unitPrice = number(element, "unit_price");
            if (!item.unitPrice)
                item.unitPrice = number(element, "rate");
            item.discount = number(element, "discount").value_or(0.0);
            if (const auto t = number(element, "tax")) {
                item.tax = *t;
                lineTax = true;
                lineTaxSum += *t;
            }
            item.unit = text(element, "unit");
            item.readTotal = number(element, "total");
            // With both quantity and rate present, the printed total is ignored in favour of q × r
            // − discount; e.g. 2 × 50 − 10 gives 90 even if 95 was printed. Otherwise the printed
            // total is used, or 0.
            item.total = item.quantity && item.unitPrice ? invoice_reading::expectedLineTotal(item)
                                                         : item.readTotal.value_or(0.0);
            data.items.push_back(item);
        }
    }
    double lineSum = 0;
    for (const ExtractedInvoiceItem &item : data.items)
        lineSum += item.total;
    data.subtotal = lineSum;
    const auto tax = number(object, "tax");
    // A top-level tax wins. Without one, the lines' tax is summed and a reading note records that.
    // With neither, tax is 0.
    data.tax = tax ? *tax : (lineTax ? lineTaxSum : 0.0);
    if (!tax && lineTax)
        data.readingNotes << QStringLiteral("Tax taken as the sum of the lines' tax (₹%1).")
                                 .arg(QString::number(lineTaxSum, 'f', 2));
    data.discount = number(object, "discount").value_or(0.0);
    // totalRead is set only when the document gave a total. A derived total leaves it false, so
    // the confidence score does not count it as read.
    if (const auto total = number(object, "total_amount")) {
        data.totalAmount = *total;
        data.totalRead = true;
    } else {
        data.totalAmount = data.subtotal + data.tax - data.discount;
    }
    return data;
}

} // namespace invoice_parser

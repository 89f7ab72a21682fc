/*
 * Checks the texts of the buyer and seller forms and turns them into records to save.
 * PartyForm::of loads a CustomerModel or VendorModel into the form. checkPartyForm runs each
 * field's check and collects the messages in PartyFormProblems. buyerFromForm or sellerFromForm
 * then build the record, through one shared template that trims every text. Both record types go
 * through the same templates, so they must keep the same field names.
 */
#include "models/party_checks.h"

#include "format/date_time_text.h"

#include <QRegularExpression>

namespace {

// The bare label serves both the starred field label and the name's required message; for Buyer
// the message reads "Customer / Shop Name is required".
QString nameLabelWithoutMark(PartyKind kind)
{
    return kind == PartyKind::Buyer ? QStringLiteral("Customer / Shop Name")
                                    : QStringLiteral("Supplier / Farmer Name");
}

template<typename Party> PartyForm formOf(const Party &party)
{
    // Each absent optional of the record becomes an empty text, so a record loaded and saved
    // unchanged stores empty texts where it had none.
    return PartyForm{.name = party.name,
                     .phone = party.phone.value_or(QString()),
                     .email = party.email.value_or(QString()),
                     .gstNumber = party.gstNumber.value_or(QString()),
                     .address = party.address.value_or(QString()),
                     .notes = party.notes.value_or(QString()),
                     .isActive = party.isActive};
}

// The form's texts into a record; an empty text stays an empty text.
template<typename Party> void fill(Party &party, const PartyForm &form)
{
    party.name = form.name.trimmed();
    party.phone = form.phone.trimmed();
    party.email = form.email.trimmed();
    party.address = form.address.trimmed();
    party.gstNumber = form.gstNumber.trimmed();
    party.notes = form.notes.trimmed();
    party.isActive = form.isActive;
    party.updatedAt = nowLocal();
}

} // namespace

PartyForm PartyForm::of(const CustomerModel &buyer)
{
    return formOf(buyer);
}

PartyForm PartyForm::of(const VendorModel &seller)
{
    return formOf(seller);
}

QString partyNameLabel(PartyKind kind)
{
    return nameLabelWithoutMark(kind) + QStringLiteral(" *");
}

std::optional<QString> checkPartyPhone(const QString &phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Phone number is required");
    qsizetype digits = 0;
    // Separators are skipped and counted nowhere. For example, "+91 98765-43210" counts 12 digits
    // and passes, "98765 4321x" fails on the x, and "(022) 1234" counts 7 and fails.
    for (const QChar c : trimmed) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
            c == QLatin1Char('+'))
            continue;
        // The test compares code points, so digits of scripts other than ASCII 0 to 9 refuse the
        // number.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Enter a valid 10-digit phone number");
        ++digits;
    }
    if (digits < 10 || digits > 12)
        return QStringLiteral("Enter a valid 10-digit phone number");
    return std::nullopt;
}

std::optional<QString> checkPartyEmail(const QString &email)
{
    // \w is [A-Za-z0-9_] here: QRegularExpression leaves Unicode classes off unless asked.
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)"));
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty() || pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("Enter a valid email address");
}

std::optional<QString> checkPartyGstNumber(const QString &gstNumber)
{
    const QString trimmed = gstNumber.trimmed();
    // Only the length is checked, counted in UTF-16 units after trimming, so any 15 characters
    // pass.
    if (trimmed.isEmpty() || trimmed.size() == 15)
        return std::nullopt;
    return QStringLiteral("GST number must be 15 characters");
}

std::optional<QString> checkPartyAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Address is required");
    if (trimmed.size() < 3)
        return QStringLiteral("Address must be at least 3 characters");
    return std::nullopt;
}

PartyFormProblems checkPartyForm(PartyKind kind, const PartyForm &form)
{
    PartyFormProblems problems;
    // Every check runs and none stops the others, so the form can show all its messages at once.
    if (form.name.trimmed().isEmpty())
        problems.name = nameLabelWithoutMark(kind) + QStringLiteral(" is required");
    problems.phone = checkPartyPhone(form.phone);
    problems.email = checkPartyEmail(form.email);
    problems.gstNumber = checkPartyGstNumber(form.gstNumber);
    problems.address = checkPartyAddress(form.address);
    return problems;
}

CustomerModel buyerFromForm(const PartyForm &form, const std::optional<CustomerModel> &edited)
{
    CustomerModel buyer;
    if (edited) {
        buyer.id = edited->id;
        buyer.createdAt = edited->createdAt;
    }
    fill(buyer, form);
    return buyer;
}

VendorModel sellerFromForm(const PartyForm &form, const std::optional<VendorModel> &edited)
{
    VendorModel seller;
    if (edited) {
        seller.id = edited->id;
        seller.createdAt = edited->createdAt;
        // The form has no bulk amount, so an edited seller keeps its own. A new seller keeps the
        // record's default.
        seller.bulkAmount = edited->bulkAmount;
    }
    fill(seller, form);
    return seller;
}

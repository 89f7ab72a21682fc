#pragma once

#include "models/customer_model.h"
#include "models/vendor_model.h"

#include <QString>

#include <optional>

// The buyer and seller forms: their texts, their checks and the record they save.

enum class PartyKind
{
    Buyer,
    Seller
};

// The texts of a buyer or seller form as typed, and its status.
struct PartyForm final
{
    QString name{};
    QString phone{};
    QString email{};
    QString gstNumber{};
    QString address{};
    QString notes{};
    bool isActive = true;

    // The fields of an edit form: the record's values, an absent one as empty text.
    static PartyForm of(const CustomerModel &buyer);
    static PartyForm of(const VendorModel &seller);
};

// The message of each field that fails its check; nothing where the field passes.
struct PartyFormProblems final
{
    std::optional<QString> name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> gstNumber{};
    std::optional<QString> address{};

    bool ok() const { return !name && !phone && !email && !gstNumber && !address; }
    bool operator==(const PartyFormProblems &) const = default;
};

// "Customer / Shop Name *" or "Supplier / Farmer Name *".
QString partyNameLabel(PartyKind kind);

// Every check of the form, on the trimmed texts.
PartyFormProblems checkPartyForm(PartyKind kind, const PartyForm &form);

// Required; 10 to 12 digits once blanks, "-", "(", ")" and "+" are removed.
std::optional<QString> checkPartyPhone(const QString &phone);
// Optional; name@domain.tld with a top-level part of 2 to 4 letters, digits, "_" or "-".
std::optional<QString> checkPartyEmail(const QString &email);
// Optional; exactly 15 characters.
std::optional<QString> checkPartyGstNumber(const QString &gstNumber);
// Required; at least 3 characters.
std::optional<QString> checkPartyAddress(const QString &address);

// The record a form saves: the trimmed texts (an empty text is stored empty, not absent) and the status;
// the edited record's id and creation time (and a seller's bulk amount), for a new one none, now and 0;
// updated now.
CustomerModel buyerFromForm(const PartyForm &form, const std::optional<CustomerModel> &edited = std::nullopt);
VendorModel sellerFromForm(const PartyForm &form, const std::optional<VendorModel> &edited = std::nullopt);

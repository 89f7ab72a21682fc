/*
 * Checks the party and product form validators and the builders that turn a filled form into a
 * stored record. Table-driven cases pair an input with the exact message expected, or with nullptr
 * when the field passes, and the text helper turns that into the optional the checks return.
 * Builders that stamp times read the clock, so those tests hold a FixedClock, which pins the clock
 * to kNow for its lifetime and ends the override when it goes out of scope. Record builders are
 * tested both fresh and against a stored record, showing which fields the form replaces and which
 * it carries over.
 */
#include "format/date_time_text.h"
#include "models/party_checks.h"
#include "models/product_checks.h"

#include <gtest/gtest.h>

namespace {

// The moment every builder sees while a FixedClock is alive; its nonzero milliseconds mean the
// equality checks on updatedAt, createdAt and the SKU also prove sub-second precision is kept.
const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 30, 15, 250), Qt::LocalTime);

class FixedClock
{
public:
    // Installs a clock that returns kNow on every call; the override lasts until the destructor
    // runs, so the object must be declared before any call that stamps a time.
    FixedClock()
    {
        setClockForTesting([] { return ClockReading{kNow, 0}; });
    }
    // Passing an empty function ends the override when the scope closes.
    ~FixedClock() { setClockForTesting({}); }
};

// Maps nullptr to std::nullopt so a table's C-string message compares directly with the
// std::optional<QString> a check returns.
std::optional<QString> text(const char *s)
{
    if (!s)
        return std::nullopt;
    return QString::fromUtf8(s);
}

TEST(PartyChecksTest, EachFieldGivesItsMessage)
{
    const char *kPhoneInvalid = "Enter a valid 10-digit phone number";
    const char *kEmailInvalid = "Enter a valid email address";
    const char *kGstInvalid = "GST number must be 15 characters";
    // Emails need a single @ with a non-empty name before it, no inner spaces and ASCII letters;
    // after the last dot com, in and info pass while one letter or six letters fail.
    const struct
    {
        // Every field check has this shape: raw text in, and a message out only when it fails.
        std::optional<QString> (*check)(const QString &);
        const char *input;
        const char *message; // nullptr: passes
    } cases[] = {
        {checkPartyPhone, "9845012345", nullptr},
        {checkPartyPhone, "+91 98450 12345", nullptr},        // 12 digits
        {checkPartyPhone, "(080) 2345-6789", nullptr},        // 11 digits
        {checkPartyPhone, "\t98450\u00A012345 ", nullptr},    // any blank
        {checkPartyPhone, "984501234", kPhoneInvalid},        // 9 digits
        {checkPartyPhone, "+91 98450 123456", kPhoneInvalid}, // 13 digits
        {checkPartyPhone, "98450-ABCDE", kPhoneInvalid},
        {checkPartyPhone, "98450.12345", kPhoneInvalid},
        {checkPartyPhone, "\u0669\u0668\u0664\u0665\u0660\u0661\u0662\u0663\u0664\u0665", kPhoneInvalid},
        {checkPartyPhone, "", "Phone number is required"},
        {checkPartyPhone, "   ", "Phone number is required"},
        {checkPartyEmail, "", nullptr},
        {checkPartyEmail, "ravi@example.com", nullptr},
        {checkPartyEmail, " ravi.kumar-1@mail.example.co.in ", nullptr},
        {checkPartyEmail, "shop_no.4@bazaar-traders.info", nullptr},
        {checkPartyEmail, "ravi@example", kEmailInvalid},
        {checkPartyEmail, "ravi@example.c", kEmailInvalid},
        {checkPartyEmail, "ravi@example.comcom", kEmailInvalid},
        {checkPartyEmail, "ravi kumar@example.com", kEmailInvalid},
        {checkPartyEmail, "ravi@@example.com", kEmailInvalid},
        {checkPartyEmail, "@example.com", kEmailInvalid},
        {checkPartyEmail, "\u0930\u0935\u093F@example.com", kEmailInvalid},
        {checkPartyGstNumber, "", nullptr},
        {checkPartyGstNumber, "29ABCDE1234F1Z5", nullptr},
        {checkPartyGstNumber, " 29ABCDE1234F1Z5 ", nullptr},
        {checkPartyGstNumber, "29ABCDE1234F1Z", kGstInvalid},
        {checkPartyGstNumber, "29ABCDE1234F1Z56", kGstInvalid},
        {checkPartyAddress, "MG Road", nullptr},
        {checkPartyAddress, "abc", nullptr},
        {checkPartyAddress, " ab ", "Address must be at least 3 characters"},
        {checkPartyAddress, "", "Address is required"},
    };
    // Phone cases show the digit count is what matters: 10, 11 or 12 digits pass whatever spaces,
    // brackets, plus signs or hyphens surround them, while 9 or 13 digits, letters, a dot or
    // non-ASCII digits fail, and blank text means the field is missing. Email and GST number may
    // be empty, but a non-empty value is trimmed first, so a GST number must then be exactly 15
    // characters. The address is trimmed before its 3-character minimum, so " ab " counts as 2.
    for (const auto &c : cases)
        EXPECT_EQ(c.check(QString::fromUtf8(c.input)), text(c.message)) << c.input;
}

TEST(PartyChecksTest, TheWholeFormNamesItsPartyAndSavesTrimmedTexts)
{
    // A whitespace-only name counts as missing because the checks trim before testing for
    // emptiness.
    const PartyForm blank{.name = QStringLiteral("  ")};
    // Problems come back per field, each optional; an empty email is no problem since email is
    // optional, and ok() is false as soon as any field has a message.
    const PartyFormProblems buyer = checkPartyForm(PartyKind::Buyer, blank);
    EXPECT_EQ(buyer.name, QStringLiteral("Customer / Shop Name is required"));
    EXPECT_EQ(buyer.phone, QStringLiteral("Phone number is required"));
    EXPECT_EQ(buyer.address, QStringLiteral("Address is required"));
    EXPECT_EQ(buyer.email, std::nullopt);
    EXPECT_FALSE(buyer.ok());
    // Only the name message changes with the party kind, and it uses the same wording as the label
    // without the asterisk.
    EXPECT_EQ(checkPartyForm(PartyKind::Seller, blank).name,
              QStringLiteral("Supplier / Farmer Name is required"));
    EXPECT_EQ(partyNameLabel(PartyKind::Seller), QStringLiteral("Supplier / Farmer Name *"));

    const PartyForm form{.name = QStringLiteral(" Ravi Traders "),
                         .phone = QStringLiteral(" 98450 12345 "),
                         .address = QStringLiteral(" MG Road "),
                         .isActive = false};
    // isActive plays no part in validity; a name, a 10-digit phone and an address of at least 3
    // characters are enough to pass.
    EXPECT_TRUE(checkPartyForm(PartyKind::Seller, form).ok());

    FixedClock clock;
    VendorModel stored{.id = 7,
                       .name = QStringLiteral("Ravi"),
                       .email = QStringLiteral("old@example.com"),
                       .bulkAmount = 25000,
                       .createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0))};
    // Passing the stored record makes this an edit: id, bulkAmount and createdAt come from stored,
    // the texts come trimmed from the form, and updatedAt is the clock's kNow.
    const VendorModel seller = sellerFromForm(form, stored);
    EXPECT_EQ(seller.id, 7);
    EXPECT_EQ(seller.name, QStringLiteral("Ravi Traders"));
    EXPECT_EQ(seller.phone, QStringLiteral("98450 12345"));
    EXPECT_EQ(seller.email, QString()); // emptied, not absent
    EXPECT_EQ(seller.gstNumber, QString());
    EXPECT_EQ(seller.bulkAmount, 25000);
    EXPECT_FALSE(seller.isActive);
    EXPECT_EQ(seller.createdAt, stored.createdAt);
    EXPECT_EQ(seller.updatedAt, kNow);
    // Without a stored record the builder starts from nothing: no id and a zero bulk amount.
    EXPECT_EQ(sellerFromForm(form).bulkAmount, 0);
    EXPECT_EQ(sellerFromForm(form).id, std::nullopt);

    // PartyForm::of copies the customer's fields into the form, but the form carries no id, so
    // building from it alone yields a record with no id and empty notes.
    const CustomerModel buyerRecord = buyerFromForm(PartyForm::of(CustomerModel{.id = 3, .name = "Meena"}));
    EXPECT_EQ(buyerRecord.id, std::nullopt);
    EXPECT_EQ(buyerRecord.name, QStringLiteral("Meena"));
    EXPECT_EQ(buyerRecord.notes, QString());
}

TEST(ProductChecksTest, MinimumStockLevelTakesLettersAsZeroAndRefusesWhatCannotBeALevel)
{
    const struct
    {
        const char *text;
        double value;
        const char *problem;
    } cases[] = {
        {"", 0, nullptr},
        {"abc", 0, nullptr},
        {"12.5", 12.5, nullptr},
        {" 10 ", 10, nullptr},
        {"1,000", 1000, nullptr},
        {"1,5", 0, nullptr}, // not a number: as letters
        {"-0", 0, nullptr},
        {"-5", 0, "Min Stock Level cannot be negative"},
        {"inf", 0, "Min Stock Level must be a finite number"},
        {"nan", 0, "Min Stock Level must be a finite number"},
        {"1e400", 0, "Min Stock Level is out of range"},
    };
    // Empty text and text that is not a number read as 0 with no message; "1,000" reads as 1000
    // but "1,5" is not a number, so it reads like letters, and "-0" is not negative. Negatives,
    // inf, nan and values beyond double range such as 1e400 each get their own message.
    for (const auto &c : cases) {
        // The reader returns both the number to save and an optional message; whenever there is a
        // message the value is 0.
        const MinimumStockLevelReading reading = readMinimumStockLevel(QString::fromUtf8(c.text));
        EXPECT_EQ(reading.value, c.value) << c.text;
        EXPECT_EQ(reading.problem, text(c.problem)) << c.text;
        // checkProductForm must report exactly the reader's message for this field, so the form
        // and the reader cannot disagree.
        EXPECT_EQ(
            checkProductForm(ProductForm{.name = "Rice", .minimumStockLevel = c.text}).minimumStockLevel,
            text(c.problem))
            << c.text;
    }
}

TEST(ProductChecksTest, FormChecksAndTheProductItSaves)
{
    // A blank product name trims to empty and is refused.
    EXPECT_EQ(checkProductForm(ProductForm{.name = QStringLiteral(" ")}).name,
              QStringLiteral("Product Name is required"));
    // Choosing Other makes the custom unit mandatory, and whitespace alone counts as empty.
    EXPECT_EQ(
        checkProductForm(ProductForm{.name = "Rice", .unitChoice = "Other", .customUnit = "  "}).customUnit,
        QStringLiteral("Required"));
    EXPECT_TRUE(
        checkProductForm(ProductForm{.name = "Rice", .unitChoice = "Other", .customUnit = "bag"}).ok());

    FixedClock clock;
    // A new product: the SKU is built from the clock's milliseconds since the epoch, the custom
    // unit is trimmed and upper-cased to BAG, letters in the minimum level save as 0, a blank
    // description saves as empty text, and the record starts active with createdAt at kNow.
    const ProductModel created = productFromForm(ProductForm{.name = QStringLiteral("  Basmati Rice "),
                                                             .unitChoice = QStringLiteral("Other"),
                                                             .customUnit = QStringLiteral(" bag "),
                                                             .minimumStockLevel = QStringLiteral("abc"),
                                                             .description = QStringLiteral("  ")});
    EXPECT_EQ(created.sku, QStringLiteral("SKU-") + QString::number(kNow.toMSecsSinceEpoch()));
    EXPECT_EQ(created.sku.size(), 17); // "SKU-" and thirteen digits
    EXPECT_EQ(created.name, QStringLiteral("Basmati Rice"));
    EXPECT_EQ(created.unit, QStringLiteral("BAG"));
    EXPECT_EQ(created.minimumStockLevel, 0);
    EXPECT_EQ(created.defaultSellingPrice, 0);
    EXPECT_EQ(created.description, QString());
    EXPECT_EQ(created.id, std::nullopt);
    EXPECT_TRUE(created.isActive);
    EXPECT_EQ(created.createdAt, kNow);

    const ProductModel stored{.id = 4,
                              .sku = QStringLiteral("SKU-1"),
                              .name = QStringLiteral("Dal"),
                              .categoryId = 2,
                              .unit = QStringLiteral("sack"),
                              .defaultSellingPrice = 95.5,
                              .minimumStockLevel = 10,
                              .isActive = false,
                              .createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0))};
    // Reading a stored record back into a form: a unit outside the fixed choices becomes Other
    // with its text upper-cased, and the level is shown with a decimal, 10 as "10.0".
    ProductForm form = ProductForm::of(stored);
    EXPECT_EQ(form.unitChoice, QStringLiteral("Other"));
    EXPECT_EQ(form.customUnit, QStringLiteral("SACK"));
    EXPECT_EQ(form.minimumStockLevel, QStringLiteral("10.0"));
    // Lower-case kg still selects the KG choice.
    EXPECT_EQ(ProductForm::of(ProductModel{.unit = QStringLiteral("kg")}).unitChoice, QStringLiteral("KG"));

    form.name = QStringLiteral("Toor Dal");
    form.unitChoice = QStringLiteral("KG");
    // Editing keeps the stored id, SKU, category, price, active flag and createdAt; name and unit
    // come from the form, updatedAt from the clock, and "10.0" reads back as 10.
    const ProductModel edited = productFromForm(form, stored);
    EXPECT_EQ(edited.id, 4);
    EXPECT_EQ(edited.sku, QStringLiteral("SKU-1"));
    EXPECT_EQ(edited.categoryId, 2);
    EXPECT_EQ(edited.defaultSellingPrice, 95.5);
    EXPECT_FALSE(edited.isActive);
    EXPECT_EQ(edited.createdAt, stored.createdAt);
    EXPECT_EQ(edited.updatedAt, kNow);
    EXPECT_EQ(edited.unit, QStringLiteral("KG"));
    EXPECT_EQ(edited.minimumStockLevel, 10);
}

} // namespace

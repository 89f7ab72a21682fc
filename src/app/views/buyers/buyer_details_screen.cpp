/*
 * Adapts the shared party details screen to buyers. It supplies the buyer wording, fixes the bill
 * type to Sale and forwards every data and change hook to a BuyerController owned by the screen.
 * The base is constructed before the controller exists, so the controller is created in the
 * initialiser list and then handed to the base with attach.
 */
#include "views/buyers/buyer_details_screen.h"

#include "controllers/buyer_controller.h"
#include "core/routes.h"

namespace {

PartyDetailsScreen::Texts buyerTexts()
{
    PartyDetailsScreen::Texts t;
    t.header = QStringLiteral("Buyer Details");
    t.back = QStringLiteral("Back to Buyers");
    t.notFound = QStringLiteral("Buyer not found");
    t.listRoute = routes::buyers;
    t.linesTab = QStringLiteral("Products Bought");
    t.linesHeading = QStringLiteral("Products Bought");
    t.noLines = QStringLiteral("No products bought yet.");
    t.noPayments = QStringLiteral("No payments recorded for this buyer.");
    t.noPending = QStringLiteral("There are no pending invoices for this buyer.");
    t.lineSaved = QStringLiteral("Product updated successfully.");
    t.lineFailed = QStringLiteral("Failed to update product due to stock limits.");
    t.billSaved = QStringLiteral("Sale saved successfully");
    t.billFailed = QStringLiteral("Failed to save sale. Please try again.");
    // Four tile labels are given here, but only three financial titles; the fourth tile has no
    // financial counterpart.
    t.tiles = {QStringLiteral("Total Sales"), QStringLiteral("Received"), QStringLiteral("Pending"),
               QStringLiteral("Transactions")};
    t.financialTitles = {QStringLiteral("Total Sales"), QStringLiteral("Received"),
                         QStringLiteral("Pending")};
    return t;
}

} // namespace

BuyerDetailsScreen::BuyerDetailsScreen(std::optional<std::int64_t> buyerId, Navigate onNavigate,
                                       QWidget *parent)
    : PartyDetailsScreen(BillType::Sale, buyerId, std::move(onNavigate), buyerTexts(), parent)
    , m_controller(new BuyerController(this))
{
    // The controller is passed to the base only after the base's constructor has finished.
    attach(m_controller);
}

std::optional<PartyDetailsScreen::Identity> BuyerDetailsScreen::identity() const
{
    const auto &buyer = m_controller->selectedBuyer();
    // Stays empty until the controller has a selected buyer, for example before the first getBuyer
    // result arrives.
    if (!buyer)
        return std::nullopt;
    return Identity{buyer->name,    buyer->phone,     buyer->email,
                    buyer->address, buyer->gstNumber, buyer->isActive};
}

PartyStatement &BuyerDetailsScreen::statement() const
{
    return m_controller->statement();
}

bool BuyerDetailsScreen::isLoading() const
{
    return m_controller->isLoading();
}

QString BuyerDetailsScreen::loadError() const
{
    return m_controller->loadError();
}

QString BuyerDetailsScreen::error() const
{
    return m_controller->error();
}

void BuyerDetailsScreen::reload()
{
    // With no buyer id nothing is requested, so a screen opened without an id never loads a buyer.
    if (partyId())
        m_controller->getBuyer(*partyId());
}

bool BuyerDetailsScreen::updateLine(std::int64_t lineId, double unitQty, double kgPerUnit, double price)
{
    // The result is the controller's success flag, passed through unchanged.
    return m_controller->updateSaleItem(lineId, unitQty, kgPerUnit, price);
}

bool BuyerDetailsScreen::recordBill(const TransactionResult &result)
{
    return m_controller->recordSale(result);
}

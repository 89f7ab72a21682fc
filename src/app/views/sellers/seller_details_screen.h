#pragma once

#include "views/shared/party_details_screen.h"

class QLabel;
class SellerController;

// A seller's statement ("/seller_details:" + id): its bulk amount and what the purchases used of it, the
// products linked to it, its purchases' lines, each correctable, its payments, and new purchases and
// payments for it.
class SellerDetailsScreen final : public PartyDetailsScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SellerDetailsScreen)

public:
    explicit SellerDetailsScreen(std::optional<std::int64_t> sellerId, Navigate onNavigate = {},
                                 QWidget *parent = nullptr);

    SellerController &controller() const { return *m_controller; }
    // Opens "Edit Bulk Amount", as the edit icon does.
    void editBulkAmount();
    QString bulkText(int row) const;
    QString assignedText() const;

protected:
    std::optional<Identity> identity() const override;
    PartyStatement &statement() const override;
    bool isLoading() const override;
    QString loadError() const override;
    QString error() const override;
    void reload() override;
    bool updateLine(std::int64_t lineId, double unitQty, double kgPerUnit, double price) override;
    bool recordBill(const TransactionResult &result) override;
    void redrawExtras() override;

private:
    SellerController *m_controller;
    std::vector<QLabel *> m_bulk; // bulk, used, remaining
    QLabel *m_assigned;
    QLabel *m_chips;
};

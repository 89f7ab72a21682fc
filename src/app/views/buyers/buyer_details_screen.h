#pragma once

#include "views/shared/party_details_screen.h"

class BuyerController;

// A buyer's statement ("/buyer_details:" + id): its sales' lines, each correctable, its payments, and new
// sales and payments for it.
class BuyerDetailsScreen final : public PartyDetailsScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyerDetailsScreen)

public:
    explicit BuyerDetailsScreen(std::optional<std::int64_t> buyerId, Navigate onNavigate = {},
                                QWidget *parent = nullptr);

    BuyerController &controller() const { return *m_controller; }

protected:
    std::optional<Identity> identity() const override;
    PartyStatement &statement() const override;
    bool isLoading() const override;
    QString loadError() const override;
    QString error() const override;
    void reload() override;
    bool updateLine(std::int64_t lineId, double unitQty, double kgPerUnit, double price) override;
    bool recordBill(const TransactionResult &result) override;

private:
    BuyerController *m_controller;
};

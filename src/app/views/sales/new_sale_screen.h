/*
 * Narrows the shared bill-entry screen to sales: the constructor only passes BillType::Sale and
 * the navigation callback on to NewBillScreen.
 */
#pragma once

#include "views/shared/new_bill_screen.h"

// The new sale screen ("/new_sale").
class NewSaleScreen final : public NewBillScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewSaleScreen)

public:
    explicit NewSaleScreen(Navigate onNavigate = {}, QWidget *parent = nullptr)
        : NewBillScreen(BillType::Sale, std::move(onNavigate), parent)
    {}
};

/*
 * Runs the shared new-bill screen in purchase mode, passing the navigation callback and parent
 * straight through.
 */
#pragma once

#include "views/shared/new_bill_screen.h"

// The new purchase screen ("/new_purchase").
class NewPurchaseScreen final : public NewBillScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewPurchaseScreen)

public:
    explicit NewPurchaseScreen(Navigate onNavigate = {}, QWidget *parent = nullptr)
        : NewBillScreen(BillType::Purchase, std::move(onNavigate), parent)
    {}
};

#pragma once

#include "components/overlay_dialog.h"

#include <cstdint>

class DataTableWrapper;
class ProductController;
class QStackedWidget;

// The bills of one buyer or seller with lines of one product, newest first, within the dates the
// details screen has set. Loads right after it is shown.
class ProductHistoryDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductHistoryDialog)

public:
    enum class Party
    {
        Buyer,
        Seller
    };

    ProductHistoryDialog(QWidget *anchor, ProductController &controller, Party party, std::int64_t partyId,
                         const QString &partyName, std::int64_t productId, const QString &productName,
                         QString from, QString to);

    void load();
    DataTableWrapper *table() const { return m_table; }
    bool isEmptyShown() const;

private:
    ProductController &m_controller;
    Party m_party;
    std::int64_t m_partyId;
    std::int64_t m_productId;
    QString m_productName;
    QString m_from;
    QString m_to;
    QStackedWidget *m_pages;
    DataTableWrapper *m_table;
};

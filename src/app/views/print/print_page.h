/*
 * Declares the page that lists recorded bills by filter, opens a bill's preview and edits its
 * payments. Most of its widgets are exposed through accessors so their state can be read and
 * driven from outside.
 */
#pragma once

#include "components/list_table_model.h"
#include "models/payment_model.h"
#include "models/print_bill_model.h"

#include <QWidget>

class DataTableWrapper;
class PrintController;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SearchField;

// Finds any recorded bill by its filters, a page of eight at a time, and previews, prints or saves it,
// or corrects one of its payments.
class PrintPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPage)

public:
    explicit PrintPage(QWidget *parent = nullptr);

    // The controller is created with the page and lives as long as it does; this accessor never
    // returns null.
    PrintController &controller() const { return *m_controller; }
    VectorTableModel<TransactionSummary> &model() const { return *m_model; }
    SearchField *generalSearch() const { return m_general; }
    SearchField *invoiceSearch() const { return m_invoice; }
    QComboBox *typeFilter() const { return m_type; }
    QComboBox *dateFilter() const { return m_date; }
    QComboBox *partyFilter() const { return m_party; }
    QComboBox *productFilter() const { return m_product; }
    QComboBox *statusFilter() const { return m_status; }
    QLineEdit *minAmount() const { return m_min; }
    QLineEdit *maxAmount() const { return m_max; }
    // The "Showing a–b of n" line, built from the controller's page and total.
    QString pagerText() const;
    // The pager's buttons as shown: page numbers, "..." and the two arrows.
    QStringList pagerButtons() const;

    // The row is a row of the current page's model, not an index across all results.
    void preview(int row);
    // Can be called with any summary; it queries the database for that transaction's payments.
    void _editPaymentForTransaction(const TransactionSummary &summary);
    // Opens the editor for one given payment without asking the user to choose.
    void _openEditPaymentDialog(const TransactionSummary &summary, const PaymentModel &payment);

private:
    void redraw();
    void applyAmounts();

    PrintController *m_controller;
    VectorTableModel<TransactionSummary> *m_model;
    DataTableWrapper *m_table;
    SearchField *m_general;
    SearchField *m_invoice;
    QComboBox *m_type;
    QComboBox *m_date;
    QComboBox *m_party;
    QComboBox *m_product;
    QComboBox *m_status;
    QLineEdit *m_min;
    QLineEdit *m_max;
    QLabel *m_error;
    QStackedWidget *m_results;
    QWidget *m_pager;
    QLabel *m_showing;
    QHBoxLayout *m_pageButtons;
};

#pragma once

#include "models/product_row.h"
#include "services/ai/invoice/extracted_invoice.h"
#include "views/ai/ai_screen_parts.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "/ai_invoice": pick a supplier's invoice, read it (cloud model when verified, else the local reader),
// review and correct every value, choose a product for every line, and post it as a purchase bill after
// confirmation. Posting stays blocked while the audit card lists errors.
class InvoiceAiScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceAiScreen)

public:
    using Navigate = ai_parts::Navigate;

    explicit InvoiceAiScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    // "Local Deterministic OCR", or the verified cloud provider's name + " Cloud OCR".
    static QString modeLabel();

    // Opens the file dialog, then reads the chosen file.
    QCoro::Task<> selectFile();
    // Reads `path` as if it had been chosen in the dialog.
    QCoro::Task<> extract(QString path);
    // "Confirm & Post to Purchases": the checks, then the confirmation dialog, then the save.
    void confirmAndSave();
    void discard();

    bool isExtracting() const { return m_extracting; }
    bool isSaving() const { return m_saving; }
    const std::optional<ExtractedInvoiceData> &current() const { return m_data; }
    QLabel *modeChip() const { return m_modeChip; }
    QFrame *auditCard() const { return m_audit; }
    QFrame *reviewCard() const { return m_review; }
    QPushButton *postButton() const { return m_post; }
    QLineEdit *supplierField() const { return m_supplier; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *dateField() const { return m_date; }
    QLineEdit *grandTotalField() const { return m_grandTotal; }
    QLineEdit *taxField() const { return m_tax; }
    QLineEdit *discountField() const { return m_discount; }
    // The product picker of line `index`.
    QComboBox *productPicker(int index) const;
    QLineEdit *quantityField(int index) const;
    QLineEdit *rateField(int index) const;
    QString auditText() const;

private:
    struct LineWidgets
    {
        QLineEdit *description = nullptr;
        QLineEdit *quantity = nullptr;
        QLineEdit *unit = nullptr;
        QLineEdit *rate = nullptr;
        QLabel *total = nullptr;
        QComboBox *product = nullptr;
    };

    void setExtracting(bool extracting);
    void fillReview();
    void buildLines();
    void redrawAudit();
    void redrawMode();
    void recalculate(bool rewriteTotals);
    void revalidate();
    void save();

    Navigate m_onNavigate;
    QString m_path;
    bool m_extracting = false;
    bool m_saving = false;
    std::optional<ExtractedInvoiceData> m_data;
    std::vector<ProductRow> m_products;

    QLabel *m_modeChip;
    QPushButton *m_select;
    QLabel *m_selected;
    QWidget *m_progress;
    QFrame *m_audit;
    QVBoxLayout *m_auditColumn;
    QFrame *m_review;
    QLabel *m_confidence;
    QLabel *m_source;
    QLineEdit *m_supplier;
    QPushButton *m_useSuggestion;
    QLabel *m_gstin;
    QLineEdit *m_number;
    QLineEdit *m_date;
    QLineEdit *m_dueDate;
    QGridLayout *m_lineGrid;
    std::vector<LineWidgets> m_lines;
    QLabel *m_subtotal;
    QLineEdit *m_discount;
    QLineEdit *m_tax;
    QLineEdit *m_grandTotal;
    QPushButton *m_discard;
    QPushButton *m_post;
};

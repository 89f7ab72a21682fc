#pragma once

#include "models/print_bill_model.h"

#include <QByteArray>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One bill's PDF on screen, pushed over the window, with "Save PDF" and "Print". The document is made
// off the window's thread; a bill that cannot be made shows the reason with "Back" and "Retry".
class PrintPreviewPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPreviewPage)

public:
    explicit PrintPreviewPage(PrintBillModel bill, QWidget *parent = nullptr);

    const QByteArray &document() const { return m_document; }
    bool isReady() const { return !m_document.isEmpty(); }
    bool isFailed() const;
    QString errorText() const;
    int pageCount() const { return m_pages; }

    QCoro::Task<> build();
    QCoro::Task<> _printPdf();
    QCoro::Task<> _savePdf();

signals:
    void ready();

private:
    void close();
    void show(const QByteArray &pdf);

    PrintBillModel m_bill;
    QByteArray m_document;
    QStackedWidget *m_stack;
    QVBoxLayout *m_pageColumn;
    QLabel *m_error;
    QPushButton *m_save;
    QPushButton *m_print;
    int m_pages = 0;
    int m_generation = 0;
};

#include "components/data_table_wrapper.h"

#include "components/app_theme.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

DataTableWrapper::DataTableWrapper(const QStringList &headings, QWidget *parent)
    : QFrame(parent)
    , m_table(new QTableWidget(0, int(headings.size()), this))
{
    setObjectName(QStringLiteral("DataTableWrapper"));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    QStringList capitals;
    for (const QString &heading : headings)
        capitals.append(heading.toUpper());
    m_table->setHorizontalHeaderLabels(capitals);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setFixedHeight(44);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // At least the card's width; more when the columns need it, then it scrolls sideways.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    m_table->setStyleSheet(
        QStringLiteral(
            "QTableWidget { background: transparent; border: none; color: %1; font-size: 13px; }"
            "QTableWidget::item { padding: 0 12px; border-bottom: 1px solid %2; }"
            "QTableWidget::item:first { padding-left: 20px; }"
            "QHeaderView::section { background: %3; color: %4; border: none; border-bottom: 1px solid %2;"
            "  padding: 0 12px; font-size: 11px; font-weight: 700; }"
            "QHeaderView::section:first { padding-left: 20px; border-top-left-radius: 15px; }"
            "QHeaderView::section:last { padding-right: 20px; border-top-right-radius: 15px; }"
            "QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }"
            "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 28px; }")
            .arg(AppTheme::text().name(), AppTheme::border().name(), AppTheme::surfaceTint().name(),
                 AppTheme::mutedText().name()));
    QFont headerFont = m_table->horizontalHeader()->font();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_table->horizontalHeader()->setFont(headerFont);
    layout->addWidget(m_table);
    fitHeight();
}

void DataTableWrapper::setRows(const QList<QStringList> &rows)
{
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < m_table->columnCount(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    }
    fitHeight();
}

int DataTableWrapper::rowCount() const
{
    return m_table->rowCount();
}

void DataTableWrapper::fitHeight()
{
    // The card grows with its rows; the screen around it scrolls.
    const int scrollBar = 12;
    m_table->setFixedHeight(m_table->horizontalHeader()->height() + m_table->rowCount() * kRowHeight +
                            scrollBar);
}

void DataTableWrapper::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitHeight();
}

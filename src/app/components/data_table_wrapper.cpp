/*
 * Wraps a list table in a bordered card that owns the model, and can pin the table's height to its
 * row count. fitHeight runs again whenever the model resets, changes layout or gains rows. The
 * headings constructor builds a text model with stretching columns and keeps a typed pointer to it
 * so setRows can replace the rows. A wrapper built from any other model ignores setRows.
 */
#include "components/data_table_wrapper.h"

#include "components/app_theme.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

VectorTableModel<QStringList> *textModel(const QStringList &headings)
{
    std::vector<VectorTableModel<QStringList>::Column> columns;
    for (int i = 0; i < headings.size(); ++i) {
        TableColumn head;
        head.heading = headings[i];
        head.stretch = true;
        // Each column captures its own index. row.value(i) gives an empty text when a row is
        // shorter than the headings.
        columns.push_back({head, [i](const QStringList &row) {
                               return TableCell{row.value(i), {}, {}, {}};
                           }});
    }
    return new VectorTableModel<QStringList>(std::move(columns));
}

} // namespace

DataTableWrapper::DataTableWrapper(ListTableModel *model, QWidget *parent)
    : QFrame(parent)
    , m_table(nullptr)
{
    setObjectName(QStringLiteral("DataTableWrapper"));
    setProperty("card", true);
    model->setParent(this);
    m_table = new ListTable(model, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_table);
    m_table->setStyleSheet(
        m_table->styleSheet() +
        QStringLiteral("QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }"
                       "QScrollBar::handle:horizontal { background: %1; border-radius: 4px;"
                       " min-width: 28px; }")
            .arg(AppTheme::border().name()));
    connect(model, &QAbstractItemModel::modelReset, this, &DataTableWrapper::fitHeight);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DataTableWrapper::fitHeight);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataTableWrapper::fitHeight);
}

DataTableWrapper::DataTableWrapper(const QStringList &headings, QWidget *parent)
    : DataTableWrapper(textModel(headings), parent)
{
    // The cast holds because the delegated constructor received the model that textModel built.
    m_texts = static_cast<VectorTableModel<QStringList> *>(model());
}

void DataTableWrapper::setRows(const QList<QStringList> &rows)
{
    if (m_texts)
        m_texts->setRows(std::vector<QStringList>(rows.begin(), rows.end()));
}

int DataTableWrapper::rowCount() const
{
    return model()->rowCount();
}

void DataTableWrapper::fitRows(int maxRows)
{
    m_fitRows = maxRows;
    fitHeight();
}

void DataTableWrapper::fitHeight()
{
    // Zero or less drops the fixed height set by an earlier fit, so the layout decides the height
    // again.
    if (m_fitRows <= 0) {
        m_table->setMinimumHeight(0);
        m_table->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int rows = std::min(rowCount(), m_fitRows);
    // The height is the header, at least one row (so an empty table still shows one blank row),
    // the horizontal scroll bar and 2 px for the 1 px layout margins. For example, 8 rows with
    // fitRows(5) gives five rows of height and the rest scroll.
    const int height = m_table->horizontalHeader()->height() + std::max(rows, 1) * kRowHeight +
                       m_table->horizontalScrollBar()->sizeHint().height() + 2;
    m_table->setFixedHeight(height);
}

#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"
#include "controllers/report_controller.h"

#include <QFrame>

#include <array>
#include <functional>

class DataTableWrapper;
class QGridLayout;
class QLabel;
class QStackedWidget;
class SearchField;
class StatCard;

// The rows of one report as a table; each window of rows is read when it scrolls into view.
class ReportTableModel final : public ListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportTableModel)

public:
    ReportTableModel(ReportController &controller, ReportController::Kind kind, QObject *parent = nullptr);
    void reload() { rebuild(); }

protected:
    int sourceCount() const override;
    TableCell cell(int sourceRow, int column) const override;

private:
    ReportController &m_controller;
    ReportController::Kind m_kind;
};

// One of the report selector cards: an icon, the report's name and what it covers, a check mark when
// selected.
class ReportCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportCard)

public:
    ReportCard(const QString &icon, const QString &title, const QString &description,
               std::function<void()> onClick, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClick;
    QLabel *m_check;
    bool m_selected = false;
};

// The reports: sales, purchases, stock, profit and the edit log, chosen with a row of cards, narrowed by
// one search text, each with its summary tiles and table.
class ReportScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportScreen)

public:
    explicit ReportScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);
    ~ReportScreen() override;

    ReportController &controller() const { return *m_controller; }
    ReportTableModel &model(ReportController::Kind kind) const;
    ReportCard *card(ReportController::Kind kind) const;
    SearchField *searchField() const { return m_search; }
    // The tiles of the selected report, in order.
    const std::vector<StatCard *> &tiles() const { return m_shownTiles; }
    // The message shown when the selected report has no rows.
    QString emptyText() const;
    // Selector cards per row as laid out now.
    int cardColumns() const { return m_cardColumns; }

    void selectReport(ReportController::Kind kind);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void layOutCards();

    ReportController *m_controller;
    SearchField *m_search;
    QWidget *m_cardsHolder;
    QGridLayout *m_cards;
    int m_cardColumns = 0;
    std::array<ReportCard *, ReportController::kKinds> m_cardWidgets{};
    std::array<ReportTableModel *, ReportController::kKinds> m_models{};
    std::array<DataTableWrapper *, ReportController::kKinds> m_tables{};
    std::array<std::vector<StatCard *>, ReportController::kKinds> m_tiles;
    std::array<QString, ReportController::kKinds> m_emptyTexts;
    std::vector<StatCard *> m_shownTiles;
    QStackedWidget *m_tableStack;
    QStackedWidget *m_emptyStack;
    bool m_loaded = false;
};

#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppHeader;
class BusySpinner;
class PageHeader;
class QGridLayout;
class QColor;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StatCard;

// The frame of a list screen: the header bar, then the page header, the summary tiles, a toolbar and the
// body, which shows one of a progress indicator, an error text, an empty-state card or the table. The
// table fills the window's height and scrolls inside its card; on a short window the whole page scrolls
// so the table keeps room for a few rows.
class ListPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListPage)

public:
    using Navigate = std::function<void(const QString &)>;

    ListPage(const QString &headerTitle, Navigate onNavigate, QWidget *parent = nullptr);

    void setPageHeader(PageHeader *header);
    // A widget under the page header, above the tiles and the toolbar.
    void addAboveTiles(QWidget *widget);
    // The toolbar above the tiles instead of under them.
    void putToolbarFirst();
    // A summary tile with its icon on a soft tint, for setTiles.
    StatCard *makeTile(const QString &title, const QString &value, const QString &icon, const QColor &colour,
                       const QColor &tint);
    // The round reload button at the end of the toolbar.
    QToolButton *addRefreshButton(const QString &tooltip = QStringLiteral("Refresh"));
    // Four across while each tile keeps about 170 pixels, two by two above 400, else one under another.
    // Tiles of an earlier call that are not in `tiles` are hidden.
    void setTiles(const std::vector<StatCard *> &tiles);
    QHBoxLayout *toolbar() const { return m_toolbar; }
    // The table, or a widget holding it with what goes under it.
    void setTable(QWidget *table);
    void setEmptyState(QWidget *card);

    enum class Body
    {
        Loading,
        Error,
        Empty,
        Table
    };
    void showBody(Body body, const QString &error = {});
    Body body() const { return m_body; }
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutTiles();

    QVBoxLayout *m_column;
    QGridLayout *m_tiles;
    std::vector<StatCard *> m_tileWidgets;
    QHBoxLayout *m_toolbar;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QLabel *m_error;
    QWidget *m_emptyHolder;
    QWidget *m_tableHolder;
    Body m_body = Body::Loading;
    int m_tileColumns = 0;
};

#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QStackedLayout;
class QChart;
class QLayout;

// What the five AI screens share: plain-text labels (names and model replies are untrusted and never
// read as markup), cards, chips, amounts and the scrolling frame of the analysis screens.
namespace ai_parts {

using Navigate = std::function<void(const QString &)>;

// "₹" and the amount with no decimals and no grouping.
QString rupees(double value);
// A plain-text label; wraps when asked.
QLabel *label(const QString &text, int pixelSize, int weight, const QColor &color, QWidget *parent,
              bool wrap = false);
QFrame *card(QWidget *parent);
// A card with a title and an optional subtitle; returns the column to fill.
QVBoxLayout *titledCard(QFrame *card, const QString &title, const QString &subtitle = {});
// A soft box holding one sentence.
QFrame *sentenceBox(const QString &text, const QColor &tint, const QColor &accent, QWidget *parent);
// A small rounded chip of text.
QLabel *chip(const QString &text, const QColor &color, const QColor &tint, QWidget *parent);
// A checkable pill button for filters and suggestions.
QPushButton *pillButton(const QString &text, QWidget *parent);
// Value axis labels: "₹" + value / 1000 with no decimals + "k", nothing at 0.
QString thousandsLabel(double value);
// The top of a value axis: 1.25 × the largest value, at least 1.25 × 1000.
double axisTop(double largest);

// Empties a layout: its widgets leave their parent at once (so nothing finds them any more) and are
// deleted when control returns to the event loop (one may be running its own click).
void clearLayout(QLayout *layout);

// The frame of an analysis screen: header, then a loading indicator or the scrolling content.
class AnalysisFrame : public QWidget
{
    Q_OBJECT

public:
    using Navigate = ai_parts::Navigate;

    AnalysisFrame(const QString &headerTitle, Navigate onNavigate, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }

protected:
    // Runs load() once, when first shown (after the loading indicator has been painted).
    void showEvent(QShowEvent *event) override;
    virtual void load() = 0;
    void showLoading();
    void showContent();
    // Leaves the loading state without content and reports the failure at the bottom of the window.
    void showFailure(const QString &prefix, const QString &error);
    QVBoxLayout *column() const { return m_column; }
    QWidget *content() const { return m_content; }
    void navigate(const QString &route) const;

    Navigate m_onNavigate;

private:
    QStackedLayout *m_stack;
    QWidget *m_loadingPage;
    QWidget *m_emptyPage;
    QWidget *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    bool m_loading = true;
    bool m_loaded = false;
};

} // namespace ai_parts

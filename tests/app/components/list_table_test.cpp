/*
 * Tests the list-table stack and several shared dialogs and helpers. VectorTableModel is built
 * from per-column cell lambdas with optional comparators, and ListTable draws action buttons
 * without creating a widget per row. The file also covers MessageBox, DatePickerDialog, the
 * debounced SearchField and the date_text and initial helpers. itemModel builds the four-column
 * model over Item (name, price, status pill and actions) that both the model and view tests use.
 * namesShown reads column 0 of every row the model currently shows, after filtering and sorting.
 */
#include "components/data_table_wrapper.h"
#include "components/date_picker_dialog.h"
#include "components/list_table.h"
#include "components/list_table_model.h"
#include "components/message_box.h"
#include "components/search_field.h"
#include "components/status_pill.h"
#include "format/date_text.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Item
{
    QString name;
    double price = 0;
    bool active = true;
};

VectorTableModel<Item> *itemModel()
{
    using Model = VectorTableModel<Item>;
    // Each column is a header spec (title, cell style, width, then for some a flag and an
    // alignment) plus a cell function and an optional comparator. The flag is true only for Name,
    // the column the view test sees stretch.
    std::vector<Model::Column> columns = {
        {{QStringLiteral("Name"), CellStyle::Avatar, 200, true},
         [](const Item &i) {
             return TableCell{i.name, {}, {}, {}};
         },
         [](const Item &a, const Item &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; }},
        {{QStringLiteral("Price"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [](const Item &i) {
             return TableCell{QString::number(i.price, 'f', 2), {}, {}, {}};
         },
         [](const Item &a, const Item &b) { return a.price < b.price; }},
        {{QStringLiteral("Status"), CellStyle::Pill, 110},
         [](const Item &i) {
             return TableCell{i.active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"), {}, {}, {}};
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 220},
         [](const Item &) {
             // The actions cell has no text, only button labels, which the model exposes through
             // ActionsRole.
             return TableCell{
                 {}, {}, {QStringLiteral("View"), QStringLiteral("Edit"), QStringLiteral("Delete")}, {}};
         }},
    };
    return new Model(std::move(columns));
}

QStringList namesShown(const ListTableModel &model)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.index(r, 0).data().toString();
    return names;
}

} // namespace

TEST(ListTableModelTest, FiltersAndSortsOverTheSourceRows)
{
    std::unique_ptr<VectorTableModel<Item>> model(itemModel());
    // Items given without a third value stay active, so atta is the only inactive row.
    model->setRows({{QStringLiteral("rice"), 60},
                    {QStringLiteral("Dal"), 90},
                    {QStringLiteral("atta"), 60, false},
                    {QStringLiteral("Salt"), 20}});
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("90.00"));
    EXPECT_EQ(model->index(2, 2).data().toString(), QStringLiteral("INACTIVE"));
    EXPECT_EQ(model->index(0, 3).data(ListTableModel::ActionsRole).toStringList().size(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Price"));

    // Equal prices keep their source order in both directions; the unsortable status column is ignored.
    model->sort(1, Qt::AscendingOrder);
    // Ascending by price puts Salt (20) first, then the two rows at 60 in source order (rice,
    // atta), then Dal (90). Descending puts Dal first but still keeps rice before atta.
    EXPECT_EQ(namesShown(*model), (QStringList{"Salt", "rice", "atta", "Dal"}));
    model->sort(1, Qt::DescendingOrder);
    EXPECT_EQ(namesShown(*model), (QStringList{"Dal", "rice", "atta", "Salt"}));
    // The status column has no comparator, so sorting by it leaves the previous order untouched.
    model->sort(2, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(*model), (QStringList{"Dal", "rice", "atta", "Salt"}));
    model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(*model), (QStringList{"atta", "Dal", "rice", "Salt"}));

    // A filter keeps the sort; the source row of each shown row stays known.
    model->setFilter([](const Item &i) { return i.active; });
    EXPECT_EQ(namesShown(*model), (QStringList{"Dal", "rice", "Salt"}));
    EXPECT_EQ(model->rowAt(0).price, 90);
    EXPECT_EQ(model->sourceRow(2), 3);
    // sort(-1) removes sorting and returns to source order, with the filter still applied.
    model->sort(-1);
    EXPECT_EQ(namesShown(*model), (QStringList{"rice", "Dal", "Salt"}));
    model->setRows({});
    EXPECT_EQ(model->rowCount(), 0);
}

TEST(ListTableTest, ActionsAreClickedAndReachedByKeyboard)
{
    DataTableWrapper card(itemModel());
    // The cast recovers the concrete model type so rows can be set on it.
    auto *model = static_cast<VectorTableModel<Item> *>(card.model());
    model->setRows({{QStringLiteral("Rice"), 60}, {QStringLiteral("Dal"), 90}});
    card.resize(900, 400);
    card.show();
    ListTable *table = card.table();
    EXPECT_EQ(table->rowHeight(1), ListTable::kRowHeight);
    // The stretching name column takes the room the others leave.
    EXPECT_EQ(table->columnWidth(1), 120);
    // At 900 pixels wide, Price keeps its 120 while Name grows past its declared 200.
    EXPECT_GT(table->columnWidth(0), 200);

    QSignalSpy triggered(table, &ListTable::actionTriggered);
    // In row 1's actions cell, index 1 is the second button, Edit. Clicking the centre of its
    // rectangle emits the row and the label.
    const QRect edit = table->actionRect(1, 3, 1);
    ASSERT_TRUE(edit.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, edit.center());
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered[0][0].toInt(), 1);
    EXPECT_EQ(triggered[0][1].toString(), QStringLiteral("Edit"));
    // Between the buttons nothing happens.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(edit.right() + 3, edit.center().y()));
    EXPECT_EQ(triggered.size(), 1);

    table->setFocus();
    table->setCurrentIndex(model->index(0, 0));
    // Return on a row triggers its first action, View, even though the current cell is in the name
    // column.
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(triggered.size(), 2);
    EXPECT_EQ(triggered[1][1].toString(), QStringLiteral("View"));
}

TEST(ListTableTest, AHundredThousandsOfRowsCostOnlyWhatIsOnScreen)
{
    std::vector<Item> rows;
    // The prices cycle through a small range; the test depends only on the row count.
    for (int i = 0; i < 300'000; ++i)
        rows.push_back({QStringLiteral("Item %1").arg(i), double(i % 97)});
    DataTableWrapper card(itemModel());
    static_cast<VectorTableModel<Item> *>(card.model())->setRows(std::move(rows));
    card.resize(900, 600);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ListTable *table = card.table();
    EXPECT_EQ(table->model()->rowCount(), 300'000);
    EXPECT_TRUE(card.findChildren<QPushButton *>().isEmpty()); // no widget per row
    table->scrollToBottom();
    QCoreApplication::processEvents();
    // Two pixels above the viewport's bottom edge lies the last row, index 299,999, and the scroll
    // bar sits at its maximum.
    EXPECT_EQ(table->rowAt(table->viewport()->height() - 2), 299'999);
    EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
}

TEST(MessageBoxTest, TheChoiceArrivesWithoutBlocking)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QString chosen = QStringLiteral("(none)");
    // show returns immediately with the box as a child of the window, and the choice arrives later
    // through the callback.
    MessageBox *box = MessageBox::show(&window, QStringLiteral("Delete Product"),
                                       QStringLiteral("Are you sure you want to delete \"Rice\"?"),
                                       {{QStringLiteral("Cancel"), QStringLiteral("Delete")},
                                        true,
                                        [&chosen](const QString &button) { chosen = button; }});
    // Still running here: the box only waits for a click.
    ASSERT_EQ(window.findChild<MessageBox *>(), box);
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("messageText"))->text(), box->text());
    QTest::keyClick(box, Qt::Key_Return); // Enter never takes a dangerous button
    EXPECT_EQ(chosen, QStringLiteral("(none)"));
    // messageButton1 is the second button given, Delete, counting from index 0.
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("messageButton1")), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringLiteral("Delete"));

    // When no button labels are given, Escape reports the choice as OK.
    MessageBox *info = MessageBox::show(&window, QStringLiteral("Payment Saved"), QStringLiteral("Done."),
                                        {{}, false, [&chosen](const QString &button) { chosen = button; }});
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_EQ(chosen, QStringLiteral("OK"));
}

TEST(DatePickerTest, RangesStayOrderedAndWithinTheCentury)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    std::optional<DatePickerDialog::Range> picked;
    bool answered = false;
    // The preset range opens in both calendars and the last argument becomes the upper bound; the
    // earliest selectable day is the first of the century.
    DatePickerDialog *dialog = DatePickerDialog::pickRange(
        &window, DatePickerDialog::Range{{2026, 3, 1}, {2026, 3, 18}},
        [&](std::optional<DatePickerDialog::Range> r) {
            answered = true;
            picked = r;
        },
        QDate(2100, 1, 1));
    EXPECT_EQ(dialog->fromCalendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(dialog->toCalendar()->maximumDate(), QDate(2100, 1, 1));
    dialog->fromCalendar()->setSelectedDate({2026, 4, 1});
    dialog->confirm(); // the start after the end: refused
    EXPECT_FALSE(answered);
    dialog->fromCalendar()->setSelectedDate({2026, 3, 5});
    // With the start moved inside the range, confirm answers with the new start and the unchanged
    // end.
    dialog->confirm();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->from, QDate(2026, 3, 5));
    EXPECT_EQ(picked->to, QDate(2026, 3, 18));

    answered = false;
    DatePickerDialog *single =
        DatePickerDialog::pickDate(&window, QDate(1990, 1, 1), [&](std::optional<QDate> d) {
            answered = true;
            EXPECT_FALSE(d.has_value());
        });
    EXPECT_EQ(single->fromCalendar()->selectedDate(), QDate(2000, 1, 1)); // clamped into the range
    // Escape cancels and answers with an empty optional, so the callback still runs.
    QTest::keyClick(single, Qt::Key_Escape);
    EXPECT_TRUE(answered);
}

TEST(SearchFieldTest, ADebouncedFieldReportsABurstOfTypingOnce)
{
    QStringList seen;
    // The trailing 150 turns on debouncing. Typing "ric" reports nothing at first, leaves the
    // field pending, and later reports "ric" once.
    SearchField field(
        QStringLiteral("Search..."), [&seen](const QString &t) { seen << t; }, nullptr, 150);
    QTest::keyClicks(&field, QStringLiteral("ric"));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(field.isPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 2000));
    EXPECT_EQ(seen, QStringList{QStringLiteral("ric")});
    QTest::keyClick(&field, Qt::Key_E);
    // flush reports the pending text at once, without waiting out the delay.
    field.flush();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ric"), QStringLiteral("rice")}));
}

TEST(DateTextTest, EnglishMonthNamesWhateverTheMachinesLanguage)
{
    const QLocale previous;
    // The default locale is switched to Hindi (India) to check that month names and digits stay
    // English and ASCII. The previous default is restored before the parsing checks.
    QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
    const QDate day(2026, 1, 5);
    EXPECT_EQ(date_text::dayMonthYear(day), QStringLiteral("05 Jan 2026"));
    EXPECT_EQ(date_text::dashed(day), QStringLiteral("05-01-2026"));
    EXPECT_EQ(date_text::slashed(day), QStringLiteral("05/01/2026"));
    QLocale::setDefault(previous);
    EXPECT_EQ(date_text::dayOf(QStringLiteral("2026-01-05T14:03:07.123")), day);
    // Text that cannot be parsed gives nullopt rather than an invalid date.
    EXPECT_EQ(date_text::dayOf(QStringLiteral("garbage")), std::nullopt);
    EXPECT_EQ(date_text::endOfDay(day), QStringLiteral("2026-01-05T23:59:59"));
    // initialOf skips leading spaces, upper-cases the letter and falls back to "?" for empty text.
    // A character outside the BMP is kept whole instead of being split at its surrogate pair.
    EXPECT_EQ(AvatarBadge::initialOf(QStringLiteral("  meena")), QStringLiteral("M"));
    EXPECT_EQ(AvatarBadge::initialOf(QString()), QStringLiteral("?"));
    EXPECT_EQ(AvatarBadge::initialOf(QStringLiteral("\U0001F600 Shop")), QStringLiteral("\U0001F600"));
}

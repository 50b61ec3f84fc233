// The crossing between the program's values and Qt's: UTF-8 text both
// ways, blank dates as invalid QDates, the three spellings of an amount
// (which differ in grouping and in rounding a half cent), typed amounts
// read back, and a grid given only the settings its style names.
#include "ui/kit/qt_bridge.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

namespace tv {
namespace {

// Q turns a std::string into a QString as UTF-8, and ToUtf8 turns it back; line ends change only
// when LineEnds::Lf is passed.
TEST(QtBridge, TextCrossesAsUtf8AndLineEndsChangeOnlyWhenAsked) {
    const std::string name = "Seán Ó Briain";
    EXPECT_EQ(Q(name), QString::fromUtf8("Seán Ó Briain"));
    // The accented name must come back byte for byte, so neither direction may go through a local
    // 8-bit encoding.
    EXPECT_EQ(ToUtf8(Q(name)), name);
    // A string_view that is not the whole string stops where it ends.
    EXPECT_EQ(Q(std::string_view(name).substr(0, 4)), QString::fromUtf8("Seá"));
    EXPECT_EQ(Q("a\r\nb"), QString("a\r\nb"));
    // Under LineEnds::Lf each CR LF pair becomes a single LF; two pairs in a row leave an empty
    // line between b and c.
    EXPECT_EQ(Q("a\r\nb\r\n\r\nc", LineEnds::Lf), QString("a\nb\n\nc"));
    // A CR with no LF after it is not a pair, so it stays.
    EXPECT_EQ(Q("lone\rcr", LineEnds::Lf), QString("lone\rcr"));
}

// A blank Date and a default-constructed, invalid QDate stand for each other; real dates cross
// unchanged, including a leap day and the last day of a non-leap February.
TEST(QtBridge, BlankDatesAreInvalidQDatesBothWays) {
    EXPECT_FALSE(ToQDate(Date()).isValid());
    EXPECT_TRUE(FromQDate(QDate()).isBlank());
    EXPECT_EQ(ToQDate(Date::fromYmd(2025, 2, 28)), QDate(2025, 2, 28));
    EXPECT_EQ(FromQDate(QDate(2024, 2, 29)), Date::fromYmd(2024, 2, 29));
}

// Grouped puts a comma every three digits and Plain puts none. Bracketed groups and puts a
// negative amount in parentheses without its minus. Every style shows two decimals.
TEST(QtBridge, AmountSpellings) {
    struct Case {
        const char* amount;
        MoneyStyle style;
        const char* text;
    };
    // The half-cent cases fix the rounding: 168.005 gives 168.01, -0.125 gives -0.13 rather than
    // -0.12, and -1234.565 gives (1,234.57).
    const Case cases[] = {
        {"1234.5", MoneyStyle::Grouped, "1,234.50"},
        {"-1234567.891", MoneyStyle::Grouped, "-1,234,567.89"},
        {"1234.5", MoneyStyle::Plain, "1234.50"},
        {"0", MoneyStyle::Plain, "0.00"},
        // A half cent goes away from zero in every style, as the tables
        // store it.
        {"0.125", MoneyStyle::Plain, "0.13"},
        {"0.125", MoneyStyle::Grouped, "0.13"},
        {"-0.125", MoneyStyle::Plain, "-0.13"},
        {"168.005", MoneyStyle::Plain, "168.01"},
        {"-1234.565", MoneyStyle::Bracketed, "(1,234.57)"},
        {"4000", MoneyStyle::Plain, "4000.00"},
        {"-1234.5", MoneyStyle::Bracketed, "(1,234.50)"},
        {"1234.5", MoneyStyle::Bracketed, "1,234.50"},
        {"0", MoneyStyle::Bracketed, "0.00"},
    };
    // The amount and the style's number are streamed so that a failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(MoneyText(Money::parseOrThrow(c.amount), c.style), QString(c.text))
            << c.amount << " style " << static_cast<int>(c.style);
    // An empty optional gives an empty QString, not 0.00; a present one is spelled as the Money
    // itself would be.
    EXPECT_EQ(MoneyText(std::optional<Money>(), MoneyStyle::Plain), QString());
    EXPECT_EQ(MoneyText(std::optional<Money>(Money::fromEuros(5)), MoneyStyle::Plain),
              QString("5.00"));
}

// Spaces and tabs at either end are trimmed; any other stray character, such as the trailing x,
// gives a result that tests false.
TEST(QtBridge, TypedAmountsIgnoreSurroundingSpaceOnly) {
    EXPECT_EQ(MoneyFromText(" 12.50\t"), Money::parseOrThrow("12.50"));
    EXPECT_EQ(MoneyFromText("-3"), Money::fromEuros(-3));
    EXPECT_FALSE(MoneyFromText("12,50x"));
}

// An empty style sets only the object name and hides the row header. Every other setting is
// compared with a fresh view's value.
TEST(QtBridge, AGridTakesOnlyWhatItsStyleNames) {
    QStandardItemModel model(2, 3);
    QTableView plain;
    // Qt's defaults are read from the view before setup, so the test does not depend on their
    // values.
    const auto defaultTriggers = plain.editTriggers();
    const int defaultHeight = plain.verticalHeader()->defaultSectionSize();
    SetUpGrid(plain, "grdPlain", {});
    EXPECT_EQ(plain.objectName(), "grdPlain");
    EXPECT_TRUE(plain.verticalHeader()->isHidden());
    EXPECT_EQ(plain.editTriggers(), defaultTriggers);
    EXPECT_EQ(plain.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(plain.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(plain.horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(plain.horizontalHeader()->highlightSections());
    EXPECT_EQ(plain.verticalHeader()->defaultSectionSize(), defaultHeight);
    EXPECT_FALSE(plain.isSortingEnabled());

    QWidget parent;
    // Each named option maps to one view setting, such as readOnly to NoEditTriggers, oneRow to
    // SingleSelection and rowHeight to the row header's section size.
    QTableView* full = NewGrid(&parent, "grdFull", &model,
                               {.readOnly = true,
                                .wholeRows = true,
                                .oneRow = true,
                                .stretchLast = true,
                                .fitColumns = true,
                                .plainTitles = true,
                                .centredTitles = true,
                                .sortable = true,
                                .rowHeight = 22});
    EXPECT_EQ(full->parent(), &parent);
    EXPECT_EQ(full->model(), &model);
    EXPECT_EQ(full->objectName(), "grdFull");
    EXPECT_TRUE(full->verticalHeader()->isHidden());
    EXPECT_EQ(full->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(full->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(full->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(full->horizontalHeader()->stretchLastSection());
    // Only the first column is checked for fitColumns.
    EXPECT_EQ(full->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_FALSE(full->horizontalHeader()->highlightSections());
    EXPECT_EQ(full->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    EXPECT_TRUE(full->isSortingEnabled());
    EXPECT_EQ(full->verticalHeader()->defaultSectionSize(), 22);
}

}  // namespace
}  // namespace tv

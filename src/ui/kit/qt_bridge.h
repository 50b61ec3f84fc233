#pragma once
// The crossing between the program's own values and Qt's: text, dates,
// amounts, the look of a grid, and the buttons and read-only cells the
// forms make by the dozen.
//
// Text is UTF-8 in std::string everywhere below the forms; Q and ToUtf8
// convert at the widget.  A blank Date is an invalid QDate and back.
// Amounts are shown with two decimals in one of three spellings, each
// kept where the forms have always used it, and rounded as the tables
// store them (an exact half away from zero), so that a figure reads the
// same in a box, a list and the table; typed amounts are read back with
// Money::parse.  SetUpGrid gives a QTableView (or QTableWidget) the
// settings the forms' lists share: its object name, rows without numbers,
// and only the choices its style names; what a style leaves out keeps
// Qt's default.

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/values/money.h"

class QAbstractItemModel;
class QBoxLayout;
class QPushButton;
class QTableView;
class QTableWidgetItem;
class QWidget;

namespace tv {

// ---------------------------------------------------------------------------
// Text

// How line ends in the text are passed on: kept as they are, or each
// CR LF made a single LF (for labels that would otherwise show an empty
// line for every CR).
enum class LineEnds { Keep, Lf };

// UTF-8 text as a QString.
QString Q(std::string_view utf8, LineEnds ends = LineEnds::Keep);
// A QString as UTF-8 text.
std::string ToUtf8(const QString& text);

// ---------------------------------------------------------------------------
// Dates

// A blank date gives an invalid QDate.
QDate ToQDate(Date d);
// An invalid QDate gives a blank date.
Date FromQDate(const QDate& d);

// ---------------------------------------------------------------------------
// Amounts

enum class MoneyStyle {
    Grouped,    // "1,234.50": totals, grid cells and read-only boxes
    Plain,      // "1234.50": boxes the user types into
    Bracketed,  // "1,234.50", a negative one "(1,234.50)": the service's totals
};

// The amount with two decimals in the given spelling.
QString MoneyText(Money m, MoneyStyle style = MoneyStyle::Grouped);
// As above; empty when there is no amount.
QString MoneyText(const std::optional<Money>& m, MoneyStyle style);
// Typed text as an amount: surrounding white space is ignored; nothing
// when the rest is not a number.
std::optional<Money> MoneyFromText(const QString& text);

// ---------------------------------------------------------------------------
// Grids

// What a grid sets beyond its name and hidden row numbers; each choice
// left false keeps Qt's default.
struct GridStyle {
    bool readOnly = false;     // no cell editing
    bool wholeRows = false;    // a click selects the whole row
    bool oneRow = false;       // at most one row selected
    bool stretchLast = false;  // the last column takes the spare width
    bool fitColumns = false;   // every column as wide as its contents
    bool plainTitles = false;  // titles not highlighted with the selection
    bool centredTitles = false;
    bool sortable = false;  // a click on a title sorts the model
    int rowHeight = 0;      // pixels; 0 keeps the style's height
};

// Names the view and applies the style.  Call it once the view has its
// model when the style is sortable.
void SetUpGrid(QTableView& view, const char* name, const GridStyle& style);
// A new view under `parent` showing `model` (none: set later), set up as
// SetUpGrid does.
QTableView* NewGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                    const GridStyle& style);
// The width at which `view` shows each of its columns whole, at the width
// its title (in the title's own font: an ordering column's is bold) and
// its texts ask for (a column the form sized itself: at least that size),
// with room for the vertical scroll bar that a long list brings.
int WholeGridWidth(const QTableView& view);
// A cell of a QTableWidget that shows `text` and cannot be edited.
QTableWidgetItem* ReadOnlyItem(const QString& text);
// Read-only cells that a sorting QTableWidget orders as the program's other
// lists do rather than by the characters' codes: a text by its TextSortKey
// (capitals and small letters alike, an accented letter with its base
// letter); a last name in the one order of surnames, its first name and
// employee number breaking ties (platform/values/surname_order.h).
QTableWidgetItem* ReadOnlyTextItem(const QString& text);
QTableWidgetItem* ReadOnlySurnameItem(const QString& lastName, const QString& firstName,
                                      int number);

// ---------------------------------------------------------------------------
// Buttons

// A push button with its caption and object name, added to `row` when one
// is given.  `pressedByEnter` false: Enter in the dialog never presses it,
// for forms where Enter moves between boxes.
QPushButton* NamedButton(const QString& caption, const char* name, QBoxLayout* row = nullptr,
                         bool pressedByEnter = true);

}  // namespace tv

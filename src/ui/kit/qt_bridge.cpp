/*
 * Converts the program's UTF-8 strings, Dates and Money to and from Qt's types, and builds the
 * read-only cells, buttons and table views that the forms share. Amounts go through the
 * stored-number text functions with two decimals. Sortable cells carry a surname sort key that is
 * compared only with another keyed cell. SetUpGrid applies only the style flags that are set, and
 * WholeGridWidth adds up the column widths and the frame that result.
 */
#include "ui/kit/qt_bridge.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidgetItem>
#include <algorithm>
#include <utility>

#include "platform/values/stored_number.h"
#include "platform/values/surname_order.h"

namespace tv {

QString Q(std::string_view utf8, LineEnds ends) {
    // The size is passed, so a string_view with no terminator is read only up to its end.
    QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Only CR LF pairs are folded; a lone CR stays in the text.
    if (ends == LineEnds::Lf) q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

QDate ToQDate(Date d) {
    // A blank Date gives a default, invalid QDate; otherwise year, month and day are copied one
    // for one.
    return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day());
}

Date FromQDate(const QDate& d) {
    // Any invalid QDate, a null one included, gives a blank Date.
    return d.isValid() ? Date::fromYmd(d.year(), d.month(), d.day()) : Date();
}

QString MoneyText(Money m, MoneyStyle style) {
    switch (style) {
        case MoneyStyle::Grouped:
            return Q(StoredNumberGroupedText(m, 2));
        case MoneyStyle::Plain:
            return Q(StoredNumberText(m, 2));
        case MoneyStyle::Bracketed:
            // A negative amount is negated, grouped, then put in brackets: -1234.5 gives
            // "(1,234.50)".
            return m.isNegative() ? "(" + Q(StoredNumberGroupedText(-m, 2)) + ")"
                                  : Q(StoredNumberGroupedText(m, 2));
    }
    // Reached only for a value outside the enum, and gives an empty string.
    return {};
}

QString MoneyText(const std::optional<Money>& m, MoneyStyle style) {
    return m ? MoneyText(*m, style) : QString();
}

std::optional<Money> MoneyFromText(const QString& text) {
    // The text is trimmed first, so " 12.50 " reads as 12.50; text that Money::parse rejects gives
    // no amount.
    return Money::parse(ToUtf8(text.trimmed()));
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the cell stays enabled and selectable.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

namespace {

// A cell ordered by a sort key of its own; beside a cell of another kind
// it sorts as a plain cell does.
class KeyedItem : public QTableWidgetItem {
public:
    KeyedItem(const QString& text, SurnameSortKey key)
        : QTableWidgetItem(text), key_(std::move(key)) {
        setFlags(flags() & ~Qt::ItemIsEditable);
    }
    // Two keyed cells compare with SortsBeforeBySurname; against any other item the base
    // comparison is used.
    bool operator<(const QTableWidgetItem& other) const override {
        if (const auto* keyed = dynamic_cast<const KeyedItem*>(&other))
            return SortsBeforeBySurname(key_, keyed->key_);
        return QTableWidgetItem::operator<(other);
    }

private:
    SurnameSortKey key_;
};

}  // namespace

QTableWidgetItem* ReadOnlyTextItem(const QString& text) {
    // A text alone: the key's surname part is the whole order.
    return new KeyedItem(text, MakeSurnameSortKey(ToUtf8(text), {}, 0));
}

QTableWidgetItem* ReadOnlySurnameItem(const QString& lastName, const QString& firstName,
                                      int number) {
    // The cell shows only the last name; the first name and number live in the key alone.
    return new KeyedItem(lastName, MakeSurnameSortKey(ToUtf8(lastName), ToUtf8(firstName), number));
}

QPushButton* NamedButton(const QString& caption, const char* name, QBoxLayout* row,
                         bool pressedByEnter) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, an auto-default button becomes the default while it has focus; clearing that
    // flag keeps Enter from pressing it.
    if (!pressedByEnter) b->setAutoDefault(false);
    if (row) row->addWidget(b);
    return b;
}

void SetUpGrid(QTableView& view, const char* name, const GridStyle& style) {
    view.setObjectName(QString::fromUtf8(name));
    // Row numbers are hidden whatever the style says.
    view.verticalHeader()->hide();
    if (style.readOnly) view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (style.wholeRows) view.setSelectionBehavior(QAbstractItemView::SelectRows);
    if (style.oneRow) view.setSelectionMode(QAbstractItemView::SingleSelection);
    // A height of 0 or less leaves the header's default section size.
    if (style.rowHeight > 0) view.verticalHeader()->setDefaultSectionSize(style.rowHeight);
    QHeaderView* titles = view.horizontalHeader();
    if (style.stretchLast) titles->setStretchLastSection(true);
    if (style.fitColumns) titles->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (style.plainTitles) titles->setHighlightSections(false);
    if (style.centredTitles) titles->setDefaultAlignment(Qt::AlignCenter);
    // Turning sorting on sorts the model at once, so the model has to be set before this call.
    if (style.sortable) view.setSortingEnabled(true);
}

int WholeGridWidth(const QTableView& view) {
    // The scroll bar's width is always counted, shown or not, so the width still holds when the
    // list grows.
    int width = 2 * view.frameWidth() +
                view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    if (!view.verticalHeader()->isHidden()) width += view.verticalHeader()->sizeHint().width();
    const QHeaderView* titles = view.horizontalHeader();
    for (int c = 0; c < titles->count(); ++c) {
        if (view.isColumnHidden(c)) continue;
        // The cast calls sizeHintForColumn through QAbstractItemView, where it is public; the
        // view's own version still runs. A column whose cells want 80 pixels and whose title wants
        // 95 counts 95.
        int column = std::max(static_cast<const QAbstractItemView&>(view).sizeHintForColumn(c),
                              titles->sectionSizeHint(c));
        // A column the form sized itself (wide enough for its editor, say)
        // keeps that width.
        if (titles->sectionResizeMode(c) == QHeaderView::Interactive)
            column = std::max(column, titles->sectionSize(c));
        width += column;
    }
    return width;
}

QTableView* NewGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                    const GridStyle& style) {
    auto* view = new QTableView(parent);
    // With a null model the view starts without one. SetUpGrid runs after setModel, so a sortable
    // style finds the model in place.
    if (model) view->setModel(model);
    SetUpGrid(*view, name, style);
    return view;
}

}  // namespace tv

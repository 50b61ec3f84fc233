/*
 * Lays out an open enquiry for printing, producing both fixed-width text lines and matching
 * spreadsheet rows. PrintColumns measures the visible columns from the view and their headings.
 * PrintItems walks the view's rows in order, making detail, subtotal and grand total items while
 * it sums amounts and whole numbers. widenForFigures then widens figure columns to the longest
 * figure, and only after that does AddPrintLines turn the items into lines. That is why items are
 * collected before any line is made. SubTotalEntries and DescriptionEntries give the print dialog
 * its lists, each with the column index behind every entry.
 */
#include "output/enquiry/enquiry_print.h"

#include <algorithm>

#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Caption(const EnquiryColumn& c) {
    return QString::fromStdString(c.label);
}

// The caption on one line, as the dialog's lists show it.
QString ListCaption(const EnquiryColumn& c) {
    return Caption(c).replace(QLatin1Char('~'), QLatin1Char(' ')).simplified();
}

// Text fitted to `width`: padded with blanks, or cut keeping the first
// characters (left) or the last (right).
QString Fit(const QString& text, int width, bool right) {
    // Example at width 4: "123456" becomes "3456" when right and "1234" when left. Shorter text is
    // padded with blanks on the opposite side.
    if (text.size() >= width) return right ? text.right(width) : text.left(width);
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

bool Totalled(const EnquiryColumn& c) {
    // Lookup names and the employee number are never totalled, even when numeric.
    if (IsLookupColumn(c.name) || SameNameIgnoringCase(c.name, fld::EMPNO)) return false;
    return c.type == 'N' || c.type == 'I';
}

// One slot per visible column, indexed like PrintColumns::cols. money is used for amount columns,
// whole for whole numbers.
struct Totals {
    std::vector<Money> money;
    std::vector<std::int64_t> whole;
    explicit Totals(std::size_t n) : money(n), whole(n) {}
    void clear() {
        std::fill(money.begin(), money.end(), Money());
        std::fill(whole.begin(), whole.end(), 0);
    }
};

// One printed item before the widths are known.
struct Item {
    enum class Kind { Detail, Label, Totals } kind = Kind::Detail;
    bool grand = false;
    QString label;
    std::vector<QString> texts;  // per visible column
    Row cells;
};

}  // namespace

QStringList SubTotalEntries(const EnquiryLayout& layout, std::vector<int>* columns) {
    // Entry 0 is "no subtotal", mapped to column -1. Only sorted columns follow, because a group
    // is a run of rows that the sort brought together. Example: "1. Surname".
    QStringList entries{QString::fromLatin1(kNoSubTotalEntry)};
    if (columns) *columns = {-1};
    for (int i : layout.sortOrder()) {
        entries << QString::number(layout.at(i).sortIndex) + QStringLiteral(". ") +
                       ListCaption(layout.at(i));
        if (columns) columns->push_back(i);
    }
    return entries;
}

QStringList DescriptionEntries(const EnquiryLayout& layout, std::vector<int>* columns) {
    QStringList entries;
    if (columns) columns->clear();
    for (int i = 0; i < layout.size(); ++i) {
        const EnquiryColumn& c = layout.at(i);
        // Only visible text columns are offered. The slot index is right-justified to two places,
        // as in " 3 Surname".
        if (!c.visible || c.type != 'C') continue;
        entries << QString::number(i).rightJustified(2) + QLatin1Char(' ') + ListCaption(c);
        if (columns) columns->push_back(i);
    }
    return entries;
}

namespace {

// The visible columns of the print, their headings split at the first "~"
// and their widths.
struct PrintColumns {
    const EnquiryLayout& layout;
    std::vector<int> cols;
    std::vector<QString> part1, part2;
    std::vector<int> width;

    PrintColumns(const EnquiryView& view, const EnquiryLayout& l) : layout(l) {
        for (int i = 0; i < layout.size(); ++i)
            if (layout.at(i).visible) cols.push_back(i);
        const std::size_t n = cols.size();
        part1.resize(n);
        part2.resize(n);
        width.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const QString label = Caption(layout.at(cols[k]));
            // Example: "Gross~Pay" gives "Gross" and "Pay", and "A~B~C" gives "A" and "B C". The
            // width is the largest of the view's width and the two heading parts.
            const int at = label.indexOf(QLatin1Char('~'));
            part1[k] = (at < 0 ? label : label.left(at)).trimmed();
            part2[k] =
                at < 0 ? QString()
                       : label.mid(at + 1).replace(QLatin1Char('~'), QLatin1Char(' ')).trimmed();
            width[k] = std::max({view.width(cols[k]), int(part1[k].size()), int(part2[k].size())});
        }
    }
    std::size_t size() const { return cols.size(); }
    const EnquiryColumn& at(std::size_t k) const { return layout.at(cols[k]); }

    // Figures widen their column; text does not.
    void widenForFigures(const std::vector<Item>& items) {
        // Text columns are not widened here; Fit cuts them to their width instead.
        for (const Item& it : items) {
            for (std::size_t k = 0; k < it.texts.size(); ++k) {
                const EnquiryColumn& c = at(k);
                if (IsLookupColumn(c.name) || (c.type != 'N' && c.type != 'I')) continue;
                width[k] = std::max(width[k], int(it.texts[k].size()));
            }
        }
    }

    // One line of texts, each fitted to its column: figures and columns
    // aligned right to the right.
    QString line(const std::vector<QString>& texts) const {
        QString s;
        for (std::size_t k = 0; k < size(); ++k) {
            const EnquiryColumn& c = at(k);
            const bool number = !IsLookupColumn(c.name) && (c.type == 'N' || c.type == 'I');
            // Lookup columns are always left-aligned. Every column is followed by one blank, so a
            // line is the sum of width + 1 over the columns, matching the spans.
            const bool right = number || (!IsLookupColumn(c.name) && c.align != EnqAlign::Left);
            s += Fit(texts[k], width[k], right) + QLatin1Char(' ');
        }
        return s;
    }
};

Item TotalsItem(const PrintColumns& pc, const Totals& t, bool isGrand) {
    Item it;
    it.kind = Item::Kind::Totals;
    it.grand = isGrand;
    for (std::size_t k = 0; k < pc.size(); ++k) {
        const EnquiryColumn& c = pc.at(k);
        // Columns that are not totalled print blank on totals lines and give empty spreadsheet
        // cells.
        if (!Totalled(c)) {
            it.texts.emplace_back();
            it.cells.emplace_back();
        } else if (c.type == 'I') {
            it.texts.push_back(QString::number(t.whole[k]));
            it.cells.emplace_back(t.whole[k]);
        } else {
            it.texts.push_back(QString::fromStdString(t.money[k].toString(2)));
            it.cells.emplace_back(t.money[k]);
        }
    }
    return it;
}

// The detail item of one record, its figures added to both totals.
Item DetailItem(const EnquiryView& view, const PrintColumns& pc, std::size_t r, Totals& sub,
                Totals& grand) {
    Item it;
    for (std::size_t k = 0; k < pc.size(); ++k) {
        const EnquiryColumn& c = pc.at(k);
        const Cell cell = view.cell(r, pc.cols[k]);
        if (!IsLookupColumn(c.name) && c.type == 'I') {
            // A cell that does not hold the expected value prints and adds as 0.
            const auto* v = std::get_if<std::int64_t>(&cell);
            const std::int64_t x = v ? *v : 0;
            it.texts.push_back(QString::number(x));
            it.cells.emplace_back(x);
            if (Totalled(c)) {
                sub.whole[k] += x;
                grand.whole[k] += x;
            }
        } else if (!IsLookupColumn(c.name) && c.type == 'N') {
            const auto* v = std::get_if<Money>(&cell);
            const Money x = v ? *v : Money();
            it.texts.push_back(QString::fromStdString(x.toString(2)));
            it.cells.emplace_back(x);
            sub.money[k] += x;
            grand.money[k] += x;
        } else {
            it.texts.push_back(CellText(cell));
            it.cells.push_back(cell);
        }
    }
    return it;
}

Item LabelItem(QString text, bool grand) {
    Item label;
    label.kind = Item::Kind::Label;
    label.grand = grand;
    label.label = std::move(text);
    return label;
}

// The records in view order with the subtotal after each group and the
// grand totals at the end; `records` counts the records.
std::vector<Item> PrintItems(const EnquiryView& view, const EnquiryPrintChoice& choice,
                             const PrintColumns& pc, int& records) {
    std::vector<Item> items;
    Totals sub(pc.size()), grand(pc.size());
    // A group is the run of records whose value has one key, the key the
    // sort put them together by ("Ó Briain" and "O BRIAIN" are one group);
    // its label shows the group's first value in capitals.
    QString group;
    std::string groupKey;
    QString description;
    const std::size_t rows = view.rowCount();
    auto groupValue = [&](std::size_t r) { return view.text(r, choice.subTotalColumn).trimmed(); };
    auto startGroup = [&](std::size_t r) {
        const QString value = groupValue(r);
        group = value.toUpper();
        groupKey = EnquiryTextKey(value.toStdString());
    };
    // With no subtotal column, or no rows, only the grand totals are made.
    if (choice.subTotalColumn >= 0 && rows > 0) startGroup(0);
    for (std::size_t r = 0; r < rows; ++r) {
        if (choice.descriptionColumn >= 0)
            description = view.text(r, choice.descriptionColumn).trimmed();
        Item it = DetailItem(view, pc, r, sub, grand);
        ++records;
        // In totals-only mode, records are still counted and summed; only their detail items are
        // dropped.
        if (!choice.totalsOnly) items.push_back(std::move(it));
        if (choice.subTotalColumn >= 0) {
            const bool last = r + 1 == rows;
            // The last row always closes its group. Example: "Smith", "SMITH", "Jones" close one
            // group after the second row, labelled "SMITH", then close "JONES" at the end.
            if (last || EnquiryTextKey(groupValue(r + 1).toStdString()) != groupKey) {
                items.push_back(LabelItem(
                    QStringLiteral("Subtotal for ") + group + QLatin1Char(' ') + description,
                    false));
                items.push_back(TotalsItem(pc, sub, false));
                sub.clear();
                if (!last) startGroup(r + 1);
            }
        }
    }
    items.push_back(LabelItem(QStringLiteral("Grand Totals"), true));
    items.push_back(TotalsItem(pc, grand, true));
    return items;
}

// The printed lines and the spreadsheet rows of the items.
void AddPrintLines(EnquiryPrint& out, const std::vector<Item>& items, const PrintColumns& pc,
                   bool totalsOnly) {
    using K = EnquiryPrintLine::Kind;
    for (const Item& it : items) {
        // Rules and blank lines give no spreadsheet row; details, labels and totals give one row
        // each.
        switch (it.kind) {
            case Item::Kind::Detail:
                out.lines.push_back({K::Text, pc.line(it.texts)});
                out.cells.rows.push_back(it.cells);
                break;
            case Item::Kind::Label:
                // In totals-only mode, subtotal labels get no rule above them, and subtotal lines
                // get no double rule or blank line after them.
                if (it.grand || !totalsOnly) out.lines.push_back({K::SingleRule, {}});
                out.lines.push_back({K::Label, it.label});
                out.cells.rows.push_back(Row{it.label});
                break;
            case Item::Kind::Totals:
                out.lines.push_back({K::Text, pc.line(it.texts)});
                out.cells.rows.push_back(it.cells);
                if (it.grand) {
                    out.lines.push_back({K::DoubleRule, {}});
                } else if (!totalsOnly) {
                    out.lines.push_back({K::DoubleRule, {}});
                    out.lines.push_back({K::Blank, {}});
                }
                break;
        }
    }
}

}  // namespace

EnquiryPrint BuildEnquiryPrint(const EnquiryView& view, const EnquiryPrintChoice& choice) {
    PrintColumns pc(view, view.layout());
    const std::size_t n = pc.size();
    EnquiryPrint out;
    const std::vector<Item> items = PrintItems(view, choice, pc, out.records);
    // Must run after the items exist and before the headings and spans are built, since both use
    // the final widths.
    pc.widenForFigures(items);

    out.heading4 = pc.line(pc.part1);
    out.heading5 = pc.line(pc.part2);
    // Example: widths 5 and 8 give spans starting at 0 and 6, of lengths 6 and 9.
    for (std::size_t k = 0, at = 0; k < n; ++k) {
        out.spans.push_back({int(at), pc.width[k] + 1});
        at += std::size_t(pc.width[k]) + 1;
    }
    // Counts leading columns for which NamesARow holds, stopping at the first that fails.
    while (out.labelColumns < int(n) && NamesARow(pc.at(std::size_t(out.labelColumns))))
        ++out.labelColumns;

    out.cells.title = QString::fromStdString(view.book().caption);
    out.cells.labelColumns = out.labelColumns;
    for (std::size_t k = 0; k < n; ++k)
        out.cells.headers << (pc.part1[k] + QLatin1Char(' ') + pc.part2[k]).trimmed();
    AddPrintLines(out, items, pc, choice.totalsOnly);
    return out;
}

QString EnquiryPrintText(const EnquiryPrint& print) {
    const int w = int(print.heading4.size());
    // Rules are as wide as heading4, including the separator blank after each column. An all-blank
    // heading4 prints as an empty line.
    QStringList out{print.heading4.trimmed().isEmpty() ? QString() : print.heading4,
                    print.heading5};
    for (const EnquiryPrintLine& l : print.lines) {
        switch (l.kind) {
            case EnquiryPrintLine::Kind::Text:
            case EnquiryPrintLine::Kind::Label:
                out << l.text;
                break;
            case EnquiryPrintLine::Kind::SingleRule:
                out << QString(w, QLatin1Char('-'));
                break;
            case EnquiryPrintLine::Kind::DoubleRule:
                out << QString(w, QLatin1Char('='));
                break;
            case EnquiryPrintLine::Kind::Blank:
                out << QString();
                break;
        }
    }
    // Trailing blanks are stripped from every line, and the text ends with a newline.
    for (QString& s : out) {
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TextReport EnquiryTextReport(const EnquiryPrint& print, const QString& companyName,
                             const QString& title) {
    TextReport r;
    r.heading1 = companyName;
    r.heading2 = title;
    r.heading4 = print.heading4;
    r.heading5 = print.heading5;
    r.spans = print.spans;
    r.labelColumns = print.labelColumns;
    r.lines = print.lines;
    return r;
}

}  // namespace tv

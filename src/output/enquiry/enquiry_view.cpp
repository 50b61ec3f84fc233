/*
 * Builds an enquiry book's row list. The constructor binds each layout column to a table field or
 * to the employee-name lookup, sizes it, and loads the employee names when any column needs them.
 * refresh then runs buildTests, walkTag and readRows in that order: it types the ranges, picks an
 * index tag and scope for the cursor, and reads the passing records' numbers and sort keys into
 * rows_. Only record numbers are kept. cell moves the one shared mutable cursor back to a row's
 * record on demand, so the rows reflect the layout as it stood at the last refresh.
 */
#include "output/enquiry/enquiry_view.h"

#include <algorithm>
#include <numeric>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Covers number, whole-number and date columns, the types whose tag keys ScopeText can build. Only
// these may drive a tag walk or a scope.
bool NumberLike(char type) {
    return type == 'N' || type == 'I' || type == 'D';
}

// The tag whose key is exactly the field (ascending), or "" when none.
std::string PlainTag(const xbase::Table& table, std::string_view field) {
    // A descending tag walks in reverse and a filtered one holds only some records, so only plain
    // ascending tags qualify. The tag's expression must be the bare field name, with blanks and
    // case ignored, and the first such tag in the table's list wins.
    for (const xbase::TagDef& t : table.tags())
        if (!t.descending && t.filter.empty() &&
            SameNameIgnoringCase(TrimBlanks(t.expression), field))
            return t.name;
    return {};
}

// The key text a scope on a number or date tag takes for a bound.
std::string ScopeText(const EnquiryColumn& c, const std::string& bound, bool low) {
    // A bound that does not parse leaves that end of the scope at an extreme key, so that end
    // stays open. passes() still applies the typed bound itself.
    if (c.type == 'D') {
        if (const auto d = EnquiryDateBound(bound)) return d->toDtos();
        return low ? "00000000" : "99991231";
    }
    if (c.type == 'N') {
        // Amounts go into the scope as their four-decimal text.
        if (const auto m = EnquiryAmountBound(bound)) return m->toString(4);
        return low ? "-99999999999" : "99999999999";
    }
    // Whole-number columns take the bound as a plain integer.
    if (const auto v = EnquiryWholeBound(bound)) return std::to_string(*v);
    return low ? "-99999999999" : "99999999999";
}

}  // namespace

// Blanks at either end are trimmed before keying, so " SMITH " and "SMITH" key alike for the sort,
// the ranges and the sub-total groups.
std::string EnquiryTextKey(std::string_view text) {
    return TextSortKey(TrimBlanks(text));
}

// Seeks tax week 53 on the payments-by-week tag and returns whether that seek succeeds.
bool HasWeek53Payments(xbase::Database& db) {
    auto pay = db.cursor(tbl::Payment);
    pay.setTag(tag::PaymentByWeek);
    return pay.seek(53.0);
}

// Only books 4 and 6 look for week-53 payments; the others are built as if there were none. A book
// without a table name reads the payment table.
EnquiryView::EnquiryView(xbase::Database& db, int book)
    : db_(db),
      book_(EnquiryBookOf(book, book == 4 || book == 6 ? HasWeek53Payments(db) : false)),
      layout_(book_.columns),
      cursor_(db.cursor(book_.table.empty() ? tbl::Payment : book_.table)) {
    const xbase::Table& table = cursor_.table();
    // Every column gets a field number, which is -1 for a lookup name or a name the table lacks.
    // It also gets a default width from the field's length, with 20 used for lookups.
    for (EnquiryColumn& c : layout_.columns()) {
        const int f = IsLookupColumn(c.name) ? -1 : table.fieldIndex(c.name);
        fields_.push_back(f);
        c.width = DefaultEnquiryWidth(c.type, f >= 0 ? table.fields()[std::size_t(f)].length : 20);
    }
    // The widened columns are copied back into book_, so book() reports the same widths as the
    // layout.
    book_.columns = layout_.columns();
    empNoField_ = table.fieldIndex(fld::EMPNO);
    // The audit-type field is looked up only for books that filter on one; otherwise it stays -1
    // and passes() skips that test.
    if (!book_.audType.empty()) audTypeField_ = table.fieldIndex(fld::AUDTYPE);
    const bool needsNames =
        std::any_of(layout_.columns().begin(), layout_.columns().end(),
                    [](const EnquiryColumn& c) { return IsLookupColumn(c.name); });
    // The employee table is read whole, once, and keyed by employee number; a later record with
    // the same number replaces an earlier one.
    if (needsNames) {
        auto emp = db.cursor(tbl::Employee);
        for (bool ok = emp.first(); ok; ok = emp.next())
            names_[emp.getInt(fld::EMPNO)] = {emp.getString(fld::FNAME), emp.getString(fld::LNAME),
                                              emp.getString(fld::DEPT), emp.getString(fld::EMPL_ID),
                                              emp.getString(fld::RSINO)};
    }
    refresh();
}

// Returns zero for a column with no field.
int EnquiryView::fieldLength(int col) const {
    const int f = fields_.at(std::size_t(col));
    return f >= 0 ? cursor_.table().fields()[std::size_t(f)].length : 0;
}

// A width the layout has set above zero wins; otherwise the width is recomputed from the type and
// the field length.
int EnquiryView::width(int col) const {
    const EnquiryColumn& c = layout_.at(col);
    return c.width > 0 ? c.width : DefaultEnquiryWidth(c.type, fieldLength(col));
}

bool EnquiryView::passes(const xbase::Cursor& c) const {
    // The audit type must match exactly after trimming. After that every typed test must pass, and
    // a bound left as nullopt sets no limit.
    if (audTypeField_ >= 0 && TrimBlanks(c.getString(audTypeField_)) != book_.audType) return false;
    for (const Test& t : tests_) {
        switch (t.type) {
            case 'N': {
                const Money v = c.getMoney(t.field);
                if ((t.moneyLo && v < *t.moneyLo) || (t.moneyHi && v > *t.moneyHi)) return false;
                // Zero suppression is checked after the range, so a range of -5 to 5 with
                // suppression drops 0 but keeps 3.
                if (t.nonZero && v.isZero()) return false;
                break;
            }
            case 'I': {
                const std::int64_t v = c.getInt(t.field);
                if ((t.intLo && v < *t.intLo) || (t.intHi && v > *t.intHi)) return false;
                if (t.nonZero && v == 0) return false;
                break;
            }
            case 'D': {
                const Date v = c.getDate(t.field);
                // A blank date fails any test that has a bound on either end, because a blank lies
                // in no range.
                if ((t.dateLo && (v.isBlank() || v < *t.dateLo)) ||
                    (t.dateHi && (v.isBlank() || v > *t.dateHi)))
                    return false;
                break;
            }
            default: {
                // The value's key is compared with the bounds' keys, which buildTests made with
                // the same EnquiryTextKey.
                const std::string v = EnquiryTextKey(c.getString(t.field));
                if (!t.textLo.empty() && v < t.textLo) return false;
                // The upper bound takes every value beginning with it.
                if (!t.textHi.empty() && v.substr(0, t.textHi.size()) > t.textHi) return false;
                break;
            }
        }
    }
    return true;
}

void EnquiryView::refresh() {
    const int scopeCol = buildTests();
    // Sort keys: the typed value of each sorted column per row.
    std::vector<int> order;
    // Sort columns with no field (lookups) or holding flags are dropped, so they never order rows.
    for (int i : layout_.sortOrder())
        if (fields_[std::size_t(i)] >= 0 && layout_.at(i).type != 'L') order.push_back(i);

    bool driveSorts = false;
    // walkTag must run before readRows, because it sets the tag and scope that the read walks.
    const int driveCol = walkTag(order, scopeCol, driveSorts);
    readRows(order, driveCol, driveSorts);
}

// Types the ranges of the columns once; returns the first ranged column
// whose field has a plain tag, or -1.
int EnquiryView::buildTests() {
    tests_.clear();
    int scopeCol = -1;
    for (int i = 0; i < layout_.size(); ++i) {
        const EnquiryColumn& c = layout_.at(i);
        const int f = fields_[std::size_t(i)];
        // Lookup and flag columns take no range.
        if (f < 0 || c.type == 'L') continue;
        const bool numeric = c.type == 'N' || c.type == 'I';
        // A column without bounds is tested only when it suppresses zeros on an amount or a whole
        // number. Zero suppression on a date or a text column has no effect.
        if (c.lower.empty() && c.upper.empty() && !(c.suppZero && numeric)) continue;
        Test t;
        t.field = f;
        t.type = c.type;
        t.nonZero = c.suppZero && numeric;
        switch (c.type) {
            case 'N':
                // A bound that does not parse becomes nullopt and leaves that end open.
                t.moneyLo = EnquiryAmountBound(c.lower);
                t.moneyHi = EnquiryAmountBound(c.upper);
                break;
            case 'I':
                t.intLo = EnquiryWholeBound(c.lower);
                t.intHi = EnquiryWholeBound(c.upper);
                break;
            case 'D':
                t.dateLo = EnquiryDateBound(c.lower);
                t.dateHi = EnquiryDateBound(c.upper);
                break;
            default:
                t.textLo = EnquiryTextKey(c.lower);
                t.textHi = EnquiryTextKey(c.upper);
                break;
        }
        // The scope column is the first number or date column that has a bound and a plain tag.
        // Zero suppression alone does not qualify a column.
        if (scopeCol < 0 && NumberLike(c.type) && (!c.lower.empty() || !c.upper.empty()) &&
            !PlainTag(cursor_.table(), c.name).empty())
            scopeCol = i;
        tests_.push_back(std::move(t));
    }
    return scopeCol;
}

// Sets the cursor on the tag to walk (and its scope); returns the column
// whose tag it is, or -1, and whether walking it gives the first sort key's
// order.
int EnquiryView::walkTag(const std::vector<int>& order, int scopeCol, bool& driveSorts) {
    // The tag to walk: the first sort column's own, else a ranged column's.
    int driveCol = -1;
    // Only a number or date first sort key with its own tag drives the order. A text first key, or
    // no sort at all, falls back to the scope column, whose walk narrows the read but is not used
    // as the order.
    driveSorts = false;
    if (!order.empty() && NumberLike(layout_.at(order[0]).type) &&
        !PlainTag(cursor_.table(), layout_.at(order[0]).name).empty()) {
        driveCol = order[0];
        driveSorts = true;
    } else if (scopeCol >= 0) {
        driveCol = scopeCol;
    }
    tagUsed_.clear();
    // Any earlier filter is cleared, so only passes() decides which records stay.
    cursor_.clearFilter();
    if (driveCol >= 0) {
        const EnquiryColumn& c = layout_.at(driveCol);
        tagUsed_ = PlainTag(cursor_.table(), c.name);
        cursor_.setTag(tagUsed_);
        // The scope only limits which records are walked. passes() still tests every bound on each
        // record, so the scope's key text only needs to be no narrower than the range.
        if (!c.lower.empty() || !c.upper.empty())
            cursor_.setScope(ScopeText(c, c.lower, true), ScopeText(c, c.upper, false));
    } else {
        // The tag left by any earlier refresh is removed.
        cursor_.setTag("");
    }
    return driveCol;
}

// Reads the records that pass the ranges and puts them in the sort order.
void EnquiryView::readRows(const std::vector<int>& order, int driveCol, bool driveSorts) {
    std::vector<std::uint32_t> recs;
    const std::size_t nKeys = order.size();
    // recs and each key vector are parallel: entry i of each belongs to the i-th passing record.
    // The sort then permutes indices into them.
    std::vector<std::vector<std::int64_t>> numKeys(nKeys);
    std::vector<std::vector<std::string>> textKeys(nKeys);
    for (bool ok = cursor_.first(); ok; ok = cursor_.next()) {
        if (!passes(cursor_)) continue;
        recs.push_back(cursor_.recNo());
        for (std::size_t k = 0; k < nKeys; ++k) {
            const EnquiryColumn& c = layout_.at(order[k]);
            const int f = fields_[std::size_t(order[k])];
            switch (c.type) {
                case 'N':
                    // Amounts, whole numbers and dates all become 64-bit numbers (money units, the
                    // integer itself, the date serial), so the comparator handles them one way.
                    // Text keeps its EnquiryTextKey.
                    numKeys[k].push_back(cursor_.getMoney(f).units());
                    break;
                case 'I':
                    numKeys[k].push_back(cursor_.getInt(f));
                    break;
                case 'D':
                    numKeys[k].push_back(cursor_.getDate(f).serial());
                    break;
                default:
                    textKeys[k].push_back(EnquiryTextKey(cursor_.getString(f)));
                    break;
            }
        }
    }
    // The scope and tag are dropped once reading ends, leaving the cursor for cell() to move by
    // record number.
    if (cursor_.hasScope()) cursor_.clearScope();
    cursor_.setTag("");

    std::vector<std::uint32_t> idx(recs.size());
    std::iota(idx.begin(), idx.end(), 0u);
    // cmpFrom(k) compares from the k-th key onwards and flips a key's result when that key sorts
    // descending. When all keys are equal it falls back to the lower record number, whatever the
    // direction, so rows with identical keys keep record order.
    auto cmpFrom = [&](std::size_t firstKey) {
        return [&, firstKey](std::uint32_t a, std::uint32_t b) {
            for (std::size_t k = firstKey; k < nKeys; ++k) {
                const bool desc = layout_.at(order[k]).sortDescending;
                int r = 0;
                // A key holds numbers exactly when its numKeys vector was filled; text keys leave
                // that vector empty.
                if (!numKeys[k].empty()) {
                    const auto x = numKeys[k][a], y = numKeys[k][b];
                    r = x < y ? -1 : x > y ? 1 : 0;
                } else {
                    r = textKeys[k][a].compare(textKeys[k][b]);
                }
                if (r != 0) return desc ? r > 0 : r < 0;
            }
            return recs[a] < recs[b];
        };
    };
    // For example, a tag walk gives first keys 10, 10, 20. Only the run of two tens is sorted by
    // the later keys, and the lone 20 stays where it is. A descending first key reverses the walk
    // first.
    if (nKeys > 0 && driveSorts) {
        // Already in the first key's order: only runs of equal first keys
        // need the later keys.
        if (layout_.at(order[0]).sortDescending) std::reverse(idx.begin(), idx.end());
        const auto& first = numKeys[0];
        for (std::size_t s = 0; s < idx.size();) {
            std::size_t e = s + 1;
            while (e < idx.size() && first[idx[e]] == first[idx[s]]) ++e;
            if (e - s > 1) std::sort(idx.begin() + long(s), idx.begin() + long(e), cmpFrom(1));
            s = e;
        }
    } else if (nKeys > 0) {
        std::sort(idx.begin(), idx.end(), cmpFrom(0));
    } else if (driveCol >= 0) {
        std::sort(idx.begin(), idx.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return recs[a] < recs[b]; });
    }
    rows_.resize(idx.size());
    for (std::size_t i = 0; i < idx.size(); ++i) rows_[i] = recs[idx[i]];
}

// The cursor moves only when it is on another record, so reading several columns of one row costs
// a single move.
void EnquiryView::position(std::size_t row) const {
    if (cursor_.recNo() != rows_.at(row)) cursor_.go(rows_.at(row));
}

// Returns null when the table has no employee-number field or no employee has the row's number;
// cell() then shows an empty name.
const EnquiryView::Names* EnquiryView::employee(const xbase::Cursor& c) const {
    if (empNoField_ < 0) return nullptr;
    const auto it = names_.find(c.getInt(empNoField_));
    return it == names_.end() ? nullptr : &it->second;
}

Cell EnquiryView::cell(std::size_t row, int col) const {
    position(row);
    const EnquiryColumn& c = layout_.at(col);
    const int f = fields_.at(std::size_t(col));
    // A column without a field that is not a lookup name shows as empty text.
    if (f < 0) {
        if (!IsLookupColumn(c.name)) return QString();
        const Names* n = employee(cursor_);
        if (!n) return QString();
        // An unrecognised lookup name shows the first name.
        const std::string& v = SameNameIgnoringCase(c.name, "EMPNAME")     ? n->first
                               : SameNameIgnoringCase(c.name, "EMPLNAME")  ? n->last
                               : SameNameIgnoringCase(c.name, "EMPDEPT")   ? n->dept
                               : SameNameIgnoringCase(c.name, "EMPEMPLID") ? n->emplId
                               : SameNameIgnoringCase(c.name, "EMPPPSN")   ? n->ppsn
                                                                           : n->first;
        return QString::fromStdString(v);
    }
    switch (c.type) {
        case 'N':
            return cursor_.getMoney(f);
        case 'I':
            return cursor_.getInt(f);
        case 'D': {
            const Date d = cursor_.getDate(f);
            // A blank date becomes an empty cell rather than a date.
            return d.isBlank() ? Cell{} : Cell{d};
        }
        case 'L':
            return cursor_.getBool(f);
        default:
            return QString::fromStdString(cursor_.getString(f));
    }
}

QString EnquiryView::text(std::size_t row, int col) const {
    return CellText(cell(row, col));
}

// EMPNO is a whole number yet still names a row. Any other amount or whole-number column never
// does.
bool NamesARow(const EnquiryColumn& column) {
    if (IsLookupColumn(column.name) || SameNameIgnoringCase(column.name, fld::EMPNO)) return true;
    return column.type != 'N' && column.type != 'I';
}

ExportTable EnquiryView::exportTable(std::optional<Date> exportedOn) const {
    ExportTable t;
    t.title = QString::fromStdString(book_.caption);
    std::vector<int> cols;
    for (int i = 0; i < layout_.size(); ++i) {
        if (!layout_.at(i).visible) continue;
        cols.push_back(i);
        // Captions use "~" for a blank; simplified() also trims the caption and collapses runs of
        // blanks.
        t.headers << QString::fromStdString(layout_.at(i).label).replace('~', ' ').simplified();
        // A column counts as a label only while every visible column before it did. For example,
        // visible EMPNO, a name, an amount and a text give two label columns, because the text
        // after the amount is left out.
        if (t.labelColumns + 1 == int(cols.size()) && NamesARow(layout_.at(i))) ++t.labelColumns;
    }
    t.rows.reserve(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row row;
        row.reserve(cols.size());
        for (int i : cols) row.push_back(cell(r, i));
        t.rows.push_back(std::move(row));
    }
    // The export line is a single text cell, which the rich-text export sets as a line of its own
    // across the table.
    if (exportedOn)
        t.rows.push_back(Row{QStringLiteral("Exported from Tallyvane Payroll 2025 - ") +
                             QString::fromStdString(exportedOn->toDmy())});
    return t;
}

}  // namespace tv

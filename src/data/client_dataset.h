#pragma once
// In-memory lists shown in dialog grids: submission lines, RPN lists,
// employee lists, period summaries.  Rows are copied into a ClientDataSet
// (usually from a company table), a grid model in the forms shows it in a
// table view, and a click on a column title orders the list by that
// column: ascending first, then alternating, with that title drawn bold.
//
// The order is kept by named sort indexes, one per field and direction,
// "FIELD__IdxA" and "FIELD__IdxD" (the field name in capitals).  They are
// made on first use and stay with the dataset; the current index decides
// the order in which rows are seen, and rows added later take their place
// in it.
//
// Comparison follows the field's type: numbers and dates by value, logical
// false before true, text by its TextSortKey (platform/values/text.h),
// blanks at either end not counted: without regard to case, an accented
// letter with its base letter ("Ó Briain" sorts among the O's), the order
// of the surname lists (platform/values/surname_order.h).  Empty values
// come first in ascending order; rows that compare equal keep the order
// they were added, so a list filled in surname order and then ordered by
// its last-name field keeps first names and numbers in order.
//
// The dataset itself needs no widget.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

enum class ClientFieldType {
    String,   // text; size is its length in characters
    Integer,  // whole number
    Number,   // fixed point, held with four decimals
    Date,
    Boolean,
    Memo,    // long text: shown, never sorted on
    Binary,  // bytes: neither shown nor sorted on
};

struct ClientFieldDef {
    std::string name;
    ClientFieldType type = ClientFieldType::String;
    int size = 0;      // String: length in characters; otherwise 0
    int decimals = 0;  // Number: decimals shown in the grid
    // Column title; "~" breaks the line.  Empty: the field name is shown.
    std::string displayLabel;
};

// A field's value.  std::monostate is empty (null); a blank Date counts as
// empty too.  String, Memo and Binary fields hold std::string (UTF-8 text,
// or bytes); Integer std::int64_t; Number Money; Date Date; Boolean bool.
using ClientValue = std::variant<std::monostate, std::string, std::int64_t, Money, Date, bool>;

// True for an empty value: null, or a blank date.
bool IsEmptyClientValue(const ClientValue& v);

struct ClientIndexDef {
    std::string name;   // e.g. "EMPNO__IdxA"
    std::string field;  // the one field it orders by
    bool descending = false;
};

// Told of every change of a dataset, so a model can keep its view in step.
// "row" is always a position in the current order.
class ClientDataSetObserver {
public:
    virtual ~ClientDataSetObserver() = default;
    virtual void dataSetAboutToReset() {}
    virtual void dataSetReset() {}
    virtual void rowAboutToBeInserted(int /*row*/) {}
    virtual void rowInserted(int /*row*/) {}
    virtual void orderAboutToChange() {}
    virtual void orderChanged() {}
    virtual void valueChanged(int /*row*/, int /*column*/) {}
    virtual void displayLabelChanged(int /*column*/) {}
};

class ClientDataSet {
public:
    ClientDataSet() = default;
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;
    ~ClientDataSet();

    // --- structure -------------------------------------------------------
    // Drops the fields, the rows and the indexes.
    void clearFields();
    // Adds a field after the others.  Throws std::invalid_argument for an
    // empty name or a name the dataset already has (names are matched
    // without regard to case).
    void addField(ClientFieldDef def);
    // Opens the dataset empty with its present fields (rows and indexes go).
    void createDataSet();

    const std::vector<ClientFieldDef>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // Position of the field matched without regard to case, or -1.
    int fieldIndex(std::string_view name) const;
    const ClientFieldDef* findField(std::string_view name) const;
    // Changes a field's column title; false when there is no such field.
    bool setDisplayLabel(std::string_view field, std::string label);

    // --- rows --------------------------------------------------------------
    int rowCount() const { return static_cast<int>(order_.size()); }
    // Adds a row; values are in field order, missing trailing values are
    // empty.  Returns the row's position in the current order.  Throws
    // std::invalid_argument when there are more values than fields or a
    // value does not suit its field (nothing is added then).
    int appendRow(std::vector<ClientValue> values);
    // Sets one value of the row at a position in the current order; the
    // row moves when the list is ordered by that field.  Throws
    // std::out_of_range / std::invalid_argument for a bad row, field or
    // value (nothing changes then).
    void setValue(int row, std::string_view field, ClientValue value);
    const ClientValue& value(int row, int column) const;
    // Throws std::invalid_argument for a field the dataset lacks.
    const ClientValue& value(int row, std::string_view field) const;
    // The order in which the row at `row` was added (0 for the first).
    int recordNumber(int row) const;
    // The current position of the row added as `record`-th.
    int rowOfRecord(int record) const;
    // Removes all rows; fields and indexes stay.
    void emptyDataSet();

    // --- indexes ------------------------------------------------------------
    const std::vector<ClientIndexDef>& indexDefs() const { return indexes_; }
    // Adds an index (replacing none); throws std::invalid_argument when the
    // name is taken or the field is missing or cannot be sorted on.
    void addIndex(ClientIndexDef def);
    // Name of the current index; empty when rows are in the order added.
    const std::string& indexName() const { return currentIndex_; }
    // Makes the named index current (matched without regard to case; empty
    // returns to the order added).  False, with nothing changed, when no
    // index has that name.
    bool setIndexName(std::string_view name);
    // The field the current index orders by, or -1.
    int indexFieldColumn() const;

    // --- observers -----------------------------------------------------------
    // The observer must be removed before it goes; the dataset does not own it.
    void addObserver(ClientDataSetObserver* observer);
    void removeObserver(ClientDataSetObserver* observer);

private:
    const ClientIndexDef* currentIndexDef() const;
    void checkValue(const ClientFieldDef& field, ClientValue& value) const;
    void sortRows();
    int insertPosition(int record) const;
    bool rowBefore(int a, int b) const;
    template <typename F>
    void notify(F f) const {
        for (ClientDataSetObserver* o : observers_) f(*o);
    }

    std::vector<ClientFieldDef> fields_;
    std::vector<std::vector<ClientValue>> records_;  // in the order added
    std::vector<int> order_;                         // record numbers, current order
    std::vector<ClientIndexDef> indexes_;
    std::string currentIndex_;
    std::vector<ClientDataSetObserver*> observers_;
};

// Orders the dataset by a field: when the current index is the field's
// ascending index the descending one becomes current, in every other case
// the ascending one; a missing index is made first.  So the first click on
// a column sorts ascending and each further click on it toggles.  False,
// with nothing changed, when the dataset has no such field or the field
// cannot be sorted on (memo, binary).
bool SortClientDataSetByField(ClientDataSet& dataSet, std::string_view field);

// A grid column title without the sort marker: the text before "__Idx",
// or the text unchanged when it has none ("EMPNO__IdxD" gives "EMPNO").
std::string StripIndexSuffix(std::string_view text);

// Gives the dataset the fields of a company table, in the table's order,
// and opens it empty.  Character fields keep their length, numbers become
// Number fields with their decimals (PERNUM, EMPNO, INSWKS1 and WEEKNO
// become whole numbers), dates, logicals and memos keep their kind.  Each
// field named in the enquiry field captions takes that caption as its
// column title.  False, with the dataset unchanged, when no company table
// has that name.
bool CreateClientDataSetLike(ClientDataSet& dataSet, std::string_view tableAlias);

// True when `a` sorts before `b` in the lists' text order (as a reader
// expects, without regard to case; "Ó Briain" among the O's): the order a
// sort on a text field gives.
bool TextSortsBefore(std::string_view a, std::string_view b);

}  // namespace tv

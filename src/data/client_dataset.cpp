#include "data/client_dataset.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <stdexcept>

#include "data/catalogue.h"
#include "platform/file_names.h"
#include "platform/values/text.h"
#include "rules/enquiry_captions.h"

namespace tv {
namespace {

bool Sortable(ClientFieldType type) {
    return type != ClientFieldType::Memo && type != ClientFieldType::Binary;
}

// Text is compared as a reader expects, the same on every machine and in
// the one order of the surname lists: by its TextSortKey, blanks at either
// end not counted.
std::string SortKey(std::string_view text) {
    return TextSortKey(TrimBlanks(text));
}

template <typename T>
int ThreeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Both values suit the field (checked when they were stored).
int CompareValues(const ClientValue& a, const ClientValue& b) {
    const bool ea = IsEmptyClientValue(a);
    const bool eb = IsEmptyClientValue(b);
    if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
    if (const auto* s = std::get_if<std::string>(&a)) {
        const int c = SortKey(*s).compare(SortKey(std::get<std::string>(b)));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (const auto* i = std::get_if<std::int64_t>(&a))
        return ThreeWay(*i, std::get<std::int64_t>(b));
    if (const auto* m = std::get_if<Money>(&a)) return ThreeWay(*m, std::get<Money>(b));
    if (const auto* d = std::get_if<Date>(&a)) return ThreeWay(*d, std::get<Date>(b));
    if (const auto* f = std::get_if<bool>(&a)) return ThreeWay(*f, std::get<bool>(b));
    return 0;
}

const char* TypeName(ClientFieldType type) {
    switch (type) {
        case ClientFieldType::String:
            return "text";
        case ClientFieldType::Integer:
            return "whole number";
        case ClientFieldType::Number:
            return "number";
        case ClientFieldType::Date:
            return "date";
        case ClientFieldType::Boolean:
            return "logical";
        case ClientFieldType::Memo:
            return "memo";
        case ClientFieldType::Binary:
            return "binary";
    }
    return "?";
}

}  // namespace

bool TextSortsBefore(std::string_view a, std::string_view b) {
    return SortKey(a) < SortKey(b);
}

// ----------------------------------------------------------------------------
// ClientDataSet

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::clearFields() {
    notify([](ClientDataSetObserver& o) { o.dataSetAboutToReset(); });
    fields_.clear();
    records_.clear();
    order_.clear();
    indexes_.clear();
    currentIndex_.clear();
    notify([](ClientDataSetObserver& o) { o.dataSetReset(); });
}

void ClientDataSet::addField(ClientFieldDef def) {
    if (def.name.empty()) throw std::invalid_argument("A field needs a name");
    if (fieldIndex(def.name) >= 0)
        throw std::invalid_argument("The list already has a field " + def.name);
    notify([](ClientDataSetObserver& o) { o.dataSetAboutToReset(); });
    fields_.push_back(std::move(def));
    for (auto& record : records_) record.emplace_back();
    notify([](ClientDataSetObserver& o) { o.dataSetReset(); });
}

void ClientDataSet::createDataSet() {
    notify([](ClientDataSetObserver& o) { o.dataSetAboutToReset(); });
    records_.clear();
    order_.clear();
    indexes_.clear();
    currentIndex_.clear();
    notify([](ClientDataSetObserver& o) { o.dataSetReset(); });
}

int ClientDataSet::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (SameNameIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

const ClientFieldDef* ClientDataSet::findField(std::string_view name) const {
    int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

bool ClientDataSet::setDisplayLabel(std::string_view field, std::string label) {
    int i = fieldIndex(field);
    if (i < 0) return false;
    fields_[static_cast<std::size_t>(i)].displayLabel = std::move(label);
    notify([i](ClientDataSetObserver& o) { o.displayLabelChanged(i); });
    return true;
}

void ClientDataSet::checkValue(const ClientFieldDef& field, ClientValue& value) const {
    if (std::holds_alternative<std::monostate>(value)) return;
    bool ok = false;
    switch (field.type) {
        case ClientFieldType::String:
        case ClientFieldType::Memo:
        case ClientFieldType::Binary:
            ok = std::holds_alternative<std::string>(value);
            break;
        case ClientFieldType::Integer:
            ok = std::holds_alternative<std::int64_t>(value);
            break;
        case ClientFieldType::Number:
            if (const auto* i = std::get_if<std::int64_t>(&value)) value = Money::fromEuros(*i);
            ok = std::holds_alternative<Money>(value);
            break;
        case ClientFieldType::Date:
            ok = std::holds_alternative<Date>(value);
            break;
        case ClientFieldType::Boolean:
            ok = std::holds_alternative<bool>(value);
            break;
    }
    if (!ok) {
        throw std::invalid_argument("The value given for " + field.name + " is not a " +
                                    TypeName(field.type));
    }
}

const ClientIndexDef* ClientDataSet::currentIndexDef() const {
    if (currentIndex_.empty()) return nullptr;
    for (const ClientIndexDef& def : indexes_) {
        if (SameNameIgnoringCase(def.name, currentIndex_)) return &def;
    }
    return nullptr;
}

int ClientDataSet::indexFieldColumn() const {
    const ClientIndexDef* def = currentIndexDef();
    return def ? fieldIndex(def->field) : -1;
}

bool ClientDataSet::rowBefore(int a, int b) const {
    const ClientIndexDef* def = currentIndexDef();
    if (def) {
        const auto column = static_cast<std::size_t>(fieldIndex(def->field));
        int c = CompareValues(records_[static_cast<std::size_t>(a)][column],
                              records_[static_cast<std::size_t>(b)][column]);
        if (def->descending) c = -c;
        if (c != 0) return c < 0;
    }
    return a < b;  // equal keys keep the order the rows were added
}

void ClientDataSet::sortRows() {
    order_.resize(records_.size());
    std::iota(order_.begin(), order_.end(), 0);
    const ClientIndexDef* def = currentIndexDef();
    if (!def) return;
    const auto column = static_cast<std::size_t>(fieldIndex(def->field));
    if (fields_[column].type == ClientFieldType::String) {
        // Text keys are made once, not once per comparison.
        std::vector<std::string> keys(records_.size());
        std::vector<char> empty(records_.size());
        for (std::size_t r = 0; r < records_.size(); ++r) {
            const ClientValue& v = records_[r][column];
            empty[r] = IsEmptyClientValue(v);
            if (!empty[r]) keys[r] = SortKey(std::get<std::string>(v));
        }
        const bool descending = def->descending;
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const auto ua = static_cast<std::size_t>(a);
            const auto ub = static_cast<std::size_t>(b);
            int c;
            if (empty[ua] || empty[ub])
                c = empty[ua] == empty[ub] ? 0 : (empty[ua] ? -1 : 1);
            else
                c = keys[ua].compare(keys[ub]);
            if (descending) c = -c;
            return c < 0;
        });
        return;
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [this](int a, int b) { return rowBefore(a, b); });
}

int ClientDataSet::insertPosition(int record) const {
    // The new record has the highest number, so it goes after its equals.
    auto it = std::upper_bound(order_.begin(), order_.end(), record,
                               [this](int a, int b) { return rowBefore(a, b); });
    return static_cast<int>(it - order_.begin());
}

int ClientDataSet::appendRow(std::vector<ClientValue> values) {
    if (values.size() > fields_.size())
        throw std::invalid_argument("More values than the list has fields");
    values.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) checkValue(fields_[i], values[i]);

    const int record = static_cast<int>(records_.size());
    records_.push_back(std::move(values));
    int row;
    if (currentIndexDef()) {
        row = insertPosition(record);
    } else {
        row = static_cast<int>(order_.size());
    }
    notify([row](ClientDataSetObserver& o) { o.rowAboutToBeInserted(row); });
    order_.insert(order_.begin() + row, record);
    notify([row](ClientDataSetObserver& o) { o.rowInserted(row); });
    return row;
}

void ClientDataSet::setValue(int row, std::string_view field, ClientValue value) {
    if (row < 0 || row >= rowCount()) throw std::out_of_range("No such row in the list");
    const int column = fieldIndex(field);
    if (column < 0) throw std::invalid_argument("The list has no field " + std::string(field));
    checkValue(fields_[static_cast<std::size_t>(column)], value);

    const int record = order_[static_cast<std::size_t>(row)];
    const bool moves = column == indexFieldColumn();
    if (moves) notify([](ClientDataSetObserver& o) { o.orderAboutToChange(); });
    records_[static_cast<std::size_t>(record)][static_cast<std::size_t>(column)] = std::move(value);
    if (moves) {
        sortRows();
        notify([](ClientDataSetObserver& o) { o.orderChanged(); });
    }
    const int now = rowOfRecord(record);
    notify([now, column](ClientDataSetObserver& o) { o.valueChanged(now, column); });
}

const ClientValue& ClientDataSet::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= fieldCount())
        throw std::out_of_range("No such cell in the list");
    return records_[static_cast<std::size_t>(order_[static_cast<std::size_t>(row)])]
                   [static_cast<std::size_t>(column)];
}

const ClientValue& ClientDataSet::value(int row, std::string_view field) const {
    const int column = fieldIndex(field);
    if (column < 0) throw std::invalid_argument("The list has no field " + std::string(field));
    return value(row, column);
}

int ClientDataSet::recordNumber(int row) const {
    if (row < 0 || row >= rowCount()) throw std::out_of_range("No such row in the list");
    return order_[static_cast<std::size_t>(row)];
}

int ClientDataSet::rowOfRecord(int record) const {
    auto it = std::find(order_.begin(), order_.end(), record);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

void ClientDataSet::emptyDataSet() {
    notify([](ClientDataSetObserver& o) { o.dataSetAboutToReset(); });
    records_.clear();
    order_.clear();
    notify([](ClientDataSetObserver& o) { o.dataSetReset(); });
}

void ClientDataSet::addIndex(ClientIndexDef def) {
    if (def.name.empty()) throw std::invalid_argument("An index needs a name");
    for (const ClientIndexDef& existing : indexes_) {
        if (SameNameIgnoringCase(existing.name, def.name))
            throw std::invalid_argument("The list already has an index " + def.name);
    }
    const ClientFieldDef* field = findField(def.field);
    if (!field) throw std::invalid_argument("The list has no field " + def.field);
    if (!Sortable(field->type))
        throw std::invalid_argument("The list cannot be ordered by " + def.field);
    indexes_.push_back(std::move(def));
}

bool ClientDataSet::setIndexName(std::string_view name) {
    std::string target;
    if (!name.empty()) {
        auto it = std::find_if(indexes_.begin(), indexes_.end(), [&](const ClientIndexDef& d) {
            return SameNameIgnoringCase(d.name, name);
        });
        if (it == indexes_.end()) return false;
        target = it->name;
    }
    notify([](ClientDataSetObserver& o) { o.orderAboutToChange(); });
    currentIndex_ = std::move(target);
    sortRows();
    notify([](ClientDataSetObserver& o) { o.orderChanged(); });
    return true;
}

void ClientDataSet::addObserver(ClientDataSetObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void ClientDataSet::removeObserver(ClientDataSetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// ----------------------------------------------------------------------------
// The three routines

bool SortClientDataSetByField(ClientDataSet& dataSet, std::string_view field) {
    const ClientFieldDef* def = dataSet.findField(field);
    if (!def || !Sortable(def->type)) return false;

    const std::string base = UpperAscii(def->name);
    const std::string ascending = base + "__IdxA";
    const std::string descending = base + "__IdxD";
    const bool toDescending = SameNameIgnoringCase(dataSet.indexName(), ascending);
    const std::string& target = toDescending ? descending : ascending;

    const auto& defs = dataSet.indexDefs();
    const bool exists = std::any_of(defs.begin(), defs.end(), [&](const ClientIndexDef& d) {
        return SameNameIgnoringCase(d.name, target);
    });
    if (!exists) dataSet.addIndex({target, def->name, toDescending});
    return dataSet.setIndexName(target);
}

std::string StripIndexSuffix(std::string_view text) {
    const auto pos = text.find("__Idx");
    return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

bool CreateClientDataSetLike(ClientDataSet& dataSet, std::string_view tableAlias) {
    const CatalogueTable* table = FindCatalogueTable(tableAlias);
    if (!table) return false;

    dataSet.clearFields();
    for (const CatalogueField& f : table->fields) {
        ClientFieldDef def;
        def.name = std::string(f.name);
        switch (f.type) {
            case 'C':
                def.type = ClientFieldType::String;
                def.size = f.length;
                break;
            case 'N': {
                // These four are whole numbers wherever a list shows them.
                static constexpr std::string_view kWhole[] = {"PERNUM", "EMPNO", "INSWKS1",
                                                              "WEEKNO"};
                const bool whole = std::any_of(
                    std::begin(kWhole), std::end(kWhole),
                    [&](std::string_view w) { return SameNameIgnoringCase(w, f.name); });
                def.type = whole ? ClientFieldType::Integer : ClientFieldType::Number;
                def.decimals = whole ? 0 : f.decimals;
                break;
            }
            case 'D':
                def.type = ClientFieldType::Date;
                break;
            case 'L':
                def.type = ClientFieldType::Boolean;
                break;
            case 'M':
                def.type = ClientFieldType::Memo;
                break;
            default:
                def.type = ClientFieldType::Binary;
                break;
        }
        dataSet.addField(std::move(def));
    }
    dataSet.createDataSet();

    for (const EnquiryFieldCaption& row : EnquiryFieldCaptions) {
        dataSet.setDisplayLabel(row.field, std::string(row.caption));
    }
    return true;
}

bool IsEmptyClientValue(const ClientValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (const Date* d = std::get_if<Date>(&v)) return d->isBlank();
    return false;
}

}  // namespace tv

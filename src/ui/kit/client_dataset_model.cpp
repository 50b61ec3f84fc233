/*
 * Shows a ClientDataSet in Qt views: rows and fields become rows and columns, and the data set's
 * observer calls are passed on as the model's reset, insert and layout signals. Each "about to"
 * call opens a begin/emit that the matching call after it closes, so the data set must make them
 * in pairs. During a sort, persistent indexes are matched to record numbers before the sort and
 * moved to those records' new rows after it. The index field's column title is bold.
 * AmountListModel formats money cells and shades alert rows, and ShowClientDataSet turns a title
 * click into a sort.
 */
#include "ui/kit/client_dataset_model.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

#include "platform/values/stored_number.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

// ----------------------------------------------------------------------------
// ClientDataSetModel

ClientDataSetModel::ClientDataSetModel(ClientDataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    // Also refreshed after a reset and after a change of order, since either may change the index
    // field.
    boldColumn_ = dataSet_.indexFieldColumn();
    dataSet_.addObserver(this);
}

ClientDataSetModel::~ClientDataSetModel() {
    // dataSet_ is a reference, so the data set must outlive the model for this call.
    dataSet_.removeObserver(this);
}

int ClientDataSetModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : dataSet_.rowCount();
}

int ClientDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dataSet_.fieldCount();
}

QVariant ClientDataSetModel::data(const QModelIndex& index, int role) const {
    // An index left from a larger data set gives no value instead of reading past the end.
    if (!index.isValid() || index.row() >= dataSet_.rowCount() ||
        index.column() >= dataSet_.fieldCount())
        return {};
    const ClientFieldDef& field = dataSet_.fields()[static_cast<std::size_t>(index.column())];
    const ClientValue& v = dataSet_.value(index.row(), index.column());

    if (role == Qt::TextAlignmentRole) {
        if (field.type == ClientFieldType::Integer || field.type == ClientFieldType::Number)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::CheckStateRole && field.type == ClientFieldType::Boolean) {
        const bool* b = std::get_if<bool>(&v);
        // A missing or non-bool value shows as unchecked.
        return static_cast<int>((b && *b) ? Qt::Checked : Qt::Unchecked);
    }
    if (role != Qt::DisplayRole) return {};
    // An empty value shows blank text, whatever the field's type.
    if (IsEmptyClientValue(v)) return QString();
    switch (field.type) {
        case ClientFieldType::String:
        case ClientFieldType::Memo:
            return QString::fromStdString(std::get<std::string>(v));
        case ClientFieldType::Integer:
            return QString::number(std::get<std::int64_t>(v));
        case ClientFieldType::Number:
            return QString::fromStdString(StoredNumberText(std::get<Money>(v), field.decimals));
        case ClientFieldType::Date:
            return QString::fromStdString(std::get<Date>(v).toDmy());
        case ClientFieldType::Boolean:
        case ClientFieldType::Binary:
            // A Boolean shows only through its check state; Binary shows nothing.
            return {};
    }
    return {};
}

QVariant ClientDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= dataSet_.fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ClientFieldDef& field = dataSet_.fields()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) {
        const std::string& label = field.displayLabel.empty() ? field.name : field.displayLabel;
        // A '~' breaks the title into lines: "Due~date" shows as two lines.
        return QString::fromStdString(label).replace(QLatin1Char('~'), QLatin1Char('\n'));
    }
    if (role == Qt::FontRole && section == boldColumn_) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

bool ClientDataSetModel::titleClicked(int column) {
    if (column < 0 || column >= dataSet_.fieldCount()) return false;
    // Sorts by the field's name; the result is whatever the sort returns, and false for a column
    // out of range.
    return SortClientDataSetByField(dataSet_,
                                    dataSet_.fields()[static_cast<std::size_t>(column)].name);
}

void ClientDataSetModel::dataSetAboutToReset() {
    beginResetModel();
}

void ClientDataSetModel::dataSetReset() {
    boldColumn_ = dataSet_.indexFieldColumn();
    endResetModel();
}

void ClientDataSetModel::rowAboutToBeInserted(int row) {
    beginInsertRows({}, row, row);
}

void ClientDataSetModel::rowInserted(int /*row*/) {
    endInsertRows();
}

void ClientDataSetModel::orderAboutToChange() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selections and the current cell follow their rows to the new places.
    persistentBefore_ = persistentIndexList();
    // Each persistent index is remembered by its row's record number, which stays with the record
    // through the sort.
    persistentRecords_.clear();
    for (const QModelIndex& index : persistentBefore_)
        persistentRecords_.push_back(dataSet_.recordNumber(index.row()));
}

void ClientDataSetModel::orderChanged() {
    QModelIndexList after;
    after.reserve(persistentBefore_.size());
    for (qsizetype i = 0; i < persistentBefore_.size(); ++i) {
        // The record's row after the sort; the column stays the same.
        const int row = dataSet_.rowOfRecord(persistentRecords_[static_cast<std::size_t>(i)]);
        after.push_back(index(row, persistentBefore_[i].column()));
    }
    changePersistentIndexList(persistentBefore_, after);
    persistentBefore_.clear();
    persistentRecords_.clear();

    const int oldBold = boldColumn_;
    boldColumn_ = dataSet_.indexFieldColumn();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The titles are repainted only when the bold column moved.
    if (oldBold != boldColumn_ && dataSet_.fieldCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, dataSet_.fieldCount() - 1);
}

void ClientDataSetModel::valueChanged(int row, int column) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void ClientDataSetModel::displayLabelChanged(int column) {
    emit headerDataChanged(Qt::Horizontal, column, column);
}

AmountListModel::AmountListModel(ClientDataSet& dataSet, std::string alertField, QObject* parent)
    : ClientDataSetModel(dataSet, parent), alertField_(std::move(alertField)) {}

QVariant AmountListModel::data(const QModelIndex& index, int role) const {
    // Money cells show MoneyText's form instead of the field's stored decimals.
    if (index.isValid() && index.row() < dataSet().rowCount()) {
        if (role == Qt::DisplayRole)
            if (const Money* m = std::get_if<Money>(&dataSet().value(index.row(), index.column())))
                return MoneyText(*m);
        if (role == Qt::BackgroundRole && !alertField_.empty())
            if (const int alert = dataSet().fieldIndex(alertField_); alert >= 0) {
                const bool* on = std::get_if<bool>(&dataSet().value(index.row(), alert));
                // Rows whose alert field is true get a light grey background.
                if (on && *on) return QColor(Qt::lightGray);
            }
    }
    // Every other role, and any cell that is not money, comes from the base model.
    return ClientDataSetModel::data(index, role);
}

void ShowClientDataSet(QTableView& view, ClientDataSetModel& model) {
    view.setModel(&model);
    QHeaderView* header = view.horizontalHeader();
    header->setSectionsClickable(true);
    // A title is a sort button here: pressing it must not select the
    // column and move the current cell away from the user's row.
    QObject::disconnect(header, &QHeaderView::sectionPressed, &view, nullptr);
    QObject::disconnect(header, &QHeaderView::sectionEntered, &view, nullptr);
    // The click sorts through the model, behind the handler guard.
    GuardedConnect(header, &QHeaderView::sectionClicked, &model,
                   [&model](int column) { model.titleClicked(column); });
}

}  // namespace tv

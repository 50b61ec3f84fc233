/*
 * Supplies the Qt table models behind the settings form's pay-element, department and PRSA
 * provider grids, plus the rates grid's editor delegate and column-width fitting. Each model holds
 * a reference to the SettingsController and reads and writes its rates, departments and providers
 * vectors directly, so reload() only resets the views after the controller has changed those
 * vectors. PayRateModel's columns follow the kRateColumns table. Flag columns are check boxes
 * whose ticks go through the controller's setRateFlag rules. Code columns show a list's text but
 * store its code. ListColumnDelegate gives the code columns combo boxes and checks the Rate and
 * Ref boxes, and FitPayRateEditors widens columns so those editors show their contents whole.
 */
#include "ui/settings/settings_grids.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

using List = std::vector<std::pair<std::string_view, std::string_view>>;

// One entry per rates-grid column. isFlag chooses check-box handling, and flag is read only when
// isFlag is true.
struct ColumnDef {
    const char* title;  // "~" breaks the title line
    RateFlag flag;      // for the check-box columns
    bool isFlag;
};

// The order must match PayRateModel's column enumerators, because data, headerData, flags and
// setData all index this array by column number.
const ColumnDef kRateColumns[PayRateModel::ColumnCount] = {
    {"Ref", {}, false},
    {"Description", {}, false},
    {"Rate", {}, false},
    {"Taxable", RateFlag::Taxable, true},
    {"RateType", {}, false},
    {"PRSI~Exempt", RateFlag::PrsiExempt, true},
    {"USC~Exempt", RateFlag::UscExempt, true},
    {"BIK", RateFlag::Bik, true},
    {"Med.~ Ins.", RateFlag::MedIns, true},
    {"PHI", RateFlag::Phi, true},
    {"Shares", RateFlag::Shares, true},
    {"Lump~Sum", RateFlag::LumpSum, true},
    {"Excl from~Gross Pay", RateFlag::ExclFromGross, true},
    {"Nominal", {}, false},
    {"CSO Type", {}, false},
    {"Expense or Benefit~Report Type", {}, false},
    {"Rate~Code", {}, false},
};

// Finds the display text for a stored code. A code not in the list is shown as the code itself, so
// an unlisted "Z" in the CSO column displays "Z".
QString TextOf(const List& list, std::string_view code) {
    for (const auto& [text, value] : list)
        if (value == code) return Q(text);
    return Q(code);
}

// RATES1's RATE holds 12 characters with 5 places.
constexpr int kRateWidth = 12;
constexpr int kRateDecimals = 5;

// A reference the table can hold.
bool RateRefFits(int ref) {
    // The reference is checked as a whole-euro Money value with the same number-field test as
    // amounts, so it is refused once FitsNumberField says RATEREF cannot hold it.
    return FitsNumberField(Money::fromEuros(ref), NumberFieldOf(tbl::Rates1, fld::RATEREF));
}

// "Excl from~Gross Pay" becomes a two-line header, "Excl from" over "Gross Pay".
QString Title(const char* title) {
    return QString::fromUtf8(title).replace('~', '\n');
}

// The room a view leaves on each side between a cell's edge and the text
// or editor inside it.
int CellMargins(const QTableView& grid) {
    // The focus-frame margin plus one pixel, on both sides: a style margin of 2 gives 6 pixels.
    return 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
}

// The column width at which a line edit opened on a cell of `grid` shows
// the widest of `texts` whole, with its cursor after the last letter.
int LineEditorWidth(const QTableView& grid, const QStringList& texts) {
    // A throwaway line edit, styled and fonted like the grid's editor, that is only measured and
    // never shown.
    QLineEdit line;
    line.setFont(grid.font());
    // An item view's editors have the frame its style gives them.
    line.setFrame(grid.style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, &line));
    const QFontMetrics fm(grid.font());
    // The widest of the texts, in pixels of the grid's font.
    int text = 0;
    for (const QString& t : texts) text = std::max(text, fm.horizontalAdvance(t));
    QStyleOptionFrame frame;
    frame.initFrom(&line);
    frame.rect = line.contentsRect();
    // The frame width counts only when the style draws a frame around editors.
    frame.lineWidth = line.hasFrame()
                          ? line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &line)
                          : 0;
    const QMargins margins = line.textMargins() + line.contentsMargins();
    // The line edit keeps 2 pixels beside its text on each side, and one
    // for the cursor.
    const QSize contents(text + 2 * 2 + 1 + margins.left() + margins.right(), fm.height());
    // sizeFromContents adds the style's frame and padding around the text, and CellMargins then
    // adds the cell's own margins, so the editor fits inside the column.
    return line.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, contents, &line).width() +
           CellMargins(grid);
}

// The column width at which a combo box opened on a cell of `grid` shows
// every one of `choices` whole.
int ComboEditorWidth(const QTableView& grid, const QStringList& choices) {
    // The combo is filled with every choice so that its size hint is worked out from the longest
    // one.
    QComboBox combo;
    combo.setFont(grid.font());
    combo.addItems(choices);
    return combo.sizeHint().width() + CellMargins(grid);
}

}  // namespace

// CSO types as display text and stored code, built once on the first call; this order is the
// combo's order.
const List& CsoTypeList() {
    static const List list = {
        {"Basic Wage/Salary", "R"},          {"Overtime", "O"},
        {"Exclude from CSO", "X"},           {"Regular Bonus", "B"},
        {"Regular Shift Allowances", "S"},   {"Irregular Bonus", "I"},
        {"Irregular Shift Allowances", "A"}, {"Redundancy", "D"},
        {"BIK Company Vehicles", "C"},       {"BIK Health Ins", "H"},
        {"BIK Staff Housing", "E"},          {"BIK Other", "T"},
    };
    return list;
}

// Expense or benefit report types, keyed by their four-digit codes.
const List& ExpenseReportTypeList() {
    static const List list = {
        {"Travel Vouched", "0101"},          {"Travel Unvouched", "0102"},
        {"Subsistence Vouched", "0103"},     {"Subsistence Unvouched", "0104"},
        {"Site Based Employees", "0105"},    {"Emergency Travel", "0106"},
        {"Eating on Site", "0107"},          {"Remote Working Allowance", "0200"},
        {"Small Benefit Exemption", "0300"},
    };
    return list;
}

// The rate type is stored as "M" or "A".
const List& RateTypeList() {
    static const List list = {{"Multiplier", "M"}, {"Amount", "A"}};
    return list;
}

// ---- Pay elements ---------------------------------------------------------------------

PayRateModel::PayRateModel(SettingsController& controller, QObject* parent)
    : QAbstractTableModel(parent), c_(controller) {}

// A flat table: any valid parent has no rows, as Qt's table models require.
int PayRateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(c_.rates.size());
}

int PayRateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Gives the code list behind a combo-edited column, or nullptr for columns edited as text or check
// boxes. createEditor and FitPayRateEditors both rely on this split.
const List* PayRateModel::listOf(int column) {
    switch (column) {
        case RateType:
            return &RateTypeList();
        case CsoType:
            return &CsoTypeList();
        case ExpCode:
            return &ExpenseReportTypeList();
        default:
            return nullptr;
    }
}

// Rows are looked up with at(), so a reload must follow any change in the number of the
// controller's rates before the view asks again.
QVariant PayRateModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const PayRateRow& r = c_.rates.at(static_cast<std::size_t>(index.row()));
    const ColumnDef& col = kRateColumns[index.column()];
    // Flag columns answer only the check-state role, so they show a box and no text.
    if (col.isFlag) {
        if (role == Qt::CheckStateRole) return r.flags[col.flag] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // The display role shows a list's text and the edit role gives the raw code, which the
    // delegate's combo matches with findData; rateType "M" shows as "Multiplier".
    switch (index.column()) {
        case Ref:
            // Edited as text in a box of the kit, which says what it refuses.
            return role == Qt::EditRole ? QVariant(QString::number(r.rateRef)) : r.rateRef;
        case Desc:
            return Q(r.desc);
        case Rate:
            return Q(r.rate);
        case RateType:
            return role == Qt::EditRole ? Q(r.rateType) : TextOf(RateTypeList(), r.rateType);
        case NomCode:
            return Q(r.nomCode);
        case CsoType:
            return role == Qt::EditRole ? Q(r.csoType) : TextOf(CsoTypeList(), r.csoType);
        case ExpCode:
            return role == Qt::EditRole ? Q(r.expCode) : TextOf(ExpenseReportTypeList(), r.expCode);
        case RateCode:
            return Q(r.rateCode);
        default:
            return {};
    }
}

QVariant PayRateModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return Title(kRateColumns[section].title);
}

// A locked flag cell is neither checkable nor enabled, so it cannot be ticked. RateCode is
// read-only. ExpCode is editable only when the row's locks allow it.
Qt::ItemFlags PayRateModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const PayRateRow& r = c_.rates.at(static_cast<std::size_t>(index.row()));
    const ColumnDef& col = kRateColumns[index.column()];
    if (col.isFlag) {
        if (!r.locks.locked(col.flag))
            f |= Qt::ItemIsUserCheckable;
        else
            f &= ~Qt::ItemIsEnabled;
        return f;
    }
    switch (index.column()) {
        case RateCode:
            return f;
        case ExpCode:
            return r.locks.expCodeEditable ? f | Qt::ItemIsEditable : f;
        default:
            return f | Qt::ItemIsEditable;
    }
}

// Ticks go to the controller's rules, which may report a warning. Typed values are parsed, and a
// refusal returns false, which leaves the row unchanged.
bool PayRateModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int row = index.row();
    PayRateRow& r = c_.rates.at(static_cast<std::size_t>(row));
    const ColumnDef& col = kRateColumns[index.column()];
    if (col.isFlag) {
        if (role != Qt::CheckStateRole) return false;
        std::string warning;
        c_.setRateFlag(row, col.flag, value.toInt() == Qt::Checked, warning);
        // The rules may change other cells of the row.
        emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
        // Said once the grid has finished with the tick, never from inside it.
        if (!warning.empty())
            AfterCellCommitted(this, [this, warning] { c_.sayRateFlagWarning(warning); });
        return true;
    }
    if (role != Qt::EditRole) return false;
    switch (index.column()) {
        case Ref: {
            const auto ref = CountFromText(value.toString());
            // A missing count, a negative one such as "-3", or one RATEREF cannot hold is refused.
            if (!ref || *ref < 0 || !RateRefFits(*ref)) return false;
            r.rateRef = *ref;
            break;
        }
        case Desc:
            r.desc = ToUtf8(value.toString());
            break;
        case Rate: {
            // The text must read as a rate of at most 12 characters with 5 places; otherwise the
            // old rate stays.
            const auto rate = RateFromText(value.toString(), kRateWidth, kRateDecimals);
            if (!rate) return false;
            r.rate = *rate;
            break;
        }
        case RateType:
            r.rateType = ToUtf8(value.toString());
            break;
        case NomCode:
            r.nomCode = ToUtf8(value.toString());
            break;
        case CsoType:
            r.csoType = ToUtf8(value.toString());
            break;
        case ExpCode:
            r.expCode = ToUtf8(value.toString());
            break;
        default:
            return false;
    }
    emit dataChanged(index, index);
    return true;
}

// The rows live in the controller, so a reset only makes the views read them again after rows are
// added, removed or replaced.
void PayRateModel::reload() {
    beginResetModel();
    endResetModel();
}

// Rate and Ref cells are edited in checked line edits. For each, the first function says whether
// the box's text reads as a value, and the second sets the box's limits.
ListColumnDelegate::ListColumnDelegate(QObject* parent) : CheckedCellDelegate(parent) {
    checkColumn(
        PayRateModel::Rate,
        [](QLineEdit* editor, const QModelIndex&) {
            return ReadRateBox(editor, kRateWidth, kRateDecimals).has_value();
        },
        [](QLineEdit* editor) {
            LimitToNumberField(editor, "Rate", NumberFieldOf(tbl::Rates1, fld::RATE));
        });
    // The reference, a whole number, takes no more characters than RATEREF
    // holds, and none below zero.
    checkColumn(
        PayRateModel::Ref,
        [](QLineEdit* editor, const QModelIndex&) { return ReadCountBox(editor).has_value(); },
        [](QLineEdit* editor) {
            const NumberFieldSize ref = NumberFieldOf(tbl::Rates1, fld::RATEREF);
            editor->setMaxLength(ref.width);
            LimitToNumberField(editor, "Ref", ref, BelowZero::Refused);
        });
}

// Listed columns get a combo whose item data is the code. Other columns get the base editor, with
// Desc held to 15 characters and NomCode to 5.
QWidget* ListColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const List* list = PayRateModel::listOf(index.column());
    if (!list) {
        QWidget* editor = CheckedCellDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (index.column() == PayRateModel::Desc) line->setMaxLength(15);
            if (index.column() == PayRateModel::NomCode) line->setMaxLength(5);
        }
        return editor;
    }
    auto* combo = new QComboBox(parent);
    for (const auto& [text, code] : *list) combo->addItem(Q(text), Q(code));
    return combo;
}

void ListColumnDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // findData gives -1 for a code not in the list, so the combo opens on the first choice. An
        // empty rateType therefore opens on "Multiplier", and committing it writes "M".
        combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole))));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ListColumnDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Commits the chosen code (item data), not its display text.
        model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    CheckedCellDelegate::setModelData(editor, model, index);
}

// Only ever widens columns. It measures the rows present when it is called, so it belongs after
// the model is set and loaded; with no model it does nothing.
void FitPayRateEditors(QTableView& grid) {
    QAbstractItemModel* model = grid.model();
    if (!model) return;
    for (int column :
         {PayRateModel::Ref, PayRateModel::Desc, PayRateModel::Rate, PayRateModel::NomCode}) {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data(Qt::EditRole).toString();
        // Any rate the field holds shows whole, however it is typed later.
        if (column == PayRateModel::Rate)
            texts << QString(kRateWidth - kRateDecimals - 1, QLatin1Char('9')) + QLatin1Char('.') +
                         QString(kRateDecimals, QLatin1Char('9'));
        grid.setColumnWidth(column,
                            std::max(grid.columnWidth(column), LineEditorWidth(grid, texts)));
    }
    for (int column : {PayRateModel::RateType, PayRateModel::CsoType, PayRateModel::ExpCode}) {
        QStringList choices;
        // Measures each choice's display text, because that is what the combo shows.
        for (const auto& [text, code] : *PayRateModel::listOf(column)) choices << Q(text);
        grid.setColumnWidth(column,
                            std::max(grid.columnWidth(column), ComboEditorWidth(grid, choices)));
    }
}

// ---- Departments --------------------------------------------------------------------------

DepartmentModel::DepartmentModel(SettingsController& controller, QObject* parent)
    : QAbstractTableModel(parent), c_(controller) {}

// A one-column list of the controller's departments.
int DepartmentModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(c_.departments.size());
}
int DepartmentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}
QVariant DepartmentModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return Q(c_.departments.at(static_cast<std::size_t>(index.row())).department);
}
QVariant DepartmentModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0) return {};
    return QStringLiteral("Department");
}
Qt::ItemFlags DepartmentModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}
// Any text is stored as the department name; this model checks no length.
bool DepartmentModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    c_.departments.at(static_cast<std::size_t>(index.row())).department = ToUtf8(value.toString());
    emit dataChanged(index, index);
    return true;
}
// Makes the view read the departments again after the controller changes them.
void DepartmentModel::reload() {
    beginResetModel();
    endResetModel();
}

// ---- Providers ----------------------------------------------------------------------------

ProviderModel::ProviderModel(SettingsController& controller, QObject* parent)
    : QAbstractTableModel(parent), c_(controller) {}

int ProviderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(c_.providers.size());
}
int ProviderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}
// Display only. Columns 0 to 2 map to provider name, contact and phone through the cells array.
QVariant ProviderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const ProviderRecord& p = c_.providers.at(static_cast<std::size_t>(index.row())).rec;
    const std::string* cells[] = {&p.provName, &p.contact, &p.phone};
    return Q(*cells[index.column()]);
}
QVariant ProviderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles for the three columns, in the same order as the cells in data.
    static const char* titles[] = {"Provider Name", "Contact", "Phone"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
        return {};
    return QString::fromUtf8(titles[section]);
}
// Makes the view read the providers again after the controller adds, changes or removes one.
void ProviderModel::reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace tv

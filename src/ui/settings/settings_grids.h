#pragma once
// The grids of the settings form: pay elements, departments and PRSA
// providers, each a table model over the settings controller's working
// copy, and the delegate that offers the rates grid's lists and refuses a
// "Rate" that is not a number where it was typed.
//
// Cells are editable row by row: a pay element's flags are locked or
// opened by the flag rules for that row alone.  Ticking a flag goes
// through the controller, which applies the rules; their warning is shown
// once the grid has finished with the tick.

#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_controller.h"
#include "ui/kit/checked_cell.h"

namespace tv {

// The "CSO Type" and "Expense or Benefit~Report Type" lists (text -> code)
// and the rate type list.
const std::vector<std::pair<std::string_view, std::string_view>>& CsoTypeList();
const std::vector<std::pair<std::string_view, std::string_view>>& ExpenseReportTypeList();
const std::vector<std::pair<std::string_view, std::string_view>>& RateTypeList();

class PayRateModel : public QAbstractTableModel {
public:
    enum Column {
        Ref,
        Desc,
        Rate,
        Taxable,
        RateType,
        PrsiEx,
        UscEx,
        Bik,
        MedIns,
        Phi,
        Shares,
        LumpSum,
        ExclGross,
        NomCode,
        CsoType,
        ExpCode,
        RateCode,
        ColumnCount
    };
    PayRateModel(SettingsController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The list of a list column (empty for others).
    static const std::vector<std::pair<std::string_view, std::string_view>>* listOf(int column);
    void reload();

private:
    SettingsController& c_;
};

// Widens the pay elements' columns (after they were fitted to their
// contents) so that the editor opened on a cell shows its text whole: the
// rate with its places, a description or a nominal code in a line edit,
// and every choice of a list column's combo box.
void FitPayRateEditors(QTableView& grid);

// Shows a list column's code as its text and edits it with a combo box; a
// "Rate" cell is not left while its text is not a rate its field holds
// (the kit's rate reader says so and the cell keeps it).
class ListColumnDelegate : public CheckedCellDelegate {
public:
    explicit ListColumnDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

class DepartmentModel : public QAbstractTableModel {
public:
    DepartmentModel(SettingsController& controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void reload();

private:
    SettingsController& c_;
};

// Read-only: "Provider Name", "Contact", "Phone".
class ProviderModel : public QAbstractTableModel {
public:
    ProviderModel(SettingsController& controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void reload();

private:
    SettingsController& c_;
};

}  // namespace tv

#pragma once
// A list of the dialogs' grids: an in-memory dataset shown in a table view,
// ordered by a column whenever its title is clicked.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "data/client_dataset.h"

class QTableView;

namespace tv {

// The grid side: a read-only table model over a dataset (which must
// outlive it).  Column titles are the display labels with "~" as a line
// break; the title of the column the list is ordered by is bold.  (It
// declares no signals or slots of its own, so it needs no meta-object.)
class ClientDataSetModel : public QAbstractTableModel, private ClientDataSetObserver {
public:
    explicit ClientDataSetModel(ClientDataSet& dataSet, QObject* parent = nullptr);
    ~ClientDataSetModel() override;

    ClientDataSet& dataSet() const { return dataSet_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A click on a column title: orders the list by that column.
    bool titleClicked(int column);

private:
    void dataSetAboutToReset() override;
    void dataSetReset() override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void orderAboutToChange() override;
    void orderChanged() override;
    void valueChanged(int row, int column) override;
    void displayLabelChanged(int column) override;

    ClientDataSet& dataSet_;
    int boldColumn_ = -1;
    QModelIndexList persistentBefore_;
    std::vector<int> persistentRecords_;
};

// A grid whose amounts (Number fields) read "1,234.50"; when the list has a
// Boolean field named `alertField`, the rows where it is true are drawn
// grey, so a line the payroll cannot place stands out.
class AmountListModel : public ClientDataSetModel {
public:
    explicit AmountListModel(ClientDataSet& dataSet, std::string alertField = {},
                             QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::string alertField_;
};

// Shows the model in the view and orders the list by a column whenever its
// title is clicked.
void ShowClientDataSet(QTableView& view, ClientDataSetModel& model);

}  // namespace tv

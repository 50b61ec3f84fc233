#pragma once
// The import dialog TfrmTimeSheetImport ("Import Time Sheets"): the stored
// set-up shown read-only, the chosen file's title lines, every data line
// with the employee it matched and its note, the column totals, and the
// question "Add n Time Sheets?".  The reading is payrun/timesheet_import.h's.
//
// Also the time-sheet form's two services around it: the "Import Time
// Sheets" button (status list, dialog, sheets made) and the box
// "  This Period - Processed Pay to Date ".

#include <QAbstractTableModel>
#include <QDialog>
#include <QGroupBox>
#include <map>
#include <string_view>
#include <vector>

#include "payrun/imported_timesheets.h"
#include "payrun/timesheet_import.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QSortFilterProxyModel;

namespace tv {

class TfrmPayRun;
namespace xbase {
class Database;
}

// The data grid dgImportData: Import, Emp No, External ID, Name, Import -
// Key, Import - Name, one column per mapped column, Note.
class ImportRowsModel : public QAbstractTableModel {
public:
    explicit ImportRowsModel(const TimeSheetFile& file, bool byExternalId,
                             QObject* parent = nullptr)
        : QAbstractTableModel(parent), file_(file), byExternalId_(byExternalId) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void refresh();
    // The column the rows are ordered by; its title is drawn bold.
    void setSortedColumn(int column);
    static constexpr int kFirstAmount = 6;

private:
    const TimeSheetFile& file_;
    bool byExternalId_;
    int sortedColumn_ = -1;
};

class TfrmTimeSheetImport : public QDialog {
    Q_OBJECT
public:
    TfrmTimeSheetImport(xbase::Database& db, std::vector<ImportStatusRow> status,
                        QWidget* parent = nullptr);
    ~TfrmTimeSheetImport() override;

    // CheckImportSetup with its messages; false leaves only Cancel.
    bool CheckImportSetup();
    // "Select Import File".
    void btnSelectImportFileClick();
    // Reads a file's bytes as ReadTimeSheetFile does and shows the rows.
    void ShowFile(const QString& fileName, std::string_view bytes);
    // "Update": the question, then the result (UpdatePRData).
    void btnApplyClick();
    void btnCancelClick();

    const TimeSheetFile& file() const { return file_; }
    const std::vector<ImportedTimeSheetRow>& timeSheetRows() const { return result_; }

    QLineEdit* edtImportFile = nullptr;
    QLineEdit* edtEmpRef = nullptr;
    QLineEdit* edtEmpName = nullptr;
    QLineEdit* edtHeadLine = nullptr;
    QRadioButton* rbEmpNo = nullptr;
    QRadioButton* rbExternalId = nullptr;
    QLabel* lblNotes = nullptr;
    QTableWidget* sgTextFile = nullptr;
    QTableView* dgImportData = nullptr;
    QTableWidget* dgFooter = nullptr;
    QPushButton* btnSelectImportFile = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void showFooter();

    xbase::Database& db_;
    std::vector<ImportStatusRow> status_;
    ImportSetup setup_;
    std::vector<ImportEmployee> employees_;
    TimeSheetFile file_;
    std::vector<ImportedTimeSheetRow> result_;
    ImportRowsModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
};

// ShowTimeSheetImport: the rows to turn into time sheets (empty: none).
std::vector<ImportedTimeSheetRow> ShowTimeSheetImport(xbase::Database& db,
                                                      std::vector<ImportStatusRow> status,
                                                      QWidget* parent = nullptr);

// Whether the company's set-up lets the time-sheet form import (TS_Cols
// above 0, TS_EREF and TS_Name not blank).
bool TimeSheetImportAvailable(xbase::Database& db);
// Why "Import Time Sheets" is not offered, and where that is mended.
inline constexpr std::string_view kImportNeedsSetup =
    "Time sheets can be imported once the import is set up: Settings, page \"Rates of Pay\", "
    "button \"Setup Time Sheet Import\".";

// The employee numbers the time-sheet list shows, in list order.
std::vector<int> ListedEmployees(TimeSheetController& controller);

// btnImportTSClick of the time-sheet form.
void ImportTimeSheetsIntoForm(TfrmPayRun& form, xbase::Database& db);

// The box "  This Period - Processed Pay to Date " of the period panel.
class ProcessedPayBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ProcessedPayBox(QWidget* parent = nullptr);
    // LoadProcessedPeriodTotals for the listed employees.
    void load(xbase::Database& db, int taxWeek, const std::vector<int>& listed);
    void showEmployee(int empNo);
    const std::map<int, ProcessedPeriodTotals>& totals() const { return totals_; }

private:
    std::map<int, ProcessedPeriodTotals> totals_;
    std::vector<QLabel*> values_;
};

}  // namespace tv

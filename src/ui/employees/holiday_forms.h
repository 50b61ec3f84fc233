#pragma once
// The holiday and leave dialogs of the employee form: one holiday record
// TfrmHolDetails ("Holidays"), one leave record TfrmLeavDetails ("Leave
// Details"), the same holiday for many employees TfrmMultipleHols
// ("Multiple Holiday Update") and the annual leave by the 8% rule
// Tfrm8PerCentRule ("Calculate Holidays using 8% Rule").  Each edits in
// memory and stores through holiday_records.h in one write group; the 8%
// calculator adds the employee's HOLSUMM row when it opens, and the row
// stays when it is closed without "Update Holidays".  Their
// amount boxes read through the kit's ReadAmountBox: text that is not an
// amount, or a number its field cannot hold, is refused where it was typed
// and nothing is stored; hours and days worked out from the boxes are
// checked against their fields before anything is written.

#include <QDialog>

#include "data/client_dataset.h"
#include "employees/holiday_records.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;

class TfrmHolDetails : public QDialog {
public:
    TfrmHolDetails(xbase::Database& db, HolidayRecord record, std::string employeeName,
                   QWidget* parent = nullptr);
    ~TfrmHolDetails() override;
    const HolidayRecord& record() const { return record_; }
    void btnOkClick();

    QButtonGroup* grpType = nullptr;
    QButtonGroup* grpPaid = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* edtHoursPerDay = nullptr;
    QLineEdit* edtDays = nullptr;
    QLineEdit* edtHours = nullptr;
    QLineEdit* edtComment = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pull();
    xbase::Database& db_;
    HolidayRecord record_;
    std::string name_;
};

class TfrmLeavDetails : public QDialog {
public:
    TfrmLeavDetails(xbase::Database& db, LeaveRecord record, std::string employeeName,
                    QWidget* parent = nullptr);
    ~TfrmLeavDetails() override;
    const LeaveRecord& record() const { return record_; }
    void btnOkClick();

    QButtonGroup* grpType = nullptr;
    QButtonGroup* grpPaid = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* edtHoursPerDay = nullptr;
    QLineEdit* edtDays = nullptr;
    QLineEdit* edtHours = nullptr;
    QCheckBox* chkCert = nullptr;
    QLineEdit* edtReason = nullptr;

private:
    bool pull();
    xbase::Database& db_;
    LeaveRecord record_;
    std::string name_;
};

class TfrmMultipleHols : public QDialog {
public:
    explicit TfrmMultipleHols(xbase::Database& db, QWidget* parent = nullptr);
    ~TfrmMultipleHols() override;
    void btnUpdateClick();
    void selectAll(bool selected);
    std::vector<int> selectedEmployees() const;
    ClientDataSet& list() { return list_; }

    QTableView* grdEmployees = nullptr;
    QLineEdit* edtSearch = nullptr;
    QLineEdit* edtDate = nullptr;
    QButtonGroup* grpType = nullptr;
    QButtonGroup* grpPaid = nullptr;
    QLineEdit* edtDays = nullptr;
    QLineEdit* edtHoursPerDay = nullptr;
    QLineEdit* edtHours = nullptr;
    QLineEdit* edtComment = nullptr;

private:
    xbase::Database& db_;
    ClientDataSet list_;
    ClientDataSetModel* model_ = nullptr;
};

class Tfrm8PerCentRule : public QDialog {
public:
    Tfrm8PerCentRule(xbase::Database& db, int empNo, Money hoursWorked, std::string employeeName,
                     QWidget* parent = nullptr);
    ~Tfrm8PerCentRule() override;
    void btnCalculateClick();
    void btnUpdateClick();
    Money days() const { return days_; }
    Money hours() const { return hours_; }

    QLineEdit* edtHoursWorked = nullptr;
    QLineEdit* edtNotYetPaid = nullptr;
    QLineEdit* edtOtherHours = nullptr;
    QLineEdit* edtTotalHours = nullptr;
    QLineEdit* edtEightPercent = nullptr;
    QLineEdit* edtHoursPerDay = nullptr;
    QLineEdit* edtDays = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool recompute();
    // The days worked out fit the employee's annual leave days; false
    // after saying why not, the focus on "Number of hours per day" unless
    // `focus` is that box (being left, it gets it back).
    bool daysFit(QLineEdit* focus);
    xbase::Database& db_;
    int empNo_;
    Money worked_;
    std::string name_;
    HolidaySummary summary_;
    Money days_, hours_;
};

}  // namespace tv

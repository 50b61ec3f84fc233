#pragma once
// One disciplinary record of an employee (TfrmDiscipDetails, "Disciplinary
// Record"): date, type ("Verbal", "Written" or the user's own), who issued
// and who approved it, and the details.  Stored in one write group.

#include <QDialog>

#include "employees/disciplinary_records.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace tv {

class TfrmDiscipDetails : public QDialog {
public:
    TfrmDiscipDetails(xbase::Database& db, DisciplinaryRecord record, std::string employeeName,
                      QWidget* parent = nullptr);
    ~TfrmDiscipDetails() override;
    const DisciplinaryRecord& record() const { return record_; }
    void btnOkClick();

    QLineEdit* edtDate = nullptr;
    QComboBox* cboType = nullptr;
    QLineEdit* edtIssued = nullptr;
    QLineEdit* edtApproved = nullptr;
    QPlainTextEdit* memDetails = nullptr;

private:
    xbase::Database& db_;
    DisciplinaryRecord record_;
    std::string name_;
};

// True when the record was stored.
bool EditDisciplinaryRecord(xbase::Database& db, DisciplinaryRecord& record,
                            const std::string& employeeName, QWidget* parent = nullptr);

}  // namespace tv

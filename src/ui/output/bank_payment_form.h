#pragma once
// "Create PayPath File" (TfrmPayPath): the bank payment file wizard with
// its pages "Employees" (the period's payment list, ticks and editable
// bank cells), "Bank Details" (standard 18) and "SEPA", and the buttons
// Back, Next, Finish, Cancel and "Check Data".  The list, the checks and
// the writing live in BankPaymentController; the form shows them.
// ShowPayPathFile asks for the period first ("Report Options").

#include <QDialog>
#include <memory>

#include "output/bank/bank_payment_controller.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace tv {

class CompanySession;

class TfrmPayPath : public QDialog {
public:
    TfrmPayPath(std::unique_ptr<BankPaymentController> controller, QWidget* parent = nullptr);
    BankPaymentController& controller() { return *controller_; }

    void showPage(int page);
    int currentPage() const;
    void nextClick();
    void backClick();
    void finishClick();
    void checkDataClick();

    QStackedWidget* pages = nullptr;
    QTableWidget* grdPayments = nullptr;
    QLabel *lblTotal = nullptr, *lblCount = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnFinish = nullptr, *btnCancel = nullptr,
                *btnCheck = nullptr;
    // Bank Details.
    QLineEdit *edtVolNo = nullptr, *edtNarrative = nullptr, *edtFileName = nullptr,
              *edtLocation = nullptr;
    QSpinBox* edtFileNo = nullptr;
    QDateEdit* edtPayDate = nullptr;
    // SEPA.
    QLineEdit *edtAcName = nullptr, *edtBIC = nullptr, *edtIBAN = nullptr, *edtOIN = nullptr,
              *edtFileRef = nullptr, *edtSepaNarrative = nullptr, *edtSepaName = nullptr,
              *edtSepaLocation = nullptr;
    QLabel* lblBankName = nullptr;
    QDateEdit* edtDebitDate = nullptr;

private:
    void fillGrid();
    void showTotals();
    void cellChanged(int row, int column);
    void readFields();
    void updateButtons();
    std::vector<int> visiblePages() const;

    std::unique_ptr<BankPaymentController> controller_;
    bool filling_ = false;
};

// The menu's entry: format "E" standard 18, "S" SEPA.
void ShowPayPathFile(CompanySession& session, char format, QWidget* parent = nullptr);

}  // namespace tv

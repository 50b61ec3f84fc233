#pragma once
// "Create PayPath File" (TfrmPayPath): the bank payment file wizard with
// its pages "Employees" (the period's payment list, ticks and editable
// bank cells), "Bank Details" (standard 18) and "SEPA", and the buttons
// Back, Next, Finish, Cancel and "Check Data".  The list, the checks and
// the writing live in BankPaymentController; the form shows them.
// ShowPayPathFile asks for the period first ("Report Options").
//
// Enter moves to the next control and Up and Down to the previous and next
// one, except in the payment grid or with Alt held.  Leaving the SEPA
// page's BIC, IBAN, file reference, narrative or debit date applies that
// field's rule and, when it fails, returns to the field named by it.

#include <QDialog>
#include <memory>

#include "output/bank/bank_payment_controller.h"
#include "ui/kit/date_box.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;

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
    // Takes the dates typed into the boxes the file uses; false (after the
    // message, the box focused) when one is no date.
    bool datesTaken();
    // The SEPA page's rules on leaving a field; false when the field's
    // text was refused (and said so).
    bool bicExit();
    bool ibanExit();
    void sepaTextExit(QLineEdit* edit);
    bool debitDateExit();
    // The volume serial number on leaving: what is wrong with it is said
    // once (false then, the box keeps the focus) until it is typed again.
    bool volumeExit();

    QStackedWidget* pages = nullptr;
    QTableWidget* grdPayments = nullptr;
    QTableWidget* grdFooter = nullptr;  // the total under "Payment"
    QLabel *lblTotal = nullptr, *lblCount = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnFinish = nullptr, *btnCancel = nullptr,
                *btnCheck = nullptr;
    // Bank Details.
    QLineEdit *edtVolNo = nullptr, *edtNarrative = nullptr, *edtFileName = nullptr,
              *edtLocation = nullptr;
    QSpinBox* edtFileNo = nullptr;
    DateBox* edtPayDate = nullptr;
    QToolButton* btnLocation = nullptr;
    // SEPA.
    QLineEdit *edtAcName = nullptr, *edtBIC = nullptr, *edtIBAN = nullptr, *edtOIN = nullptr,
              *edtFileRef = nullptr, *edtSepaNarrative = nullptr, *edtSepaName = nullptr,
              *edtSepaLocation = nullptr;
    QLabel* lblBankName = nullptr;
    DateBox* edtDebitDate = nullptr;
    QToolButton* btnSepaLocation = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEmployeesPage(bool sepa);
    QWidget* buildBankPage();
    QWidget* buildSepaPage();
    QHBoxLayout* buildButtonRow();
    bool moveByKey(QObject* watched, const QKeyEvent& key);
    void leaving(QObject* watched);
    void returnTo(QWidget* field);
    void chooseLocation(QLineEdit* edit);
    void fillGrid();
    void showTotals();
    void cellChanged(int row, int column);
    void readFields();
    void updateButtons();
    std::vector<int> visiblePages() const;

    std::unique_ptr<BankPaymentController> controller_;
    bool filling_ = false;
    // Set while a field's rule runs, so that the focus moves it causes
    // (its message, the return to a field) do not run rules again.
    bool leavingField_ = false;
    bool volumeSaid_ = false;
};

// The menu's entry: format "E" standard 18, "S" SEPA.
void ShowPayPathFile(CompanySession& session, char format, QWidget* parent = nullptr);

}  // namespace tv

#pragma once
// "Earnings, Hours & Employment Costs Survey" (TfrmEHECS): one survey
// return on pages of cells (one column per occupational category, the
// typed cells on a pale yellow ground), the enterprise and its
// declaration, the comment and the return file's folder, with the page
// buttons and "Calculate", "&Save", "&Load", "Reset All Data", "Export
// Data", "Check Data" and "Create CSO File".  What the buttons do lives in
// EhecsController; the form copies its fields to the controller's return
// before each and back after.  The year is the tax year's and cannot be
// typed.
//
// TfrmCSOErrors lists the checks' messages, numbered; TfrmCSORecalc is the
// CSO category update.

#include <QDialog>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/ehecs/ehecs_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tv {

class CompanySession;
class DateBox;

class TfrmEHECS : public QDialog {
public:
    explicit TfrmEHECS(std::unique_ptr<EhecsController> controller, QWidget* parent = nullptr);
    EhecsController& controller() { return *controller_; }

    void showPage(int page);
    void btnCalcClick();
    void btnSaveClick();
    void btnLoadClick();
    void btnResetClick();
    void btnExportClick();
    void btnCheckClick();
    void btnCreateClick();
    // Leaving the phone number: false (with the message) when refused.
    bool phoneExit();
    // The cell edit named "e" + name.
    QLineEdit* cellEdit(const std::string& name) const;

    QTabWidget* pages = nullptr;
    QLineEdit *eYr = nullptr, *eName = nullptr, *eCBR = nullptr, *eContact = nullptr,
              *ePhone = nullptr, *eEmail = nullptr, *ePosition = nullptr, *eComment = nullptr,
              *edtCSOFileLoc = nullptr;
    QLineEdit* eAddr[5] = {};
    QSpinBox* eQtr = nullptr;
    QCheckBox* eChgAd = nullptr;
    QComboBox* eTypRt = nullptr;
    QRadioButton *rbPrimary = nullptr, *rbSupplementary = nullptr;
    DateBox* eDate = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrev = nullptr, *btnNext = nullptr, *btnLast = nullptr,
                *btnClose = nullptr, *btnCalc = nullptr, *btnSave = nullptr, *btnLoad = nullptr,
                *btnReset = nullptr, *btnExport = nullptr, *btnCheck = nullptr,
                *btnCreate = nullptr;

private:
    QWidget* cellPage(std::size_t& next, std::string_view endGroup);
    QWidget* summaryPage();
    // Copies the form to the controller's return; false (after the
    // message, the cell focused) when `refuseUnreadCells` and a cell shows
    // text that is no number.
    bool readFields(bool refuseUnreadCells = true);
    void showFields();
    void updatePageButtons();
    // The survey's value of the cell `e`.
    Money& cellValue(const QLineEdit* e);
    // The whole number typed over the cell's shown value, when the cell
    // takes it; nothing when the text is unchanged or refused.
    std::optional<Money> typedCell(const QLineEdit* e);
    // Leaving a cell: a text typed over it is taken, shown as kept, or
    // refused once, naming the cell (false).
    bool cellLeft(QLineEdit* e);

    std::unique_ptr<EhecsController> controller_;
    std::map<std::string, QLineEdit*> cells_;
};

class TfrmCSOErrors : public QDialog {
public:
    TfrmCSOErrors(const std::vector<std::string>& errors, QWidget* parent = nullptr);
    void copyClick();

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *btnClose = nullptr, *btnCopy = nullptr;
};

// The checks' messages, one per line as "  n: text", in a dialog titled
// `caption`.
void ShowCSOErrors(const std::vector<std::string>& errors, const std::string& caption,
                   QWidget* parent = nullptr);
// The memo's text for the errors.
std::string CsoErrorsText(const std::vector<std::string>& errors);

class TfrmCSORecalc : public QDialog {
public:
    TfrmCSORecalc(xbase::Database& db, QWidget* parent = nullptr);
    void btnStartClick();

    QLabel* lblInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton *btnStart = nullptr, *btnCancel = nullptr;

private:
    xbase::Database& db_;
};

// The menu's entries.
void ShowEHECS(CompanySession& session, QWidget* parent = nullptr);
void ShowCSORecalc(CompanySession& session, QWidget* parent = nullptr);

}  // namespace tv

#pragma once
// TfrmLookupRPNs ("Lookup Revenue Payroll Notifications"): the RPN look-up
// with its lists of employees without an RPN (and their notification),
// employees with an RPN, validation errors, the RPNs retrieved and the
// ceased employees.  State and decisions live in RpnLookup; the form
// shows its lists and passes the user's actions on.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "revenue/rpn/rpn_lookup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;
class QAction;
class QGroupBox;

namespace tv {

class DateBox;

struct RpnLookupFormOptions {
    bool showOptions = false;  // the testing panel (ROS option ShowOptions = 1)
    // Chooses the RPN file to import; nullopt when cancelled.
    std::function<std::optional<std::filesystem::path>()> chooseFile;
    // Opens the service-status web page ("ROS Status"); empty: no link.
    std::function<void()> openStatusPage;
};

class TfrmLookupRPNs : public QDialog {
    Q_OBJECT
public:
    TfrmLookupRPNs(CompanySession& session, RpnExchange exchange, RpnLookupFormOptions options,
                   QWidget* parent = nullptr);
    ~TfrmLookupRPNs() override;

    // The showing of the form: the PPSN suffix question, the list of
    // employees without an RPN, and the look-up when one is due.
    void prepare();
    RpnLookup& lookup() { return lookup_; }
    // Every list shown anew from the controller.
    void refresh();

    DateBox* edtLastRPNUpdate = nullptr;
    QPushButton* btnSubmit = nullptr;
    QGroupBox* pnlDebug = nullptr;
    QCheckBox* cbSave_json = nullptr;
    QCheckBox* cbLoadFile = nullptr;
    QCheckBox* cbDebugProxy = nullptr;
    QCheckBox* cbShowRPNs = nullptr;
    QCheckBox* cbShowCeased = nullptr;
    QLabel* lblROSStatus = nullptr;
    QAction* mnuLoadRPNs = nullptr;
    QTabWidget* pageControl = nullptr;
    QWidget* TabNoRPNs = nullptr;
    QWidget* TabEmployees = nullptr;
    QWidget* TabErrors = nullptr;
    QWidget* TabRawRPNs = nullptr;
    QWidget* TabCeased = nullptr;
    QTableView* dgNewEmployees = nullptr;
    QTableView* dgRPNs = nullptr;
    QTableView* dgValidationErrs = nullptr;
    QTableView* dgRawRPNs = nullptr;
    QTableView* dbgCeased = nullptr;
    QLineEdit* edtNewEmployees = nullptr;
    QLineEdit* edtRequestID = nullptr;
    QPushButton* btnRequestNew = nullptr;
    QLineEdit* edtCeasedSelected = nullptr;
    QPushButton* btnReqForCeased = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // The parts of the window, each building one area in tab order.
    void buildRequestBar(QVBoxLayout* layout);
    void buildNoRpnTab();
    void buildRpnTabs();  // employees with RPNs, errors, RPNs retrieved
    void buildCeasedTab();
    void connectActions();
    void runLookup(bool fromFile);
    void showTab(QWidget* tab, const QString& caption, bool visible);
    void fillNewEmployees();
    void fillCeased();
    void showCeasedCount();
    // A tick set or cleared by the user on the row added `record`-th.
    void newTicked(int record, bool checked);
    void ceasedTicked(int record, bool checked);
    // Shows why a tick was refused once the list has finished with it.
    void sayAfterTick(const std::string& refusal);
    void afterReply();

    RpnLookup lookup_;
    RpnLookupFormOptions options_;
    // The five lists and their grids' models; a title click orders a list
    // by that column, as every list of the program is ordered.
    struct Lists;
    std::unique_ptr<Lists> lists_;
    // The "since" date was just refused (later than the last check) and put
    // back: the key or click that left its box goes no further.
    bool checkDateRefused_ = false;
};

// ShowRPNLookup: the form shown modally; true.
bool ShowRPNLookup(CompanySession& session, const RpnExchange& exchange,
                   const RpnLookupFormOptions& options, QWidget* parent = nullptr);

}  // namespace tv

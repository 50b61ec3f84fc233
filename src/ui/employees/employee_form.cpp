#include "ui/employees/employee_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include "data/company_options.h"
#include "data/current_period.h"
#include "data/data_module.h"
#include "data/table_names.h"
#include "employees/deduction_lines.h"
#include "employees/employee_checks.h"
#include "employees/employee_rpn.h"
#include "employees/prsi_status.h"
#include "employees/tax_card_lines.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "rules/country_codes.h"
#include "rules/reference_lists.h"
#include "ui/employees/cessation_tab.h"
#include "ui/employees/control_keys.h"
#include "ui/employees/dialog_buttons.h"
#include "ui/employees/disciplinary_form.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/employees/employee_reports.h"
#include "ui/employees/list_of_employees_form.h"
#include "ui/employees/record_binding.h"
#include "ui/employees/rpn_tab.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/plain_text_box.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

ChoiceList Codes(std::initializer_list<std::pair<const char*, const char*>> items) {
    ChoiceList list;
    for (const auto& [text, code] : items) list.emplace_back(text, code);
    return list;
}

ChoiceList Titles() {
    ChoiceList list;
    for (const char* t : {"Mr.", "Mrs.", "Miss", "Ms.", "Dr.", "Mr", "Mrs", "Ms", "Dr"})
        list.emplace_back(t, t);
    return list;
}

ChoiceList Counties() {
    ChoiceList list{{"", ""}};
    for (std::string_view c : CountyNames) list.emplace_back(Q(c).toUpper(), Q(c).toUpper());
    return list;
}

ChoiceList Countries() {
    ChoiceList list{{"", ""}};
    for (const CountryCode& c : CountryCodes) list.emplace_back(Q(c.name), Q(c.code));
    return list;
}

constexpr const char* kNotesReadOnly = "The notes are changed with \"Edit Notes\".";

QTableWidget* Grid(const QStringList& titles, const char* name) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    SetUpGrid(*grid, name,
              {.readOnly = true,
               .wholeRows = true,
               .oneRow = true,
               .stretchLast = true,
               .fitColumns = true});
    return grid;
}

void SetCell(QTableWidget* grid, int row, int col, const QString& text, bool grey = false) {
    auto* item = new QTableWidgetItem(text);
    if (grey) item->setForeground(Qt::gray);
    grid->setItem(row, col, item);
}

// A title over a column of totals, aligned with the figures.
QLabel* ColumnTitle(const char* text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* Total(std::map<std::string, QLabel*, std::less<>>& totals, const std::string& name) {
    auto* label = new QLabel("0.00");
    label->setObjectName(Q(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(60);
    totals[name] = label;
    return label;
}

void SetTotal(std::map<std::string, QLabel*, std::less<>>& totals, const std::string& name,
              Money m) {
    if (auto it = totals.find(name); it != totals.end()) it->second->setText(MoneyText(m));
}

}  // namespace

TfrmEmployee::TfrmEmployee(xbase::Database& db, bool midYearStartup, QWidget* parent)
    : QDialog(parent),
      controller_(std::make_unique<EmployeeController>(db, midYearStartup, CurrentPrompter())) {
    setObjectName("TfrmEmployee");
    setWindowTitle("Employee Details");
    const auto leave = [this](std::string_view f) { return leaveField(f); };
    employee_ = new RecordBinding(controller_->employee(), leave, this);
    deduction_ = new RecordBinding(controller_->deduction(), leave, this);
    history_ = new RecordBinding(controller_->history(), leave, this);
    for (RecordBinding* b : {employee_, deduction_, history_})
        b->onChanged([this](std::string_view f) { fieldChanged(f); });
    cessation_ = std::make_unique<EmployeeCessation>(*controller_, ProcessedTaxYearDate(db));
    cessationTab_ = new CessationTab(*cessation_, *employee_);
    cessationTab_->onRecordChanged([this](bool moved) {
        if (moved) return ShowEmployeeRecord();
        employee_->push();
        refreshLabels();
        refreshTaxCard();
    });

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [&](QPushButton*& b, const char* text, const char* name, auto fn) {
        b = AddButton(bar, text, name, this, fn);
    };
    button(btnNew, "New", "btnNew", [this] { btnNewClick(); });
    button(btnDelete, "Delete", "btnDelete", [this] { btnDeleteClick(); });
    button(btnSave, "Save", "btnSave", [this] { btnSaveClick(); });
    button(btnFind, "Find", "btnFind", [this] { btnFindClick(); });
    button(btnFirst, "First", "btnFirst", [this] { btnFirstClick(); });
    button(btnPrior, "Previous", "btnPrior", [this] { btnPriorClick(); });
    button(btnNext, "Next", "btnNext", [this] { btnNextClick(); });
    button(btnLast, "Last", "btnLast", [this] { btnLastClick(); });
    button(btnSaveClose, "Save && Close", "btnSaveClose", [this] { btnSaveCloseClick(); });
    button(btnUndo, "Undo", "btnUndo", [this] { btnUndoClick(); });
    btnReports = new QPushButton("Reports");
    btnReports->setObjectName("btnReports");
    btnReports->setMenu(buildReportsMenu());
    bar->addWidget(btnReports);
    // The form's main menu holds the same report entries as the button.
    auto* menus = new QMenuBar;
    menus->setObjectName("MainMenu");
    QMenu* reports = menus->addMenu("&Reports");
    reports->setObjectName("mnuMainReports");
    reports->addActions(btnReports->menu()->actions());
    root->setMenuBar(menus);
    // Going to a number and the order sit on a row of their own, so the
    // window is not wider than a small screen.
    bar->addStretch();
    root->addLayout(bar);
    bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Go To Employee Number"));
    edtGoTo = new QSpinBox;
    edtGoTo->setObjectName("edtGoTo");
    edtGoTo->setRange(0, 99999);
    GuardedConnect(edtGoTo, &QSpinBox::editingFinished, this, [this] { goToTypedNumber(); });
    bar->addWidget(edtGoTo);
    bar->addWidget(new QLabel("Ordered By"));
    cboOrder = new QComboBox;
    cboOrder->setObjectName("cboOrder");
    cboOrder->addItems({"Employee Number", "Last Name"});
    GuardedConnect(cboOrder, &QComboBox::activated, this, [this](int i) {
        const auto order = i == 1 ? EmployeeOrder::LastName : EmployeeOrder::Number;
        if (order == controller_->order()) return;
        controller_->setOrder(order);
        WriteOptSetting(controller_->db().folder(), "EmpOrder", "ROS", i == 1 ? 1 : 0);
    });
    bar->addWidget(cboOrder);
    bar->addStretch();
    root->addLayout(bar);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    rpnTab_ = new RpnTab(controller_->db(), {},
                         ReadOptSetting(controller_->db().folder(), "ShowOptions", "ROS") == 1);
    GuardedConnect(rpnTab_, &RpnTab::aboutToChange, this, [this] { saveChanged(); });
    GuardedConnect(rpnTab_, &RpnTab::employeeChanged, this, [this] {
        controller_->goToEmployee(controller_->empNo());
        ShowEmployeeRecord();
    });
    // The pages in the order the clerk meets them: the tax details of the
    // RPN right after the personal ones.  Each page has an object name of
    // its own, so that it is found by name wherever it stands.
    const auto addPage = [this](QWidget* page, const char* caption, const char* name) {
        page->setObjectName(name);
        PageControl1->addTab(page, caption);
    };
    // The main page is the one taller than a small screen has room for:
    // it scrolls on its own, under the tabs, and every other page keeps
    // its buttons in view.
    auto* mainPage = new QScrollArea;
    mainPage->setWidgetResizable(true);
    mainPage->setFrameShape(QFrame::NoFrame);
    mainPage->setWidget(buildMainPage());
    addPage(mainPage, "Main", "tabMain");
    addPage(rpnTab_, "RPN", "RpnTab");
    addPage(buildHistoryPage(), "PAYE / PRSI History", "tabHistory");
    addPage(buildDeductionsPage(), "Deductions", "tabDeductions");
    addPage(buildPrsaPage(), "PRSA Setup", "tabPrsa");
    addPage(buildHolidaysPage(), "Holidays", "tabHolidays");
    addPage(buildLeavePage(), "Other Leave", "tabLeave");
    addPage(buildNotesPage(), "Notes", "tabNotes");
    addPage(buildBankPage(), "Bank/email/payslip", "tabBank");
    addPage(buildTaxCardPage(), "Tax card", "tabTaxCard");
    addPage(buildDisciplinaryPage(), "Disciplinary", "tabDisciplinary");
    addPage(buildPersonalPage(), "Personal", "tabPersonal");
    addPage(cessationTab_, "Cessation", "tabCessation");
    GuardedConnect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Going back to a refused box's page saves nothing.
        if (showingRefusedBox_) return;
        // The box the new page took the focus from has refused its text
        // and said why: the page goes back to it, and nothing is saved,
        // which would say it again.
        if (QLineEdit* refused = BoxRefusedJustNow(); refused && isAncestorOf(refused))
            return focusBox(refused);
        currentPage_ = index;
        // Changing the page saves the record; a refused save goes back to
        // the box its message names.
        saveChanged();
        if (PageControl1->currentIndex() == index && PageControl1->tabText(index) == "Holidays")
            grdHols->setFocus();
    });
    root->addWidget(PageControl1, 1);
    lblStatus = new QLabel;
    lblStatus->setObjectName("lblStatus");
    root->addWidget(lblStatus);
    PreviewControlKeys(this);
    FitToScreen(*this, mainPage);
}

TfrmEmployee::~TfrmEmployee() {
    SilenceControls(this);
    cboDirType_ = nullptr;
}

QWidget* TfrmEmployee::page(const QString& caption) const {
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabText(i) == caption) return PageControl1->widget(i);
    return nullptr;
}

// ---- pages ---------------------------------------------------------------------------

// The "Main" page: the person on the left above the automatic items, pay
// and tax, PRSI status, CSO analysis and the notifications on the right.
// The areas are built in this order, which is the tab order.
QWidget* TfrmEmployee::buildMainPage() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    grid->addLayout(buildPersonArea(), 0, 0, 2, 1);
    grid->addWidget(buildPayArea(), 0, 1);
    grid->addWidget(buildPrsiArea(), 1, 1);
    grid->addWidget(buildCsoArea(), 2, 1);
    grid->addWidget(buildNotifyArea(), 3, 1);
    grid->addWidget(buildAutoItemsArea(), 2, 0);
    grid->addWidget(cessationTab_->mainPageNotice(), 4, 0, 1, 2);
    return w;
}

QLayout* TfrmEmployee::buildPersonArea() {
    auto* person = new QFormLayout;
    auto* title = employee_->choice(fld::TITLE, Titles(), true);
    person->addRow("Title", title);
    person->addRow("First Name", employee_->text(fld::FNAME));
    person->addRow("Last Name", employee_->text(fld::LNAME));
    person->addRow("Employee No", employee_->shown(fld::EMPNO));
    auto* works = employee_->text(fld::WORKS_NO);
    works->setToolTip("Optional employee ID to cross reference with other systems");
    person->addRow("External ID", works);
    person->addRow("Address", employee_->text(fld::ADDR1));
    person->addRow("", employee_->text(fld::ADDR2));
    person->addRow("", employee_->text(fld::ADDR3));
    person->addRow("Post Code", employee_->text(fld::POSTCODE));
    person->addRow("Telephone", employee_->text(fld::PHONE));
    person->addRow("County", employee_->choice(fld::COUNTY, Counties()));
    person->addRow("Eircode", employee_->code(fld::EIRCode, 8));
    auto* country = new QHBoxLayout;
    country->addWidget(employee_->choice(fld::CTRYCode, Countries()), 1);
    auto* code = employee_->shown(fld::CTRYCode);
    code->setObjectName("CTRYCodeShown");
    code->setMaximumWidth(50);
    country->addWidget(code);
    person->addRow("Country", country);
    ChoiceList depts{{"", ""}};
    for (const std::string& d : controller_->departments()) depts.emplace_back(Q(d), Q(d));
    person->addRow("Department", employee_->choice(fld::DEPT, depts));
    person->addRow("Gender",
                   employee_->choice(fld::SEX, Codes({{"", ""}, {"Male", "M"}, {"Female", "F"}})));
    person->addRow("Date of Birth", employee_->date(fld::DOB));
    return person;
}

QWidget* TfrmEmployee::buildPayArea() {
    auto* pay = new QGroupBox("Pay and Tax");
    auto* payForm = new QFormLayout(pay);
    payForm->addRow("Basic rate", employee_->number(fld::BASICPAY));
    payForm->addRow(
        "Pay period",
        employee_->choice(fld::PAYPERIOD,
                          Codes({{"Weekly", "W"}, {"Fortnightly", "F"}, {"Monthly", "M"}})));
    payForm->addRow(
        "Pay By",
        employee_->choice(
            fld::PAYMETHOD,
            Codes({{"Bank Giro", "B"}, {"Cash", "C"}, {"PayPath", "D"}, {"Cheque", "H"}})));
    auto* hrs = employee_->number(fld::HRSFACT);
    hrs->setToolTip(
        "Hours Factor is the number of hours the Basic Rate is for. E.g. if an hourly rate then "
        "the Hours Factor is 1.");
    payForm->addRow("Hours Factor", hrs);
    auto* basis = employee_->shown(fld::TAXBASIS);
    basis->setToolTip("Set from the employee's RPN (Emergency while there is none)");
    payForm->addRow("Tax Basis", basis);
    payForm->addRow("PPS No (RSI)", employee_->text(fld::RSINO, true));
    payForm->addRow("Employment ID", employee_->text(fld::EMPL_ID));
    payForm->addRow("Old PPSN", employee_->text(fld::OLD_PPSN, true));
    payForm_ = payForm;
    payForm->addRow("RPN No", employee_->shown(fld::RPNNum));
    payForm->addRow("RPN Issued", employee_->shownDate(fld::RPN_ISSUE));
    auto* start = employee_->date(fld::STARTDATE);
    GuardedConnect(start, &QLineEdit::textEdited, this, [this] { startTyped_ = true; });
    payForm->addRow("Start Date", start);
    payForm->addRow("Finish Date", employee_->shownDate(fld::FINISHDATE));
    // The employment's status at the revenue service, as the "Cessation"
    // page shows it.
    edtRosStatus = ReadOnlyBox("edtMainRosStatus", {.skippedByTab = true});
    QPalette look = edtRosStatus->palette();  // drawn as the other display boxes
    look.setColor(QPalette::Base, look.color(QPalette::Window));
    edtRosStatus->setPalette(look);
    payForm->addRow("ROS Status", edtRosStatus);
    cboDirType_ = employee_->choice(
        fld::DIR_TYPE, Codes({{"", ""}, {"Proprietary", "P"}, {"Non-Proprietary", "N"}}));
    GuardedConnect(cboDirType_, &QComboBox::activated, this, [this] {
        controller_->directorTypeChosen();
        refreshNotifyBoxes();
    });
    payForm->addRow("Director Type", cboDirType_);
    payForm->addRow("", employee_->flag(fld::EXL_ORD, "Exclusion Order Case", "Y", "N"));
    return pay;
}

QWidget* TfrmEmployee::buildPrsiArea() {
    auto* prsi = new QGroupBox("  PRSI Status   ");
    auto* prsiForm = new QFormLayout(prsi);
    cboPrsiStatus_ = new QComboBox;
    cboPrsiStatus_->setObjectName(Q(fld::PRSI_Stat));
    for (std::string_view s : PrsiStatusChoices) cboPrsiStatus_->addItem(Q(s));
    GuardedConnect(cboPrsiStatus_, &QComboBox::activated, this, [this](int index) {
        controller_->setPrsiStatus(index);
        refreshLabels();
    });
    prsiForm->addRow(cboPrsiStatus_);
    ChoiceList reasons{{"", ""}};
    for (const CodeChoice& r : PrsiExemptionReasons) reasons.emplace_back(Q(r.text), Q(r.code));
    prsiReason_ = new QWidget;
    auto* reasonRow = new QHBoxLayout(prsiReason_);
    reasonRow->setContentsMargins(0, 0, 0, 0);
    reasonRow->addWidget(new QLabel("Reason"));
    reasonRow->addWidget(employee_->choice(fld::PRSIEX_RS, reasons), 1);
    prsiForm->addRow(prsiReason_);
    lblStatePension_ = new QLabel(Q(kStatePensionNotice).replace("\r\n", "\n"));
    lblStatePension_->setObjectName("lblStatePension");
    lblStatePension_->setStyleSheet("color: #b00000");
    prsiForm->addRow(lblStatePension_);
    return prsi;
}

QWidget* TfrmEmployee::buildCsoArea() {
    auto* cso = new QGroupBox("CSO Analysis");
    auto* csoForm = new QFormLayout(cso);
    csoForm->addRow("Employment Type", employee_->choice(fld::CSO_TYPE, Codes({{"", ""},
                                                                               {"Full Time", "F"},
                                                                               {"Part Time", "P"},
                                                                               {"Apprentice", "A"},
                                                                               {"Other", "O"},
                                                                               {"Exclude", "X"}})));
    csoForm->addRow(
        "EHECS Category",
        employee_->choice(fld::CSO_CATE, Codes({{"", ""},
                                                {"Manager/Professional", "M"},
                                                {"Clerical/Sales/Service", "C"},
                                                {"Production/Transport/Manual", "P"}})));
    return cso;
}

QWidget* TfrmEmployee::buildNotifyArea() {
    grpNotify = new QGroupBox("Notify Revenue on next submission");
    grpNotify->setObjectName("grpNotify");
    auto* notifyRow = new QHBoxLayout(grpNotify);
    const auto notifyBox = [&](QCheckBox*& box, const char* caption, const char* name) {
        box = new QCheckBox(caption);
        box->setObjectName(name);
        notifyRow->addWidget(box);
    };
    notifyBox(cbNotifyStart, "Start Date", "cbNotifyStart");
    notifyBox(cbNotifyDirector, "Director Type", "cbNotifyDirector");
    notifyBox(cbNotifyPenTrNum, "Pension Tracing Number", "cbNotifyPenTrNum");
    grpNotify->setEnabled(false);
    grpNotify->setVisible(ReadOptSetting(controller_->db().folder(), "ShowOptions", "ROS") == 1);
    return grpNotify;
}

QWidget* TfrmEmployee::buildAutoItemsArea() {
    auto* autoGroup = new QGroupBox(" Setup Auto Add Time Sheet ");
    autoGroup->setObjectName("grpAutoItems");
    auto* autoGrid = new QGridLayout(autoGroup);
    autoGrid->addWidget(new QLabel("Units"), 0, 0);
    autoGrid->addWidget(new QLabel("Pay rate"), 0, 1);
    autoGrid->addWidget(new QLabel("Hours"), 0, 2);
    ChoiceList rates{{"", ""}};
    for (const AutoPayRate& r : controller_->payRates()) rates.emplace_back(Q(r.desc), Q(r.desc));
    for (int row = 1; row <= 6; ++row) {
        // The first rate's fields carry no number.
        auto* units = employee_->number(row == 1 ? std::string(fld::UNITS) : fld::Units(row));
        auto* rate =
            employee_->choice(row == 1 ? std::string(fld::AUTORATE) : fld::AutoRate(row), rates);
        GuardedConnect(rate, &QComboBox::activated, this, [this, row] {
            controller_->autoItemLeft(row, true);
            employee_->push();
        });
        autoGrid->addWidget(units, row, 0);
        autoGrid->addWidget(rate, row, 1);
        autoGrid->addWidget(employee_->shownNumber(fld::Hrs(row)), row, 2);
    }
    autoGrid->addWidget(employee_->flag(fld::AUTOUPD, "Active?"), 7, 0);
    auto* n2g = employee_->flag(fld::AUTON2G, "Net to Gross?");
    GuardedConnect(n2g, &QCheckBox::clicked, this, [this](bool on) {
        controller_->setNetToGross(on);
        employee_->push();
    });
    autoGrid->addWidget(n2g, 7, 1);
    autoGrid->setColumnStretch(0, 1);
    autoGrid->setColumnStretch(1, 2);
    autoGrid->setColumnStretch(2, 1);
    return autoGroup;
}

QWidget* TfrmEmployee::buildHistoryPage() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    auto* classes = new QGroupBox("PRSI History");
    auto* classLayout = new QVBoxLayout(classes);
    grdClassHist = Grid({"Class", "Weeks"}, "grdClassHist");
    classLayout->addWidget(grdClassHist);
    auto* total = new QFormLayout;
    total->addRow("Total", employee_->shown(fld::INSWEEKS));
    classLayout->addLayout(total);
    grid->addWidget(classes, 0, 0, 2, 1);

    auto* pay = new QGroupBox(" Taxable Pay, Income Tax  && USC  ");
    auto* payGrid = new QGridLayout(pay);
    const char* rows[] = {"Gross Pay", "Tax Paid", "Gross for USC", "USC Paid"};
    const char* cols[] = {"Other Employment", "Current Employment", "Total Year-to-Date"};
    for (int c = 0; c < 3; ++c) payGrid->addWidget(new QLabel(cols[c]), 0, c + 1);
    for (int r = 0; r < 4; ++r) {
        payGrid->addWidget(new QLabel(rows[r]), r + 1, 0);
        for (int c = 0; c < 3; ++c)
            payGrid->addWidget(Total(totals_, "hist" + std::to_string(r) + std::to_string(c)),
                               r + 1, c + 1);
    }
    grid->addWidget(pay, 0, 1);
    auto* other = new QHBoxLayout;
    auto* illness = new QGroupBox(" Illness Benefit ");
    (new QFormLayout(illness))->addRow("Amount", employee_->number(fld::CUMDBNTX));
    auto* emergency = new QGroupBox(" Emergency Tax ");
    (new QFormLayout(emergency))->addRow("Weeks on Emergency tax", employee_->shown(fld::EMERGWK));
    other->addWidget(illness);
    other->addWidget(emergency);
    grid->addLayout(other, 1, 1);

    auto* mys = new QGroupBox("Mid-year Startup ");
    mys->setObjectName("grpMidYear");
    grpMidYear_ = mys;
    auto* mysLayout = new QGridLayout(mys);
    auto* warning = new QLabel(
        "Use only when starting to use Tallyvane Payroll mid-year,  only enter data relating to "
        "this employment and this year.");
    warning->setWordWrap(true);
    mysLayout->addWidget(warning, 0, 0, 1, 3);
    auto* classBox = new QGroupBox(" PRSI Classes ");
    auto* classGrid = new QGridLayout(classBox);
    for (int i = 1; i <= 5; ++i) {
        classGrid->addWidget(history_->text(fld::PrsiClass(i), true), i - 1, 0);
        classGrid->addWidget(history_->number(fld::InsWeeks(i)), i - 1, 1);
    }
    mysLayout->addWidget(classBox, 1, 0);
    auto* figures = new QGroupBox(" Gross Pay - PAYE - PRSI ");
    auto* figForm = new QFormLayout(figures);
    figForm->addRow("Gross Taxable Pay", history_->number(fld::THISEMPPAY));
    figForm->addRow("Tax Paid", history_->number(fld::THISEMPTAX));
    figForm->addRow("Gross Pay", history_->number(fld::MYS_GRSPAY));
    figForm->addRow("Gross Pay for PRSI", history_->number(fld::MYS_PGROSS));
    figForm->addRow("Employee PRSI", history_->number(fld::TOTALEE));
    figForm->addRow("Employer PRSI", history_->number(fld::TOTALER));
    mysLayout->addWidget(figures, 1, 1);
    auto* usc = new QGroupBox(" USC ");
    auto* uscForm = new QFormLayout(usc);
    uscForm->addRow("Gross Pay subject to USC", history_->number(fld::GROSS_LEVY));
    uscForm->addRow("USC Paid", history_->number(fld::MYS_USCPD));
    auto* lpt = new QGroupBox(" Local Property Tax ");
    auto* lptForm = new QFormLayout(lpt);
    lptForm->addRow("LPT Paid", history_->number(fld::MYS_LPT));
    lptForm->addRow("Start Date", history_->date(fld::MYS_STLPT));
    auto* right = new QVBoxLayout;
    right->addWidget(usc);
    right->addWidget(lpt);
    mysLayout->addLayout(right, 1, 2);
    grid->addWidget(mys, 2, 0, 1, 2);
    return w;
}

QWidget* TfrmEmployee::buildDeductionsPage() {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    auto* grid = new QGridLayout;
    const char* heads[] = {"",
                           "Amount",
                           "Description",
                           "Active",
                           "Exclude From TAX",
                           "Prsi Exempt",
                           "USC Exempt",
                           "Employer Contribution",
                           "Nominal",
                           "Employer Nominal"};
    for (int c = 0; c < 10; ++c) grid->addWidget(new QLabel(heads[c]), 0, c);
    // The nominal codes of the employee's and the employer's part, which
    // the pay run copies to the payment's deduction lines.
    const auto nominal = [this](std::string_view field) {
        QLineEdit* edit = deduction_->text(field);
        edit->setMaxLength(5);
        return edit;
    };
    int row = 1;
    for (const DeductionPageLine& l : kDeductionLines) {
        grid->addWidget(new QLabel(Q(l.caption)), row, 0);
        grid->addWidget(deduction_->number(l.amount), row, 1);
        if (l.remembered) {
            ChoiceList known;
            for (const std::string& d : controller_->rememberedDescriptions(l.remembered))
                known.emplace_back(Q(d), Q(d));
            grid->addWidget(deduction_->choice(l.desc, known, true), row, 2);
        } else {
            grid->addWidget(deduction_->text(l.desc), row, 2);
        }
        grid->addWidget(deduction_->flag(l.active, ""), row, 3);
        if (!l.noTax.empty()) grid->addWidget(deduction_->flag(l.noTax, ""), row, 4);
        if (!l.noPrsi.empty()) grid->addWidget(deduction_->flag(l.noPrsi, ""), row, 5);
        if (!l.noUsc.empty()) grid->addWidget(deduction_->flag(l.noUsc, ""), row, 6);
        if (!l.employer.empty()) grid->addWidget(deduction_->number(l.employer), row, 7);
        grid->addWidget(nominal(l.nominal), row, 8);
        if (!l.employerNominal.empty()) grid->addWidget(nominal(l.employerNominal), row, 9);
        ++row;
    }
    grid->addWidget(new QLabel(Q(kPrsaDeductionCaption)), row, 0);
    grid->addWidget(deduction_->shown(fld::PRSAEE), row, 1);
    grid->addWidget(new QLabel("(see PRSA Setup)"), row, 2);
    grid->addWidget(deduction_->shown(fld::PRSAER), row, 7);
    grid->addWidget(nominal(fld::NOMPRSA), row, 8);
    grid->addWidget(nominal(fld::NOMPRSAER), row, 9);
    layout->addLayout(grid);

    auto* lower = new QHBoxLayout;
    auto* lpt = new QGroupBox("Local Property Tax");
    auto* lptForm = new QFormLayout(lpt);
    lptForm->addRow("Total", employee_->shown(fld::LPT_AMT));
    lptForm->addRow("Paid", employee_->shown(fld::LPT_PAID));
    lptForm->addRow("Balance", Total(totals_, "lptBalance"));
    QLineEdit* lptNominal = nominal(fld::NOM_LPT);
    lptForm->addRow("Nominal", lptNominal);
    lower->addWidget(lpt);
    auto* tracing = new QGroupBox("Pension Tracing Number");
    auto* traceForm = new QFormLayout(tracing);
    auto* pentr = employee_->text(fld::PENTRNUM, true);
    GuardedConnect(pentr, &QLineEdit::textEdited, this, [this] { penTrTyped_ = true; });
    pentr->setMaxLength(8);
    pentr->setPlaceholderText("PB000000");
    traceForm->addRow("PB number", pentr);
    QStringList tracingNumbers;
    for (const std::string& t : controller_->rememberedDescriptions("T")) tracingNumbers << Q(t);
    pentr->setCompleter(new QCompleter(tracingNumbers, pentr));
    auto* traceNote = new QLabel(
        "Employer sponsored pension schemes are registered with the Pensions Authority and given "
        "a pension tracing number.");
    traceNote->setWordWrap(true);
    traceForm->addRow(traceNote);
    lower->addWidget(tracing);
    layout->addLayout(lower);
    // Tab goes as the eye does: the tracing number, at the top of its
    // group, before the property tax's nominal code at the foot of the
    // group beside it.
    QWidget::setTabOrder(pentr, lptNominal);
    for (const char* note :
         {"Please note : All  employee pension, PRSA and ASC contributions have a unique treatment "
          "for employer's PRSI. It is important to use the correct section for deductions.",
          "ASC - Additional Superannuation Contribution. This applies only to Public Sector "
          "Employees.",
          "Health Insurance,  Pension and LPT deductions will also be deducted from holiday "
          "pay.\nOther deductions are deducted only once per payroll.",
          "Total is the amount to be deducted in this year. Balance is the remaining LPT which "
          "will "
          "be deducted in equal amounts over the rest of the year."}) {
        auto* label = new QLabel(note);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addStretch();
    return w;
}

QWidget* TfrmEmployee::buildPrsaPage() {
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    ChoiceList providers{{"", ""}};
    for (const auto& [id, name] : controller_->providers()) providers.emplace_back(Q(id), Q(id));
    auto* provider = employee_->choice(fld::PROVID, providers);
    GuardedConnect(provider, &QComboBox::activated, this, [this, provider] {
        controller_->setProvider(provider->currentData().toString().toStdString());
        refreshSchemes();
        refreshLabels();
    });
    form->addRow("Provider ID", provider);
    lblProvName = new QLabel;
    lblProvName->setObjectName("lblProvName");
    form->addRow("Prov Name", lblProvName);
    cboScheme = new QComboBox;
    cboScheme->setObjectName(Q(fld::PRSASCHEME));
    GuardedConnect(cboScheme, &QComboBox::activated, this, [this] {
        controller_->employee().set(fld::PRSASCHEME, cboScheme->currentText().toStdString());
    });
    form->addRow("Scheme Reference", cboScheme);
    form->addRow("Start Date", employee_->date(fld::PRSAST));
    form->addRow("Leaving Date", employee_->date(fld::PRSA_LEAVE));
    form->addRow(
        "Certificate Type",
        employee_->choice(fld::PRSACERTTP, Codes({{"Select Certificate Type", "0"},
                                                  {"PRSA 1 (Net Pay) Certificate", "1"},
                                                  {"PRSA 2 AVC (Net Pay) Certificate", "2"},
                                                  {"PRSA 1 Certificate", "3"}})));
    auto* dob = employee_->date(fld::DOB);
    dob->setObjectName("PRSA_DOB");
    form->addRow("Date of Birth", dob);
    form->addRow("Total expected salary for the current year", employee_->number(fld::ANNSALARY));
    form->addRow("Tax Exempt RAC Contribution per pay period not deducted from payroll",
                 employee_->number(fld::RAC_OTH));
    form->addRow("Employee contribution", deduction_->number(fld::PRSAEE));
    form->addRow("Employer contribution", deduction_->number(fld::PRSAER));
    form->addRow("", deduction_->flag(fld::PRSA_ACTIV, "Active"));
    auto* check = new QPushButton("PRSA Check");
    check->setObjectName("btnPrsaCheck");
    GuardedConnect(check, &QPushButton::clicked, this, [this] { controller_->checkPrsa(); });
    form->addRow("", check);
    return w;
}

QWidget* TfrmEmployee::buildHolidaysPage() {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    grdHols = Grid({"Date", "Hours", "Days", "Comments", "Type", "Paid"}, "grdHols");
    grdHols->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteHol = new QAction("Delete", grdHols);
    GuardedConnect(deleteHol, &QAction::triggered, this, [this] { btnDeleteHolClick(); });
    grdHols->addAction(deleteHol);
    GuardedConnect(grdHols, &QTableWidget::cellDoubleClicked, this,
                   [this] { btnChangeHolClick(); });
    layout->addWidget(grdHols, 0, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, "Add", "btnAddHol", this, [this] { btnAddHolClick(); });
    AddButton(buttons, "Change", "btnChangeHol", this, [this] { btnChangeHolClick(); });
    AddButton(buttons, "Delete", "btnDeleteHol", this, [this] { btnDeleteHolClick(); });
    AddButton(buttons, "Multi Employee Update", "btnMultiHol", this,
              [this] { btnMultiHolClick(); });
    AddButton(buttons, "8% Rule Calculation", "btn8Percent", this, [this] { btn8PercentClick(); });
    buttons->addStretch();
    layout->addLayout(buttons, 1, 0, 1, 2);

    auto* entitlement = new QGroupBox("Entitlement");
    auto* eGrid = new QGridLayout(entitlement);
    eGrid->addWidget(new QLabel("Days"), 0, 1);
    eGrid->addWidget(new QLabel("Hours"), 0, 2);
    eGrid->addWidget(new QLabel("Annual Leave:"), 1, 0);
    eGrid->addWidget(employee_->number(fld::AL_Days), 1, 1);
    eGrid->addWidget(employee_->number(fld::AL_Hours), 1, 2);
    eGrid->addWidget(new QLabel("Brought forward"), 2, 0);
    eGrid->addWidget(employee_->number(fld::BF_Days), 2, 1);
    eGrid->addWidget(employee_->number(fld::BF_Hours), 2, 2);
    eGrid->addWidget(new QLabel("Leave Taken:"), 3, 0);
    eGrid->addWidget(Total(totals_, "takenDays"), 3, 1);
    eGrid->addWidget(Total(totals_, "takenHours"), 3, 2);
    eGrid->addWidget(new QLabel("Balance:"), 4, 0);
    eGrid->addWidget(Total(totals_, "balanceDays"), 4, 1);
    eGrid->addWidget(Total(totals_, "balanceHours"), 4, 2);
    layout->addWidget(entitlement, 2, 0);

    auto* sums = new QGroupBox("Totals");
    auto* sGrid = new QGridLayout(sums);
    const char* heads[] = {"Paid Days",    "Unpaid Days", "Paid Hours",
                           "Unpaid Hours", "Total Days",  "Total Hours"};
    for (int c = 0; c < 6; ++c) sGrid->addWidget(ColumnTitle(heads[c]), 0, c + 1);
    sGrid->addWidget(new QLabel("Annual Leave: "), 1, 0);
    sGrid->addWidget(new QLabel("Public Holidays:"), 2, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            sGrid->addWidget(Total(totals_, "hol" + std::to_string(r) + std::to_string(c)), r + 1,
                             c + 1);
    layout->addWidget(sums, 2, 1);
    return w;
}

QWidget* TfrmEmployee::buildLeavePage() {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    grdLeave = Grid({"Date", "Hours", "Days", "Reason", "Cert", "Type", "Paid"}, "grdLeave");
    grdLeave->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteLeave = new QAction("Delete", grdLeave);
    GuardedConnect(deleteLeave, &QAction::triggered, this, [this] { deleteLeaveFromMenu(); });
    grdLeave->addAction(deleteLeave);
    GuardedConnect(grdLeave, &QTableWidget::cellDoubleClicked, this,
                   [this] { btnChangeLeaveClick(); });
    layout->addWidget(grdLeave);
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, "&Add", "btnAddLeave", this, [this] { btnAddLeaveClick(); });
    AddButton(buttons, "&Change", "btnChangeLeave", this, [this] { btnChangeLeaveClick(); });
    AddButton(buttons, "&Delete", "btnDeleteLeave", this, [this] { btnDeleteLeaveClick(); });
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* sums = new QGroupBox("Totals");
    auto* grid = new QGridLayout(sums);
    const char* heads[] = {"Paid Days",    "Unpaid Days", "Paid Hours",
                           "Unpaid Hours", "Total Days",  "Total Hours"};
    for (int c = 0; c < 6; ++c) grid->addWidget(ColumnTitle(heads[c]), 0, c + 1);
    const char* kinds[] = {"Illness", "Maternity/Paternity", "Other"};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(kinds[r]), r + 1, 0);
        for (int c = 0; c < 6; ++c)
            grid->addWidget(Total(totals_, "leave" + std::to_string(r) + std::to_string(c)), r + 1,
                            c + 1);
    }
    layout->addWidget(sums);
    return w;
}

QWidget* TfrmEmployee::buildNotesPage() {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    memNotes_ = new QPlainTextEdit;
    memNotes_->setObjectName(Q(fld::NOTES));
    memNotes_->setReadOnly(true);
    memNotes_->setToolTip(kNotesReadOnly);
    layout->addWidget(memNotes_);
    auto* row = new QHBoxLayout;
    auto* edit = new QPushButton("Edit Notes");
    edit->setObjectName("btnEditNotes");
    edit->setAutoDefault(false);
    GuardedConnect(edit, &QPushButton::clicked, this, [this] { btnEditNotesClick(); });
    row->addWidget(edit);
    auto* note = new QLabel(kNotesReadOnly);
    note->setObjectName("lblNotesReadOnly");
    row->addWidget(note, 1);
    layout->addLayout(row);
    return w;
}

QWidget* TfrmEmployee::buildBankPage() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    auto* bank = new QGroupBox("Bank");
    auto* form = new QFormLayout(bank);
    form->addRow("Bank Name", employee_->text(fld::BANKNAME));
    form->addRow("Account Name", employee_->text(fld::ACCNAME));
    form->addRow("Sort Code", employee_->text(fld::SORTCODE));
    form->addRow("Account No", employee_->text(fld::ACCNO));
    form->addRow("Bank Address", employee_->text(fld::BANKADDR1));
    form->addRow("", employee_->text(fld::BANKADDR2));
    form->addRow("", employee_->text(fld::BANKADDR3));
    form->addRow("", employee_->text(fld::BANKADDR4));
    form->addRow("PayPath Reference", employee_->text(fld::PPATHREF));
    auto* bicRow = new QHBoxLayout;
    bicRow->addWidget(employee_->text(fld::BIC, true));
    auto* chooser = new QPushButton("...");
    chooser->setObjectName("btnSelectBic");
    chooser->setAutoDefault(false);
    GuardedConnect(chooser, &QPushButton::clicked, this, [this] { btnSelectBicClick(); });
    bicRow->addWidget(chooser);
    lblBankName = new QLabel;
    lblBankName->setObjectName("lblBankName");
    bicRow->addWidget(lblBankName, 1);
    form->addRow("BIC", bicRow);
    form->addRow("IBAN", employee_->text(fld::IBAN, true));
    grid->addWidget(bank, 0, 0);

    auto* mail = new QGroupBox("Email and payslip");
    auto* mailForm = new QFormLayout(mail);
    mailForm->addRow("Email address", employee_->text(fld::EMAIL_GEN));
    mailForm->addRow("Email for payslips", employee_->text(fld::EMAIL_PS));
    mailForm->addRow("", employee_->flag(fld::SND_PS_EM, "Email payslip?"));
    auto* pwRow = new QHBoxLayout;
    edtPayslipPassword = new QLineEdit;
    edtPayslipPassword->setObjectName(Q(fld::EPIN_PS));
    edtPayslipPassword->setEchoMode(QLineEdit::Password);
    // No more than EPIN_PS holds once scrambled: a longer password typed
    // would only be refused by the save.
    edtPayslipPassword->setMaxLength(kPayslipPasswordMaxLength);
    GuardedConnect(edtPayslipPassword, &QLineEdit::textEdited, this,
                   [this](const QString& t) { controller_->payslipPassword = t.toStdString(); });
    ConnectBoxLeft(edtPayslipPassword, this, [this] {
        const bool taken = controller_->leaveField(fld::EPIN_PS);
        edtPayslipPassword->setText(Q(controller_->payslipPassword));
        employee_->push();
        return taken;
    });
    pwRow->addWidget(edtPayslipPassword);
    btnShowPassword = new QPushButton("Show");
    btnShowPassword->setObjectName("btnShowPassword");
    btnShowPassword->setAutoDefault(false);
    GuardedConnect(btnShowPassword, &QPushButton::clicked, this, [this] {
        const bool masked = edtPayslipPassword->echoMode() == QLineEdit::Password;
        edtPayslipPassword->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        btnShowPassword->setText(masked ? "Hide" : "Show");
    });
    pwRow->addWidget(btnShowPassword);
    mailForm->addRow("Payslip password", pwRow);
    mailForm->addRow(new QLabel("A password must be entered and have a minimum of 4 characters"));
    mailForm->addRow("Payslip Note", employee_->text(fld::PS_Note));
    grid->addWidget(mail, 0, 1);
    grid->setRowStretch(1, 1);
    return w;
}

QWidget* TfrmEmployee::buildTaxCardPage() {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    grdTaxCard = Grid({"Week",        "Date",          "RPN",
                       "Type",        "Gross Pay",     "Non Gross",
                       "Non Taxable", "Gross to Date", "Credits to Date",
                       "Cut-off",     "Tax to Date",   "Tax",
                       "Net Pay",     "Paid",          "EE PRSI",
                       "ER PRSI",     "Total PRSI",    "Class",
                       "Ins Wks",     "Basis",         "USC to Date",
                       "USC",         "USC Wk53",      "LPT",
                       "After P45",   "Finish Date",   "LS Tax",
                       "LS Non Tax",  "Line Item",     "Confirmed",
                       "Seq"},
                      "grdTaxCard");
    layout->addWidget(grdTaxCard);
    auto* footer = new QHBoxLayout;
    const char* names[] = {"Gross Pay",   "Tax",  "Net Pay", "Non Gross",
                           "Non Taxable", "Paid", "EE PRSI", "ER PRSI"};
    for (std::size_t i = 0; i < kTaxCardTotalFields.size(); ++i) {
        footer->addWidget(new QLabel(names[i]));
        footer->addWidget(Total(totals_, "tc" + std::string(kTaxCardTotalFields[i])));
    }
    footer->addWidget(new QLabel("Total PRSI"));
    footer->addWidget(Total(totals_, "tcTOT_RSI"));
    footer->addWidget(new QLabel("Ins Wks"));
    footer->addWidget(Total(totals_, "tcINSWEEKS"));
    layout->addLayout(footer);
    btnPrintPayslips = new QPushButton("Print Payslips");
    btnPrintPayslips->setObjectName("btnPrintPayslips");
    // Enabled once the program hands in the payslip command.
    btnPrintPayslips->setEnabled(false);
    GuardedConnect(btnPrintPayslips, &QPushButton::clicked, this, [this] {
        if (!printPayslips_ || !controller_->employee().loaded()) return;
        printPayslips_(controller_->empNo(),
                       TrimBlanks(controller_->employee().get(fld::FNAME)) + " " +
                           TrimBlanks(controller_->employee().get(fld::LNAME)));
    });
    layout->addWidget(btnPrintPayslips, 0, Qt::AlignLeft);
    return w;
}

QWidget* TfrmEmployee::buildDisciplinaryPage() {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    grdDiscip = Grid({"Date", "Type", "Issued", "Approved", "Details"}, "grdDiscip");
    GuardedConnect(grdDiscip, &QTableWidget::cellDoubleClicked, this,
                   [this] { btnChangeDiscipClick(); });
    layout->addWidget(grdDiscip);
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, "Add", "btnAddDiscip", this, [this] { btnAddDiscipClick(); });
    AddButton(buttons, "Change", "btnChangeDiscip", this, [this] { btnChangeDiscipClick(); });
    AddButton(buttons, "Delete", "btnDeleteDiscip", this, [this] { btnDeleteDiscipClick(); });
    buttons->addStretch();
    layout->addLayout(buttons);
    return w;
}

QWidget* TfrmEmployee::buildPersonalPage() {
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    // Amounts, dates and a phone number read best at their own width, not
    // stretched across the whole page.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("Start Salary", employee_->number(fld::STARTSAL));
    form->addRow("Current Salary", employee_->number(fld::CURSAL));
    form->addRow("Date of Last Adjustment", employee_->date(fld::LSTINCDATE));
    form->addRow("Last Pay Adjustment", employee_->number(fld::LSTINCAMT));
    form->addRow("Next Review date", employee_->date(fld::NEXTREVIEW));
    form->addRow("Mobile Number", employee_->text(fld::MOBILE));
    form->addRow("Next of kin", employee_->text(fld::NEXTOFKIN));
    form->addRow("Other Agreements", employee_->text(fld::OTHER));
    return w;
}

// ---- showing ----------------------------------------------------------------------------

void TfrmEmployee::FormShow(int empNo) {
    controller_->load(empNo);
    if (ReadOptSetting(controller_->db().folder(), "EmpOrder", "ROS") == 1) {
        controller_->setOrder(EmployeeOrder::LastName);
        cboOrder->setCurrentIndex(1);
    }
    ShowEmployeeRecord();
    PageControl1->setCurrentIndex(0);
}

void TfrmEmployee::goToTypedNumber() {
    const int number = edtGoTo->value();
    if (number == controller_->empNo()) return;
    if (!controller_->hasEmployee(number)) {
        CurrentPrompter().warning("Employee Number " + std::to_string(number) + " not found",
                                  "Find Employee Number");
    } else {
        // A refused save has said what is wrong with the record: the form
        // stays where it is without a second message.
        beforeMove();
        controller_->goToEmployee(number);
    }
    ShowEmployeeRecord();
    focusRefusedBox();
}

void TfrmEmployee::setFormFontSize(int points) {
    if (points <= 0) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    QFont smaller = f;
    smaller.setPointSize(std::max(1, points - 1));
    grdTaxCard->setFont(smaller);
}

void TfrmEmployee::ShowEmployeeRecord() {
    const bool has = !controller_->empty();
    rpnStatePension_ = false;
    if (has) {
        const EmployeeRpnState rpn = ReadEmployeeRpnState(controller_->db(), controller_->empNo());
        rpnStatePension_ = !rpn.rpns.empty() && rpn.rpns.back().statePension == "Y";
    }
    for (RecordBinding* b : {employee_, deduction_, history_}) {
        b->push();
        b->setEnabled(has);
    }
    refreshSchemes();
    refreshLabels();
    refreshHolidays();
    refreshLeave();
    refreshHistory();
    refreshTaxCard();
    refreshDisciplinary();
    cessationTab_->refresh();
    edtRosStatus->setText(has ? Q(cessation_->rosStatus()) : QString());
    rpnTab_->showEmployee(has ? controller_->empNo() : 0);
    edtPayslipPassword->setText(Q(controller_->payslipPassword));
    edtPayslipPassword->setEchoMode(QLineEdit::Password);
    btnShowPassword->setText("Show");
    btnDelete->setEnabled(controller_->mayDelete());
    const RecordBuffer& e = controller_->employee();
    if (has) {
        // Details already sent to the revenue service stay as sent.
        const bool submitted = e.flag(fld::SubDets);
        for (std::string_view f : {fld::WORKS_NO, fld::FNAME, fld::LNAME})
            findChild<QWidget*>(Q(f))->setEnabled(!submitted || IsBlankText(e.get(f)));
        findChild<QWidget*>(Q(fld::EMPL_ID))
            ->setEnabled(!e.flag(fld::EMPID_LK) || IsBlankText(e.get(fld::RSINO)));
    }
    payForm_->setRowVisible(findChild<QWidget*>(Q(fld::OLD_PPSN)),
                            has && !IsBlankText(e.get(fld::OLD_PPSN)));
    startTyped_ = penTrTyped_ = false;
    refreshNotifyBoxes();
    edtGoTo->setValue(controller_->empNo());
}

void TfrmEmployee::refreshLabels() {
    const RecordBuffer& e = controller_->employee();
    const bool has = e.loaded();
    lblBankName->setText(Q(controller_->bankName()));
    lblProvName->setText(Q(controller_->providerName()));
    const int status = has ? e.integer(fld::PRSI_Stat) : 0;
    cboPrsiStatus_->setCurrentIndex(status >= 0 && status <= 6 ? status : 0);
    prsiReason_->setVisible(PrsiStatusNeedsReason(status));
    lblStatePension_->setVisible(has && NeedsStatePensionNotice(rpnStatePension_, status));
    memNotes_->setPlainText(has ? Q(e.get(fld::NOTES)) : QString());
    const bool midYear = controller_->midYearStartup();
    grpMidYear_->setVisible(midYear);
    grpMidYear_->setEnabled(controller_->midYearFiguresEditable());
    SetTotal(totals_, "lptBalance", has ? e.money(fld::LPT_AMT) - e.money(fld::LPT_PAID) : Money());
    lblStatus->setText(has ? Q(controller_->fullName()) +
                                 "    No: " + QString::number(controller_->empNo()) + "    " +
                                 Q(ClockToday().toDmy())
                           : QString());
    setWindowTitle("Employee Details");
}

void TfrmEmployee::refreshSchemes() {
    cboScheme->clear();
    if (!controller_->employee().loaded()) return;
    const std::string provider = TrimBlanks(controller_->employee().get(fld::PROVID));
    cboScheme->addItem("");
    for (const std::string& s : controller_->schemesOf(provider)) cboScheme->addItem(Q(s));
    cboScheme->setCurrentText(Q(TrimBlanks(controller_->employee().get(fld::PRSASCHEME))));
}

void TfrmEmployee::refreshHolidays() {
    holidays_ = controller_->holidays();
    grdHols->setRowCount(static_cast<int>(holidays_.size()));
    for (int i = 0; i < static_cast<int>(holidays_.size()); ++i) {
        const HolidayRecord& h = holidays_[static_cast<std::size_t>(i)];
        const bool grey = !HolidayCountsThisYear(h.date);
        SetCell(grdHols, i, 0, Q(h.date.toDmy()), grey);
        SetCell(grdHols, i, 1, MoneyText(h.hours), grey);
        SetCell(grdHols, i, 2, MoneyText(h.days), grey);
        SetCell(grdHols, i, 3, Q(h.comments), grey);
        SetCell(grdHols, i, 4, Q(HolidayTypeText(h.holType)), grey);
        SetCell(grdHols, i, 5, h.paid == "Y" ? "Paid" : "UnPaid", grey);
    }
    const HolidayTotals t = controller_->holidayTotals();
    const PaidUnpaid* kinds[] = {&t.annualLeave, &t.publicHolidays};
    for (int r = 0; r < 2; ++r) {
        const PaidUnpaid& k = *kinds[r];
        const Money values[] = {k.paid.days,    k.unpaid.days,  k.paid.hours,
                                k.unpaid.hours, k.total().days, k.total().hours};
        for (int c = 0; c < 6; ++c)
            SetTotal(totals_, "hol" + std::to_string(r) + std::to_string(c), values[c]);
    }
    SetTotal(totals_, "takenDays", t.taken.days);
    SetTotal(totals_, "takenHours", t.taken.hours);
    SetTotal(totals_, "balanceDays", t.balance.days);
    SetTotal(totals_, "balanceHours", t.balance.hours);
}

void TfrmEmployee::refreshLeave() {
    leave_ = controller_->leave();
    grdLeave->setRowCount(static_cast<int>(leave_.size()));
    for (int i = 0; i < static_cast<int>(leave_.size()); ++i) {
        const LeaveRecord& l = leave_[static_cast<std::size_t>(i)];
        SetCell(grdLeave, i, 0, Q(l.date.toDmy()));
        SetCell(grdLeave, i, 1, MoneyText(l.hours));
        SetCell(grdLeave, i, 2, MoneyText(l.days));
        SetCell(grdLeave, i, 3, Q(l.reason));
        auto* cert = new QTableWidgetItem;
        cert->setCheckState(l.cert ? Qt::Checked : Qt::Unchecked);
        grdLeave->setItem(i, 4, cert);
        SetCell(grdLeave, i, 5, Q(LeaveTypeText(l.lvType)));
        auto* paid = new QTableWidgetItem;
        paid->setCheckState(l.paid == "Y" ? Qt::Checked : Qt::Unchecked);
        grdLeave->setItem(i, 6, paid);
    }
    const LeaveTotals t = controller_->leaveTotals();
    const PaidUnpaid* kinds[] = {&t.illness, &t.maternity, &t.other};
    for (int r = 0; r < 3; ++r) {
        const PaidUnpaid& k = *kinds[r];
        const Money values[] = {k.paid.days,    k.unpaid.days,  k.paid.hours,
                                k.unpaid.hours, k.total().days, k.total().hours};
        for (int c = 0; c < 6; ++c)
            SetTotal(totals_, "leave" + std::to_string(r) + std::to_string(c), values[c]);
    }
}

void TfrmEmployee::refreshHistory() {
    const std::vector<ClassHistoryRow> rows = controller_->classHistory();
    grdClassHist->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        SetCell(grdClassHist, i, 0, Q(rows[static_cast<std::size_t>(i)].prsiClass));
        SetCell(grdClassHist, i, 1, QString::number(rows[static_cast<std::size_t>(i)].weeks));
    }
    const PayHistory h = controller_->payHistory();
    for (int r = 0; r < 4; ++r) {
        const auto i = static_cast<std::size_t>(r);
        SetTotal(totals_, "hist" + std::to_string(r) + "0", h.other[i]);
        SetTotal(totals_, "hist" + std::to_string(r) + "1", h.current[i]);
        SetTotal(totals_, "hist" + std::to_string(r) + "2", h.total[i]);
    }
}

void TfrmEmployee::refreshTaxCard() {
    grdTaxCard->setRowCount(0);
    if (!controller_->employee().loaded()) return;
    bool week53 = false;
    for (const TaxCardLine& line : ReadTaxCardLines(controller_->db(), controller_->empNo())) {
        const int row = grdTaxCard->rowCount();
        grdTaxCard->insertRow(row);
        for (std::size_t col = 0; col < line.texts.size(); ++col)
            SetCell(
                grdTaxCard, row, static_cast<int>(col),
                col == kTaxCardTotalPrsiColumn ? MoneyText(line.totalPrsi) : Q(line.texts[col]));
        week53 = week53 || line.weekNo == 53;
    }
    grdTaxCard->setColumnHidden(22, !week53);
    const TaxCardTotals t = controller_->taxCardTotals();
    for (std::size_t i = 0; i < kTaxCardTotalFields.size(); ++i)
        SetTotal(totals_, "tc" + std::string(kTaxCardTotalFields[i]), t.sums[i]);
    SetTotal(totals_, "tcTOT_RSI", t.totalPrsi);
    if (auto it = totals_.find("tcINSWEEKS"); it != totals_.end())
        it->second->setText(QString::number(t.insurableWeeks));
}

void TfrmEmployee::refreshDisciplinary() {
    discip_ = controller_->employee().loaded()
                  ? LoadDisciplinary(controller_->db(), controller_->empNo())
                  : std::vector<DisciplinaryRecord>{};
    grdDiscip->setRowCount(static_cast<int>(discip_.size()));
    for (int row = 0; row < static_cast<int>(discip_.size()); ++row) {
        const DisciplinaryRecord& d = discip_[static_cast<std::size_t>(row)];
        SetCell(grdDiscip, row, 0, Q(d.date.toDmy()));
        SetCell(grdDiscip, row, 1, Q(d.type));
        SetCell(grdDiscip, row, 2, Q(d.issuedBy));
        SetCell(grdDiscip, row, 3, Q(d.approvedBy));
        SetCell(grdDiscip, row, 4, Q(d.details));
    }
}

void TfrmEmployee::btnAddDiscipClick() {
    if (controller_->empty()) return;
    DisciplinaryRecord record;
    record.empNo = controller_->empNo();
    record.date = ClockToday();
    EditDisciplinaryRecord(controller_->db(), record, controller_->fullName(), this);
    refreshDisciplinary();
}

void TfrmEmployee::btnChangeDiscipClick() {
    const int row = selectedRow(grdDiscip);
    if (row < 0) return;
    DisciplinaryRecord record = discip_[static_cast<std::size_t>(row)];
    EditDisciplinaryRecord(controller_->db(), record, controller_->fullName(), this);
    refreshDisciplinary();
}

void TfrmEmployee::btnDeleteDiscipClick() {
    const int row = selectedRow(grdDiscip);
    if (row < 0) return;
    const DisciplinaryRecord& record = discip_[static_cast<std::size_t>(row)];
    if (!CurrentPrompter().confirm("Delete Disciplinary Record: " + record.date.toDmy() + " ?", "",
                                   false))
        return;
    DeleteDisciplinary(controller_->db(), record, controller_->fullName());
    refreshDisciplinary();
}

bool TfrmEmployee::leaveField(std::string_view field) {
    const bool ok = controller_->leaveField(field);
    // A value typed in may be one to notify; the flag is cleared first, as
    // the question moves the focus and leaves the box once more.
    if (ok && field == fld::STARTDATE && startTyped_) {
        startTyped_ = false;
        controller_->startDateTyped();
    } else if (ok && field == fld::PENTRNUM && penTrTyped_) {
        penTrTyped_ = false;
        controller_->pensionTracingNumberTyped();
    }
    refreshNotifyBoxes();
    refreshLabels();
    return ok;
}

void TfrmEmployee::refreshNotifyBoxes() {
    const EmployeeNotifications& n = controller_->notifications();
    cbNotifyStart->setChecked(n.start());
    cbNotifyDirector->setChecked(n.director());
    cbNotifyPenTrNum->setChecked(n.pensionTracingNumber());
}

void TfrmEmployee::beforeMove() {
    if (focusWidget() == findChild<QWidget*>(Q(fld::STARTDATE))) {
        startTyped_ = false;
        controller_->checkStartDateChange();
        refreshNotifyBoxes();
    }
}

void TfrmEmployee::fieldChanged(std::string_view field) {
    // The hours follow the pay period, the hours factor and the units as
    // they are typed or chosen.
    if (controller_->employeeFieldChanged(field)) employee_->pushShown();
    if (field == fld::BIC || field == fld::PROVID || field == fld::LPT_AMT) refreshLabels();
    if (field == fld::AL_Days || field == fld::AL_Hours || field == fld::BF_Days ||
        field == fld::BF_Hours)
        refreshHolidays();
}

// ---- the tool bar -------------------------------------------------------------------------

void TfrmEmployee::afterMove(bool moved) {
    ShowEmployeeRecord();
    if (!moved) focusRefusedBox();
}

bool TfrmEmployee::recordLeft() {
    if (controller_->canLeaveRecord()) return true;
    focusRefusedBox();
    return false;
}

void TfrmEmployee::focusRefusedBox() {
    // Only right after a refused save: the record is still changed and
    // the refusal names its box.
    const std::optional<EmployeeProblem>& problem = controller_->lastProblem();
    if (!problem || !controller_->changed()) return;
    QWidget* box = nullptr;
    for (RecordBinding* b : {employee_, deduction_, history_})
        if (!box) box = b->box(problem->field);
    if (!box) box = findChild<QWidget*>(Q(problem->field));
    if (box) focusBox(box);
}

void TfrmEmployee::focusBox(QWidget* box) {
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (!PageControl1->widget(i)->isAncestorOf(box)) continue;
        showingRefusedBox_ = true;
        PageControl1->setCurrentIndex(i);
        showingRefusedBox_ = false;
        currentPage_ = i;
    }
    // A box low on the main page is scrolled into view.
    for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(box);
    box->setFocus();
}

void TfrmEmployee::btnNewClick() {
    beforeMove();
    if (!recordLeft()) return;
    const int before = controller_->nextEmpNo();
    const int after = AddNewEmployee(controller_->db(), before, controller_->companyPrefix(), this,
                                     defaultPayInterval_);
    if (after != before) {
        controller_->employeesCreated();
        PageControl1->setCurrentIndex(0);
    }
    ShowEmployeeRecord();
}

void TfrmEmployee::btnDeleteClick() {
    if (controller_->deleteCurrent()) ShowEmployeeRecord();
}

// A save may write a typed text otherwise than it was typed (letters the
// tables lack): the boxes then show what was stored.
void TfrmEmployee::saveChanged() {
    if (!controller_->changed()) return;
    if (controller_->save())
        for (RecordBinding* b : {employee_, deduction_, history_}) b->push();
    else
        focusRefusedBox();
}

bool TfrmEmployee::btnSaveClick() {
    const bool saved = controller_->save();
    ShowEmployeeRecord();
    if (!saved) focusRefusedBox();
    return saved;
}

void TfrmEmployee::btnFindClick() {
    beforeMove();
    if (!recordLeft()) return;
    if (auto number = SearchForEmployee(controller_->db(), this))
        controller_->goToEmployee(*number);
    ShowEmployeeRecord();
}

void TfrmEmployee::btnFirstClick() {
    beforeMove();
    afterMove(controller_->first());
}

void TfrmEmployee::btnPriorClick() {
    beforeMove();
    afterMove(controller_->prior());
}

void TfrmEmployee::btnNextClick() {
    // A refused save has said what is wrong with the record and named its
    // box: one refusal, one message.
    beforeMove();
    afterMove(controller_->next());
}

void TfrmEmployee::btnLastClick() {
    beforeMove();
    afterMove(controller_->last());
}

void TfrmEmployee::btnSaveCloseClick() {
    if (!controller_->empty() && !controller_->save()) return focusRefusedBox();
    accept();
}

void TfrmEmployee::btnUndoClick() {
    controller_->undo();
    ShowEmployeeRecord();
}

// QDialog's close event and its Esc key both come here.
void TfrmEmployee::reject() {
    beforeMove();
    if (!recordLeft()) return;
    QDialog::reject();
}

bool TfrmEmployee::eventFilter(QObject* watched, QEvent* event) {
    // Typing in the read-only notes says where they are changed.
    if (watched == memNotes_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
                            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (typing) {
            QToolTip::showText(memNotes_->mapToGlobal(memNotes_->cursorRect().bottomLeft()),
                               kNotesReadOnly, memNotes_);
            return true;
        }
    }
    // Leaving the choice for another control; its own list and a question
    // shown over the form do not leave it.
    if (watched == cboDirType_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        controller_->directorTypeLeft();
        refreshNotifyBoxes();
    }
    if (const int step = PreviewedFocusStep(this, watched, event)) {
        focusNextPrevChild(step > 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEmployee::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        PageControl1->setCurrentIndex(
            std::min(PageControl1->currentIndex() + 1, PageControl1->count() - 1));
        return;
    }
    if (event->key() == Qt::Key_Minus && (event->modifiers() & Qt::KeypadModifier)) {
        PageControl1->setCurrentIndex(std::max(PageControl1->currentIndex() - 1, 0));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- holidays and leave ------------------------------------------------------------------

int TfrmEmployee::selectedRow(QTableWidget* grid) const {
    const QList<QTableWidgetItem*> items = grid->selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
}

void TfrmEmployee::btnAddHolClick() {
    if (controller_->empty()) return;
    HolidayRecord record =
        NewHoliday(controller_->empNo(), ProcessedTaxYearDate(controller_->db()));
    EditHolidayRecord(controller_->db(), record, controller_->fullName(), this);
    refreshHolidays();
}

void TfrmEmployee::btnChangeHolClick() {
    const int row = selectedRow(grdHols);
    if (row < 0) return;
    HolidayRecord record = holidays_[static_cast<std::size_t>(row)];
    EditHolidayRecord(controller_->db(), record, controller_->fullName(), this);
    refreshHolidays();
    grdHols->selectRow(row);
}

void TfrmEmployee::btnDeleteHolClick() {
    const int row = selectedRow(grdHols);
    if (row < 0) return;
    const HolidayRecord& record = holidays_[static_cast<std::size_t>(row)];
    if (!CurrentPrompter().confirm(DeleteHolidayQuestion(record), "", false)) return;
    DeleteHoliday(controller_->db(), record, controller_->fullName());
    refreshHolidays();
    if (grdHols->rowCount() > 0) grdHols->selectRow(std::min(row, grdHols->rowCount() - 1));
}

void TfrmEmployee::btnMultiHolClick() {
    if (!recordLeft()) return;
    ShowMultipleHolidayUpdate(controller_->db(), this);
    refreshHolidays();
}

void TfrmEmployee::btn8PercentClick() {
    if (controller_->empNo() <= 0) return;
    Money days, hours;
    if (Calc8PercentHolidays(controller_->db(), controller_->empNo(),
                             controller_->hoursWorkedThisYear(), controller_->fullName(), days,
                             hours, this)) {
        controller_->applyEightPercent(days, hours);
        employee_->push();
        refreshHolidays();
    }
}

void TfrmEmployee::btnAddLeaveClick() {
    if (controller_->empty()) return;
    LeaveRecord record = NewLeave(controller_->empNo(), ProcessedTaxYearDate(controller_->db()));
    EditLeaveRecord(controller_->db(), record, controller_->fullName(), this);
    refreshLeave();
}

void TfrmEmployee::btnChangeLeaveClick() {
    const int row = selectedRow(grdLeave);
    if (row < 0) return;
    LeaveRecord record = leave_[static_cast<std::size_t>(row)];
    EditLeaveRecord(controller_->db(), record, controller_->fullName(), this);
    refreshLeave();
    grdLeave->selectRow(row);
}

void TfrmEmployee::btnDeleteLeaveClick() {
    const int row = selectedRow(grdLeave);
    if (row < 0) return;
    const LeaveRecord& record = leave_[static_cast<std::size_t>(row)];
    if (!CurrentPrompter().confirm(DeleteLeaveQuestion(record), "", false)) return;
    DeleteLeave(controller_->db(), record, controller_->fullName());
    refreshLeave();
}

void TfrmEmployee::deleteLeaveFromMenu() {
    const int row = selectedRow(grdLeave);
    if (row < 0) return;
    const LeaveRecord& record = leave_[static_cast<std::size_t>(row)];
    if (!CurrentPrompter().confirm(DeleteSickLeaveQuestion(record), "", true)) return;
    DeleteLeave(controller_->db(), record, controller_->fullName());
    refreshLeave();
}

void TfrmEmployee::btnSelectBicClick() {
    std::string bic = TrimBlanks(controller_->employee().get(fld::BIC));
    std::string name;
    if (!SelectBicAndBank(bic, name, this)) return;
    controller_->employee().set(fld::BIC, bic);
    employee_->push();
    if (leaveField(fld::BIC)) employee_->push();  // a blank bank name takes the bank's
}

void TfrmEmployee::btnEditNotesClick() {
    if (controller_->empty()) return;
    QDialog dialog(this);
    dialog.setObjectName("frmNotes");
    dialog.setWindowTitle("Notes");
    auto* layout = new QVBoxLayout(&dialog);
    auto* memo = new QPlainTextEdit(Q(controller_->employee().get(fld::NOTES)));
    memo->setObjectName("memNotes");
    LetTabLeave(memo);
    layout->addWidget(memo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* stamp = buttons->addButton("Date/Time Stamp", QDialogButtonBox::ActionRole);
    GuardedConnect(stamp, &QPushButton::clicked, memo, [memo] {
        const DateTime now = ClockNow();
        const int hour12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
        memo->appendPlainText(QString("\n\n** %1  %2:%3 %4")
                                  .arg(Q(now.date.format("d mmm yyyy")))
                                  .arg(hour12)
                                  .arg(now.minute(), 2, 10, QChar('0'))
                                  .arg(now.hour() < 12 ? "am" : "pm"));
    });
    GuardedConnect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    GuardedConnect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    controller_->employee().set(fld::NOTES, memo->toPlainText().toStdString());
    refreshLabels();
}

void TfrmEmployee::setRpnLookup(EmployeeRpnLookup lookup) {
    cessation_->setLookup(lookup);
    rpnTab_->setLookup(std::move(lookup));
}

QMenu* TfrmEmployee::buildReportsMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuReports");
    const auto entry = [this, menu](const char* text, const char* name, auto handler) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        GuardedConnect(a, &QAction::triggered, this, handler);
    };
    xbase::Database& db = controller_->db();
    // Every report saves a record being edited first, so that it shows what
    // was typed; a refused save has said why and no report is shown.
    const auto saved = [this] {
        beforeMove();
        if (!recordLeft()) return false;
        ShowEmployeeRecord();
        return true;
    };
    entry("Current Employee List", "mnuCurrentList", [this, &db, saved] {
        if (saved()) ShowEmployeeListing(db, 'C', this);
    });
    entry("Detailed Current Employee Report", "mnuDetailedReport", [this, &db, saved] {
        if (saved()) ShowDetailedEmployeeReport(db, this);
    });
    entry("Ceased Employee Report", "mnuCeasedList", [this, &db, saved] {
        if (saved()) ShowEmployeeListing(db, 'L', this);
    });
    entry("PPS Nos. Missing or Duplicate", "mnuMissingPps", [this, &db, saved] {
        if (saved()) ShowMissingDuplicatePPS(db, companyName_, this);
    });
    entry("Create ROS &List of Employees File", "mnuListOfEmployees", [this, &db] {
        beforeMove();
        if (!recordLeft()) return;
        ShowListOfEmployees(db, this);
        ShowEmployeeRecord();
    });
    return menu;
}

void TfrmEmployee::setPrintPayslips(EmployeePayslipsCommand command) {
    printPayslips_ = std::move(command);
    btnPrintPayslips->setEnabled(static_cast<bool>(printPayslips_));
}

void ShowEmployee(CompanySession& session, int empNo, QWidget* parent, EmployeeRpnLookup lookup,
                  EmployeePayslipsCommand printPayslips) {
    TfrmEmployee form(session.PayrollData(), session.Switches().MidYearStartup(), parent);
    form.setDefaultPayInterval(session.Switches().DefaultPayInterval());
    form.setRpnLookup(std::move(lookup));
    form.setPrintPayslips(std::move(printPayslips));
    form.setCompanyName(session.CompanyName());
    form.setFormFontSize(session.Switches().FormFontSize());
    form.FormShow(empNo);
    MoveOnScreen(form, QPoint(form.x(), 100));
    if (form.controller().empty()) form.btnNewClick();
    form.exec();
}

}  // namespace tv

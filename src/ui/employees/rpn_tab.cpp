/*
 * Shows one employee's RPN figures and ROS status in read-only boxes, above a list of the RPNs
 * received with the details of the selected one, and offers the RPN actions. showEmployee() sets
 * the employee and refresh() reads the state and the figures from the database into the boxes and
 * the model. Selecting a row fills the details label through showSelected(). Each action that
 * writes emits aboutToChange() before it touches the database. After a successful write it emits
 * employeeChanged() and calls refresh(), so the page shows the stored result.
 */
#include "ui/employees/rpn_tab.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "employees/employee_rpn_figures.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

// The employment an RPN is looked up for, as the look-up's messages name
// it; "" when the employee cannot be found.
std::string LookupText(xbase::Database& db, int empNo) {
    // With no employment found the text is empty, so the messages built from it carry only their
    // headline.
    const std::optional<EmploymentIds> ids = ReadEmploymentIds(db, empNo);
    if (!ids) return {};
    return "PPSN: " + ids->ppsn + "\r\nEmployment ID: " + ids->employmentId;
}

// The current figures (employee true) and the list word week-one basis differently; any other code
// is shown as it stands, so "X" reads "X".
std::string BasisText(const std::string& code, bool employee) {
    if (code == "C") return "Cumulative";
    if (code == "W") return employee ? "Week1/Mth1" : "Week One";
    if (code == "E") return "Emergency";
    return code;
}

// Every box on this page only displays; nothing typed here reaches the database.
QLineEdit* Box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

}  // namespace

// An empty look-up hides the button, so it cannot be pressed without a look-up to call.
void RpnTab::setLookup(EmployeeRpnLookup lookup) {
    lookup_ = std::move(lookup);
    btnLookupRPN->setVisible(static_cast<bool>(lookup_));
}

// With showOptions false, "Clear RPNs" and "Update from selected RPN" are hidden; the other
// actions stay.
RpnTab::RpnTab(xbase::Database& db, EmployeeRpnLookup lookup, bool showOptions, QWidget* parent)
    : QWidget(parent), db_(db), lookup_(std::move(lookup)) {
    setObjectName("RpnTab");
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* current = new QGroupBox("Current RPN", this);
    auto* cf = new QFormLayout(current);
    cf->addRow("Number", edtRPNNum = Box(current, "edtRPNNum"));
    cf->addRow("Issued", edtRPNIssue = Box(current, "edtRPNIssue"));
    cf->addRow("Calculation Basis", edtTaxBasis = Box(current, "edtTaxBasis"));
    cf->addRow("Tax Credits", edtTaxCredits = Box(current, "edtTaxCredits"));
    cf->addRow("Standard Rate Cutoff", edtCutOff = Box(current, "edtCutOff"));
    cf->addRow("Income Tax Rates", edtStdRate = Box(current, "edtStdRate"));
    edtHiRate = Box(current, "edtHiRate");
    cf->addRow("", edtHiRate);
    cf->addRow("USC Rates", edtUscRates = Box(current, "edtUscRates"));
    cf->addRow("USC Cutoffs", edtUscCutOffs = Box(current, "edtUscCutOffs"));
    edtUscRates->setMinimumWidth(300);
    edtUscCutOffs->setMinimumWidth(300);
    cf->addRow("USC Exempt", edtUscExempt = Box(current, "edtUscExempt"));
    cf->addRow("Local Property Tax", edtLpt = Box(current, "edtLpt"));
    btnWeekOne = new QPushButton("Set Tax Basis to Week One", current);
    btnWeekOne->setObjectName("btnWeekOne");
    cf->addRow(btnWeekOne);
    top->addWidget(current);

    auto* right = new QVBoxLayout;
    auto* status = new QGroupBox("RPN ROS Status", this);
    auto* sf = new QFormLayout(status);
    sf->addRow("Status", edtROSStatus = Box(status, "edtROSStatus"));
    sf->addRow("Cessation Date", edtCessDate = Box(status, "edtCessDate"));
    right->addWidget(status);
    auto* selected = new QGroupBox("Selected RPN", this);
    auto* sl = new QVBoxLayout(selected);
    lblSelected = new QLabel(selected);
    lblSelected->setObjectName("lblSelected");
    lblSelected->setTextFormat(Qt::PlainText);
    lblSelected->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sl->addWidget(lblSelected);
    right->addWidget(selected, 1);
    top->addLayout(right, 1);
    root->addLayout(top);

    // The actions sit above the list, which takes the rest of the page, so
    // that they are in view on a small screen without scrolling.
    auto* buttons = new QHBoxLayout;
    // The pointer is taken by reference so that the member itself is set to the new button.
    auto button = [&](QPushButton*& b, const char* text, const char* name) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(btnClearRPNs, "Clear RPNs", "btnClearRPNs");
    button(btnUpdateSelected, "Update from selected RPN", "btnUpdateSelected");
    buttons->addStretch();
    button(btnLookupRPN, "Lookup RPN ", "btnLookupRPN");
    button(btnUpdateFromRPN, "Update from RPN", "btnUpdateFromRPN");
    root->addLayout(buttons);
    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels({"RPN", "Issued", "Start", "End", "Basis", "Tax Credits",
                                       "Cut-off", "Applied", "ROS Status", "Note"});
    grdRPNs = NewGrid(this, "grdRPNs", model_,
                      {.readOnly = true, .wholeRows = true, .oneRow = true, .stretchLast = true});
    root->addWidget(grdRPNs, 1);

    btnClearRPNs->setVisible(showOptions);
    btnUpdateSelected->setVisible(showOptions);
    // Run after btnLookupRPN exists, to apply the look-up's visibility rule to it.
    setLookup(lookup_);

    // The grid's selection model exists only once NewGrid has given it the model, hence this
    // order.
    GuardedConnect(grdRPNs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { showSelected(); });
    GuardedConnect(btnLookupRPN, &QPushButton::clicked, this, [this] { lookupRpn(); });
    // The last row is the latest RPN, as refresh() lists them. With no RPNs this passes -1, which
    // updateFrom() refuses; the button is disabled then as well.
    GuardedConnect(btnUpdateFromRPN, &QPushButton::clicked, this,
                   [this] { updateFrom(static_cast<int>(state_.rpns.size()) - 1); });
    GuardedConnect(btnUpdateSelected, &QPushButton::clicked, this,
                   [this] { updateFrom(selectedRow()); });
    GuardedConnect(btnClearRPNs, &QPushButton::clicked, this, [this] { clearRpns(); });
    GuardedConnect(btnWeekOne, &QPushButton::clicked, this, [this] { toggleWeekOne(); });
}

void RpnTab::showEmployee(int empNo) {
    empNo_ = empNo;
    refresh();
}

int RpnTab::selectedRow() const {
    const QModelIndex i = grdRPNs->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RpnTab::refresh() {
    // An employee number of zero or less gives an empty state, so the list and status boxes clear.
    state_ = empNo_ > 0 ? ReadEmployeeRpnState(db_, empNo_) : EmployeeRpnState{};
    // Without figures every box is cleared, so nothing of the previously shown employee remains.
    if (const std::optional<EmployeeRpnFigures> f = ReadEmployeeRpnFigures(db_, empNo_)) {
        const auto amount = [](Money m) { return MoneyText(m, MoneyStyle::Plain); };
        edtRPNNum->setText(Q(f->rpnNum));
        edtRPNIssue->setText(Q(f->issued.toDmy()));
        edtTaxBasis->setText(Q(BasisText(f->taxBasis, true)));
        edtTaxCredits->setText(amount(f->taxCredits));
        edtCutOff->setText(amount(f->cutOff1));
        edtStdRate->setText(amount(f->stdRate) + " %");
        edtHiRate->setText(amount(f->hiRate) + " %");
        // USC bands are shown side by side in one box, parted by two spaces.
        QStringList rates, cuts;
        for (Money m : f->uscRates) rates << amount(m);
        for (Money m : f->uscCutOffs) cuts << amount(m);
        edtUscRates->setText(rates.join("  "));
        edtUscCutOffs->setText(cuts.join("  "));
        edtUscExempt->setText(f->uscExempt ? "Exempt" : "No");
        edtLpt->setText(amount(f->lpt));
    } else {
        for (QLineEdit* box :
             {edtRPNNum, edtRPNIssue, edtTaxBasis, edtTaxCredits, edtCutOff, edtStdRate, edtHiRate,
              edtUscRates, edtUscCutOffs, edtUscExempt, edtLpt})
            box->clear();
    }
    edtROSStatus->setText(Q(state_.rosEmpStatus));
    edtCessDate->setText(Q(state_.cessationText));
    // The state decides whether the Week One button shows and whether it offers to set or undo the
    // basis.
    btnWeekOne->setVisible(state_.weekOneVisible());
    btnWeekOne->setText(Q(state_.weekOneCaption()));
    // Enabled only when there is a latest RPN to update from.
    btnUpdateFromRPN->setEnabled(!state_.rpns.empty());

    // The list is rebuilt from scratch on every refresh, in the order the state holds the rows.
    model_->removeRows(0, model_->rowCount());
    for (const EmployeeRpnRow& r : state_.rpns) {
        QList<QStandardItem*> row;
        for (const std::string& text :
             {r.rpnNum, r.issued.toDmy(), r.start.toDmy(), r.end.toDmy(),
              BasisText(r.taxBasis, false), FloatStr(0, 2, r.taxCredits), FloatStr(0, 2, r.cutOff1),
              r.applied, r.rosEmpStatus(), r.note})
            row << new QStandardItem(Q(text));
        model_->appendRow(row);
    }
    grdRPNs->resizeColumnsToContents();
    // Selecting the latest row fires currentRowChanged and so showSelected(). The explicit call
    // below covers an empty list, where no selection change happens.
    if (!state_.rpns.empty()) grdRPNs->selectRow(static_cast<int>(state_.rpns.size()) - 1);
    showSelected();
}

void RpnTab::showSelected() {
    const int row = selectedRow();
    // A row outside the list shows "No RPNs received" only when there are none; otherwise the
    // label is blanked.
    if (row < 0 || row >= static_cast<int>(state_.rpns.size())) {
        lblSelected->setText(state_.rpns.empty() ? "No RPNs received" : "");
        return;
    }
    const EmployeeRpnRow& r = state_.rpns[static_cast<std::size_t>(row)];
    std::string uscRates, uscCuts;
    // Four USC bands are read from each row: indexes 0 to 3 of rates and cut-offs.
    for (int i = 0; i < 4; ++i) {
        uscRates += (i ? "  " : "") + FloatStr(0, 2, r.uscRates[i]);
        uscCuts += (i ? "  " : "") + FloatStr(0, 2, r.uscCutOffs[i]);
    }
    std::string text = "RPN " + r.rpnNum + "   Issued " + r.issued.toDmy() + "   " +
                       r.start.toDmy() + " to " + r.end.toDmy() + "\nBasis " +
                       BasisText(r.taxBasis, false) + "   Tax Credits " +
                       FloatStr(0, 2, r.taxCredits) + "   Cut-off " + FloatStr(0, 2, r.cutOff1) +
                       "   Rates " + FloatStr(0, 2, r.stdRate) + " / " + FloatStr(0, 2, r.hiRate) +
                       "\nUSC Rates " + uscRates + "\nUSC Cut-offs " + uscCuts;
    // The USC exemption is shown only when there is an RPN.
    text += "   Exempt " + std::string(r.uscExempt == "Y" ? "Yes" : "No");
    text += "\nPrevious Employment: Pay " + FloatStr(0, 2, r.payForTax) + "  Tax " +
            FloatStr(0, 2, r.taxPaid) + "  USC Pay " + FloatStr(0, 2, r.payForUsc) + "  USC " +
            FloatStr(0, 2, r.uscPaid);
    text += "\nLocal Property Tax: Amount to deduct " + FloatStr(0, 2, r.lpt);
    text += "\nCessation Date " + r.cessation.toDmy();
    lblSelected->setText(Q(text));
}

void RpnTab::lookupRpn() {
    // Without a look-up or a saved employee this does nothing and emits nothing.
    if (!lookup_ || empNo_ <= 0) return;
    emit aboutToChange();
    // The ids are read before the look-up, so the message names the employment as it was looked
    // up.
    const std::string text = LookupText(db_, empNo_);
    // A result of 2 is the one the code treats as an RPN retrieved; only then are the employee and
    // the page refreshed.
    if (lookup_(empNo_) == 2) {
        CurrentPrompter().information("RPN Retrieved\r\n\r\n" + text, "Single RPN Lookup");
        emit employeeChanged();
        refresh();
    } else {
        CurrentPrompter().information("No RPN retrieved\r\n\r\n" + text, "Single RPN Lookup");
    }
}

void RpnTab::checkRosStatus() {
    if (!lookup_ || empNo_ <= 0) return;
    emit aboutToChange();
    const std::string text = LookupText(db_, empNo_);
    // The status is taken from the box before refresh() replaces it, so the two can be compared
    // afterwards.
    const std::string old = edtROSStatus->text().toStdString();
    switch (lookup_(empNo_)) {
        case 2: {
            emit employeeChanged();
            refresh();
            const std::string now = state_.rosEmpStatus;
            CurrentPrompter().information(
                now != old ? "ROS Status changed to " + now : "No change to ROS Status",
                "Check ROS Status");
            break;
        }
        case 1:
            CurrentPrompter().information(text + "\r\n\r\nNo RPN available", "Check ROS Status");
            break;
        case 0:
            CurrentPrompter().information(text + "\r\n\r\nEmployment not found on ROS",
                                          "Check ROS Status");
            break;
        default:
            break;  // the look-up said why it made none
    }
}

// Returns the status after a retrieval, or "" when there is no look-up, no employee, or no RPN
// retrieved. Only a changed status is announced.
std::string RpnTab::refreshRosStatus() {
    if (!lookup_ || empNo_ <= 0) return {};
    emit aboutToChange();
    const std::string old = edtROSStatus->text().toStdString();
    if (lookup_(empNo_) != 2) return {};
    emit employeeChanged();
    refresh();
    if (state_.rosEmpStatus != old)
        CurrentPrompter().information("ROS Status changed to " + state_.rosEmpStatus,
                                      "Check ROS Status");
    return state_.rosEmpStatus;
}

void RpnTab::updateFrom(int row) {
    if (row < 0 || row >= static_cast<int>(state_.rpns.size())) return;
    // A copy, because refresh() below replaces state_.rpns while the message still needs this row.
    const EmployeeRpnRow r = state_.rpns[static_cast<std::size_t>(row)];
    // A row that belongs to another employee number is ignored.
    if (r.empNo != empNo_) return;
    emit aboutToChange();
    try {
        // A false result returns quietly, without employeeChanged() or a message.
        if (!UpdateEmployeeFromRpn(db_, empNo_, r.recno)) return;
    } catch (const std::exception& ex) {
        // The exception's text is shown and the page is left as it was, without a refresh.
        CurrentPrompter().error(ex.what(), "Tax and USC Credits, Rates and Cutoff Points");
        return;
    }
    emit employeeChanged();
    refresh();
    CurrentPrompter().information(
        "Credits, rates and cut-offs points updated from\r\nRPN Number: " + r.rpnNum +
            "\r\nDate Issued: " + r.issued.toDmy(),
        "Tax and USC Credits, Rates and Cutoff Points");
}

void RpnTab::clearRpns() {
    if (empNo_ <= 0) return;
    // The default answer passed is true; declining leaves everything as it was.
    if (!CurrentPrompter().yesNo("Remove all RPN data and set Tax Basis to to Emeregecy Tax?",
                                 "Clear all RPNs", true, PromptIcon::Warning))
        return;
    emit aboutToChange();
    // Tells whether any RPNs existed. The basis is reset to Emergency either way, as the messages
    // read.
    bool had = false;
    try {
        had = ClearEmployeeRpns(db_, empNo_);
    } catch (const std::exception& ex) {
        CurrentPrompter().error(ex.what(), "Clear RPNs");
        return;
    }
    emit employeeChanged();
    refresh();
    CurrentPrompter().information(had ? "RPNs deleted, tax basis reset to Emergency"
                                      : "No RPNs to delete, tax basis reset to Emergency",
                                  "Clear RPNs");
}

void RpnTab::toggleWeekOne() {
    if (!state_.weekOneVisible() || empNo_ <= 0) return;
    // A cumulative basis ("C") moves to Week One; any other basis moves back. Only the move to
    // Week One asks for confirmation.
    const bool toWeekOne = state_.employeeBasis == "C";
    if (toWeekOne &&
        !CurrentPrompter().yesNo(
            "The latest RPN should be used unless hardship will occur for employee and Revenue "
            "cannot be contacted.\r\n\r\nChange Tax Basis to 'Week One' until a new RPN can be "
            "obtained?",
            "Change to Week One Tax Basis", true))
        return;
    emit aboutToChange();
    std::string text;
    try {
        // Returns a text to show; only the move back from Week One shows it.
        text = SetWeekOneBasis(db_, empNo_, toWeekOne);
    } catch (const std::exception& ex) {
        CurrentPrompter().error(ex.what(), "Tax Basis Changed");
        return;
    }
    emit employeeChanged();
    refresh();
    // An empty text after the move back shows no message.
    if (!toWeekOne && !text.empty()) CurrentPrompter().information(text, "Tax Basis Changed");
}

}  // namespace tv

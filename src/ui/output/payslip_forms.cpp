/*
 * Builds the three payslip dialogs and the helpers they share. Each list dialog wraps its
 * controller's payslip list in a ClientDataSetModel, shows it in a grid whose "Process" clicks
 * flip ticks in the controller, and calls refresh() after every change so the count and the
 * enabled buttons follow the ticks. Every run button first passes RefuseIfDateNotTaken and the
 * ticks' canRun(), then run() builds a screen context with ScreenPayslipContext, lets the
 * controller produce the payslips, refreshes, and reports through ShowPayslipOutcome. The PDF
 * buttons run only after the PDF options dialog is accepted.
 */
#include "ui/output/payslip_forms.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/company_session.h"
#include "data/current_period.h"
#include "data/table_names.h"
#include "employees/employee_search.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/status_form.h"
#include "ui/kit/window_fit.h"
#include "ui/output/page_output.h"

namespace tv {

namespace {

// A grid over a payslip list: a click on a "Print" box toggles the tick.
QTableView* PayslipGridView(ClientDataSetModel& model, PayslipTicks& ticks,
                            std::function<void()> changed) {
    auto* view = new QTableView;
    ShowClientDataSet(*view, model);
    SetUpGrid(*view, "grdPayslips", {.wholeRows = true, .oneRow = true});
    // The lambda holds the model and the ticks by reference, so both must outlive the view; the
    // forms keep them as members (model_ and controller_) for the dialog's lifetime.
    GuardedConnect(
        view, &QTableView::clicked, view, [&model, &ticks, changed](const QModelIndex& i) {
            // Columns are matched to fields by position, so only a click in the column whose field
            // is "Process" changes a tick; clicks elsewhere only move the current row.
            if (model.dataSet().fields()[static_cast<std::size_t>(i.column())].name != "Process")
                return;
            const ClientValue& v = model.dataSet().value(i.row(), "Process");
            // The new tick is the opposite of the shown value, and a value that is not a bool
            // counts as unticked, so one click on such a row ticks it.
            ticks.setTick(i.row(), !(std::holds_alternative<bool>(v) && std::get<bool>(v)));
            changed();
        });
    return view;
}

void HideColumn(QTableView& view, const ClientDataSet& list, std::string_view field) {
    // A field the list lacks gives a negative index and is skipped, so hiding a column that does
    // not exist is harmless.
    const int c = list.fieldIndex(field);
    if (c >= 0) view.setColumnHidden(c, true);
}

}  // namespace

PayslipRunContext ScreenPayslipContext(CompanySession& session) {
    PayslipRunContext c;
    c.db = &session.PayrollData();
    c.companyFolder = session.DataPath();
    c.session = &session;
    // Held as a pointer, so the prompter must stay alive for as long as the context is used.
    c.irish = session.Switches().IrishPayslips();
    c.prompter = &CurrentPrompter();
    // Printed to a file, payslips are proposed beside the payslip PDFs.
    c.printSink =
        [folder = PayslipOutputFolder(c.companyFolder)](bool preview) -> std::unique_ptr<PageSink> {
        if (preview) return std::make_unique<PreviewSink>("Payslip Preview", PrintDialogIn(folder));
        return std::make_unique<PrinterSink>("Payslip", PrintDialogIn(folder));
    };
    // Progress text goes to the shared status form instead of a prompt, so a long run is not
    // halted by a message box.
    c.status = [](const std::string& text) { StatusForm().ShowMessage(text); };
    return c;
}

void ShowPayslipOutcome(const PayslipOutcome& outcome, char mode) {
    // The clipboard is filled before the refused check, so even a refused run replaces whatever
    // the user had copied. Each log line ends with a newline, the last one included.
    if (auto* clipboard = QGuiApplication::clipboard()) {
        QString log;
        for (const std::string& line : outcome.log) log += QString::fromStdString(line) + '\n';
        clipboard->setText(log);
    }
    if (outcome.refused) {
        CurrentPrompter().warning(
            "Payslips are already being produced; try again when they are done.", "Payslips");
        return;
    }
    // Only mode 'A' starts from the run's own message. For other modes a run that went well leaves
    // the text empty, and no box is shown.
    std::string text = mode == 'A' ? outcome.message : std::string();
    if (!outcome.ok()) {
        // The blank line is added only when a message comes first. For example, mode 'P' with two
        // problems gives the summary, a full stop, then each problem on its own line.
        if (!text.empty()) text += "\r\n\r\n";
        text += outcome.summary() + ".";
        for (const std::string& p : outcome.problems) text += "\r\n" + p;
        // This line is added only when payslips were skipped, because the log names them.
        if (outcome.skipped > 0)
            text += "\r\nThe run log (on the clipboard) names the payslips not found.";
    }
    if (!text.empty()) CurrentPrompter().information(text, "Payslips");
}

// ---------------------------------------------------------------------------

TfrmPDF_PayslipOpts::TfrmPDF_PayslipOpts(std::filesystem::path companyFolder, QWidget* parent)
    : QDialog(parent), companyFolder_(std::move(companyFolder)) {
    setObjectName("TfrmPDF_PayslipOpts");
    setWindowTitle("Payslip PDF Options");
    const PayslipPdfOptions o = ReadPayslipPdfOptions(companyFolder_);
    auto* layout = new QVBoxLayout(this);
    chkMerge = new QCheckBox("Add all payslips to a single file?");
    chkMerge->setObjectName("chkMerge");
    chkMerge->setChecked(o.merge);
    chkIndividual = new QCheckBox("Create a file for each payslip?");
    chkIndividual->setObjectName("chkIndividual");
    chkIndividual->setChecked(o.individual);
    layout->addWidget(chkMerge);
    layout->addWidget(chkIndividual);
    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    edtFolder = new QLineEdit(QString::fromStdString(
        o.folder.empty() ? PayslipOutputFolder(companyFolder_).string() : o.folder));
    edtFolder->setObjectName("edtFolder");
    folderRow->addWidget(edtFolder);
    auto* browse = NamedButton("...", "btnFolder", folderRow, false);
    GuardedConnect(browse, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    form->addRow("Folder", folderRow);
    std::string name = o.mergedName;
    // A saved name with no extension gets ".pdf", so "March" shows as "March.pdf". A name that
    // already has an extension stays as it is, and an empty name stays empty so the placeholder
    // shows.
    if (!name.empty() && std::filesystem::path(name).extension().empty()) name += ".pdf";
    edtFileName = new QLineEdit(QString::fromStdString(name));
    edtFileName->setObjectName("edtFileName");
    // Left blank, the file is named at each run, so no run overwrites an
    // earlier one unasked.
    edtFileName->setPlaceholderText(QString::fromStdString(StampedMergedName(ClockNow())));
    form->addRow("Name of single file", edtFileName);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = NamedButton("OK", "btnOK", buttons, false);
    ok->setDefault(true);
    auto* cancel = NamedButton("Cancel", "btnCancel", buttons, false);
    GuardedConnect(ok, &QPushButton::clicked, this, [this] { SavePdfOptions(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
}

void TfrmPDF_PayslipOpts::btnFolderClick() {
    if (auto folder =
            CurrentPrompter().folderName("Payslip PDF folder", edtFolder->text().toStdString()))
        edtFolder->setText(QString::fromStdString(folder->string()));
}

void TfrmPDF_PayslipOpts::SavePdfOptions() {
    try {
        // Only the file name is trimmed; the folder text is saved exactly as typed.
        SavePayslipPdfOptions(companyFolder_, {edtFolder->text().toStdString(),
                                               edtFileName->text().trimmed().toStdString(),
                                               chkMerge->isChecked(), chkIndividual->isChecked()});
    } catch (const std::exception& e) {
        // If the save fails, the error is shown and the dialog stays open without accepting, so
        // ShowPdfOptions returns false and no PDF run starts.
        CurrentPrompter().error(e.what(), "Payslip PDF Options");
        return;
    }
    accept();
}

bool ShowPdfOptions(const std::filesystem::path& companyFolder, QWidget* parent) {
    TfrmPDF_PayslipOpts dialog(companyFolder, parent);
    return RunModal(dialog) == QDialog::Accepted;
}

// ---------------------------------------------------------------------------

TfrmPayOpt::TfrmPayOpt(CompanySession& session, QWidget* parent)
    : QDialog(parent), session_(session), controller_(session.PayrollData(), session.DataPath()) {
    setObjectName("TfrmPayOpt");
    setWindowTitle("Print Payslips");
    auto* layout = new QVBoxLayout(this);
    const PayslipPeriodRow period = BuildPayslipPeriodRow();
    txtDateRun = period.txtDateRun;
    cboInterval = period.cboInterval;
    lblPeriod = period.lblPeriod;
    lblPeriodNo = period.lblPeriodNo;
    lblLastRun = period.lblLastRun;
    layout->addLayout(period.layout);

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel("Find by Last Name"));
    edtFind = new QLineEdit;
    edtFind->setObjectName("edtFind");
    find->addWidget(edtFind);
    find->addStretch();
    layout->addLayout(find);

    // The model is built over the controller's list and must exist before the grid that shows it.
    model_ = std::make_unique<ClientDataSetModel>(controller_.list());
    grdPayslips = PayslipGridView(*model_, controller_.ticks(), [this] { refresh(); });
    // The pay index column is kept in the list but hidden from the user.
    HideColumn(*grdPayslips, controller_.list(), fld::PayNdx);
    layout->addWidget(grdPayslips);

    auto* ticks = new QHBoxLayout;
    auto* all = NamedButton("Select All", "btnSelectAll", ticks, false);
    auto* none = NamedButton("Unselect All", "btnUnselectAll", ticks, false);
    auto* nonEmail = NamedButton("Select All non-email", "btnSelectNonEmail", ticks, false);
    lblCount = new QLabel;
    lblCount->setObjectName("lblCount");
    ticks->addWidget(lblCount);
    ticks->addStretch();
    layout->addLayout(ticks);
    auto* buttons = new QHBoxLayout;
    auto* close = NamedButton("Close", "btnClose", buttons, false);
    buttons->addStretch();
    btnPreview = NamedButton("Preview", "btnPreview", buttons, false);
    btnPrint = NamedButton("Print", "btnPrint", buttons, false);
    btnPrint->setDefault(true);
    btnPDFs = NamedButton("PDFs", "btnPDFs", buttons, false);
    layout->addLayout(buttons);

    GuardedConnect(all, &QPushButton::clicked, this, [this] {
        controller_.ticks().selectAll();
        refresh();
    });
    GuardedConnect(none, &QPushButton::clicked, this, [this] {
        controller_.ticks().unselectAll();
        refresh();
    });
    GuardedConnect(nonEmail, &QPushButton::clicked, this, [this] {
        controller_.selectAllNonEmail();
        refresh();
    });
    GuardedConnect(close, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    GuardedConnect(btnPDFs, &QPushButton::clicked, this, [this] { btnPDFsClick(); });
    GuardedConnect(edtFind, &QLineEdit::textEdited, this,
                   [this](const QString& t) { findByLastName(t); });

    // The run date and interval last confirmed in the run settings, else
    // the company's default interval.
    int interval = session.RunInterval();
    // RunInterval() is negative when no interval was confirmed. The company preset counts from 1
    // while the combo counts from 0, so a preset of 3 picks index 2, "Monthly". With neither set,
    // the interval stays negative and refresh() blanks the period number and last run.
    if (const int preset = session.Switches().DefaultPayInterval(); interval < 0 && preset > 0)
        interval = preset - 1;
    controller_.start(RunTaxYearDate(session), interval);
    txtDateRun->setDate(ToQDate(controller_.runDate()));
    SetTaxYearDateNote(period.lblDateNote, controller_.runDate());
    cboInterval->setCurrentIndex(controller_.interval());
    // Both signals are connected only after the first date and interval are set, so those first
    // assignments cannot call back into the controller or refresh() early.
    GuardedConnect(txtDateRun, &DateBox::dateChanged, this, [this](QDate date) {
        controller_.setRunDate(FromQDate(date));
        refresh();
    });
    GuardedConnect(cboInterval, &QComboBox::currentIndexChanged, this, [this](int i) {
        controller_.setInterval(i);
        refresh();
    });
    // refresh() runs before the columns are sized to their contents, so the widths take the loaded
    // rows into account.
    refresh();
    // Every column is as wide as its title and its texts, and the dialog
    // opens wide enough to show all of them, "Email?" included.
    grdPayslips->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The width is the larger of 640 and the whole grid plus the layout's side margins; the height
    // is 480.
    FitToScreen(
        *this, QSize(std::max(640, WholeGridWidth(*grdPayslips) + layout->contentsMargins().left() +
                                       layout->contentsMargins().right()),
                     480));
}

TfrmPayOpt::~TfrmPayOpt() = default;

void TfrmPayOpt::refresh() {
    lblPeriod->setText(QString::fromStdString(controller_.periodLabel()));
    // With no interval chosen (negative), the period number and last run are left blank instead of
    // showing numbers the controller cannot give.
    lblPeriodNo->setText(controller_.interval() >= 0 ? QString::number(controller_.periodNumber())
                                                     : "");
    lblLastRun->setText(controller_.interval() >= 0 ? QString::number(controller_.lastRun()) : "");
    const int count = controller_.ticks().count();
    lblCount->setText(QString::number(count) + " selected");
    // Preview, Print and PDFs are enabled only while at least one payslip is ticked.
    for (QPushButton* b : {btnPreview, btnPrint, btnPDFs}) b->setEnabled(count > 0);
    // Lists of 14 rows or fewer never show a vertical scroll bar; longer ones show it as needed.
    grdPayslips->setVerticalScrollBarPolicy(
        controller_.list().rowCount() > 14 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TfrmPayOpt::findByLastName(const QString& text) {
    const ClientDataSet& list = controller_.list();
    // Compared as the list is ordered: "O" finds "Ó Briain".  An emptied
    // box goes back to the first row.
    if (text.isEmpty()) {
        if (list.rowCount() > 0) grdPayslips->selectRow(0);
        return;
    }
    // When no last name matches, the current selection is left where it was.
    if (const auto row = FindFirstRowStartingWith(list, fld::LNAME, text.toStdString()))
        grdPayslips->selectRow(*row);
}

void TfrmPayOpt::run(char mode, char output) {
    // A fresh context is built for every run, so each run gets a new print sink and the current
    // prompter.
    const PayslipOutcome out = controller_.run(ScreenPayslipContext(session_), mode, output);
    // The count follows the ticks the run cleared before the outcome is told.
    refresh();
    ShowPayslipOutcome(out, mode);
}

void TfrmPayOpt::btnPreviewClick() {
    if (RefuseIfDateNotTaken(this)) return;
    // Preview passes 'V' as both mode and output. Because only mode 'A' shows the summary message,
    // a preview that goes well shows no box.
    if (controller_.ticks().canRun()) run('V', 'V');
}

void TfrmPayOpt::btnPrintClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (controller_.ticks().canRun()) run('P', 'P');
}

void TfrmPayOpt::btnPDFsClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (!controller_.ticks().canRun()) return;
    // The option checks come before the dialog, so the dialog opens only when a run could start;
    // cancelling it runs nothing.
    if (ShowPdfOptions(session_.DataPath(), this)) run('A', 'P');
}

void ShowPrintPayslips(CompanySession& session, QWidget* parent) {
    TfrmPayOpt form(session, parent);
    RunModal(form);
}

// ---------------------------------------------------------------------------

TfrmEESelPayslips::TfrmEESelPayslips(CompanySession& session, int empNo, const std::string& name,
                                     QWidget* parent)
    : QDialog(parent), session_(session), controller_(session.PayrollData(), empNo) {
    setObjectName("TfrmEESelPayslips");
    // The title is built from the employee number and name exactly as they were passed in.
    setWindowTitle(QString("Print Payslips: %1 %2").arg(empNo).arg(QString::fromStdString(name)));
    // The list is loaded before the model wraps it, so the grid opens already filled.
    controller_.load();
    auto* layout = new QVBoxLayout(this);
    model_ = std::make_unique<ClientDataSetModel>(controller_.list());
    grdPayslips = PayslipGridView(*model_, controller_.ticks(), [this] { refresh(); });
    // The pay frequency, employee number and e-mail flag columns are the same on every row of one
    // employee, so they are hidden.
    for (std::string_view hidden : {fld::PAYFREQ, fld::EMPNO, fld::SND_PS_EM})
        HideColumn(*grdPayslips, controller_.list(), hidden);
    layout->addWidget(grdPayslips);
    auto* buttons = new QHBoxLayout;
    auto* all = NamedButton("Select All", "btnSelectAll", buttons, false);
    auto* none = NamedButton("Unselect All", "btnUnselectAll", buttons, false);
    buttons->addWidget(new QLabel("Selected"));
    lblSelected = new QLabel;
    lblSelected->setObjectName("lblSelected");
    buttons->addWidget(lblSelected);
    buttons->addStretch();
    auto* close = NamedButton("Close", "btnClose", buttons, false);
    btnPreview = NamedButton("Preview", "btnPreview", buttons, false);
    btnPrint = NamedButton("Print", "btnPrint", buttons, false);
    btnPDF = NamedButton("PDF", "btnPDF", buttons, false);
    layout->addLayout(buttons);
    GuardedConnect(all, &QPushButton::clicked, this, [this] {
        controller_.ticks().selectAll();
        refresh();
    });
    GuardedConnect(none, &QPushButton::clicked, this, [this] {
        controller_.ticks().unselectAll();
        refresh();
    });
    GuardedConnect(close, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    GuardedConnect(btnPDF, &QPushButton::clicked, this, [this] { btnPDFClick(); });
    // The first row is made current so that run() has a row even if the user never clicks one.
    if (controller_.list().rowCount() > 0) grdPayslips->selectRow(0);
    refresh();
    // Every column as wide as its title and amounts, and the dialog wide
    // enough to show all of them.
    grdPayslips->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The dialog starts at 900 by 420 and is then widened if the grid needs more room.
    resize(900, 420);
    WidenForGrid(*this, *grdPayslips);
}

TfrmEESelPayslips::~TfrmEESelPayslips() = default;

void TfrmEESelPayslips::refresh() {
    const int count = controller_.ticks().count();
    lblSelected->setText(QString::number(count));
    for (QPushButton* b : {btnPreview, btnPrint, btnPDF}) b->setEnabled(count > 0);
    grdPayslips->setVerticalScrollBarPolicy(
        controller_.list().rowCount() > 14 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TfrmEESelPayslips::run(char mode, char output) {
    PayslipRunContext context = ScreenPayslipContext(session_);
    // With no current index, the first row (0) is passed; the constructor normally sets row 0
    // whenever the list has rows.
    const int row = grdPayslips->currentIndex().isValid() ? grdPayslips->currentIndex().row() : 0;
    const PayslipOutcome out = controller_.run(std::move(context), row, mode, output);
    refresh();
    ShowPayslipOutcome(out, mode);
}

void TfrmEESelPayslips::btnPreviewClick() {
    if (RefuseIfDateNotTaken(this)) return;
    // This dialog previews with mode 'P' and output 'V', unlike the period dialog, which passes
    // 'V' for both.
    if (controller_.ticks().canRun()) run('P', 'V');
}

void TfrmEESelPayslips::btnPrintClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (controller_.ticks().canRun()) run('P', 'P');
}

void TfrmEESelPayslips::btnPDFClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (!controller_.ticks().canRun()) return;
    // As in the period dialog, a cancelled options dialog runs nothing.
    if (ShowPdfOptions(session_.DataPath(), this)) run('A', 'P');
}

void ShowEmployeePayslips(CompanySession& session, int empNo, const std::string& name,
                          QWidget* parent) {
    TfrmEESelPayslips form(session, empNo, name, parent);
    RunModal(form);
}

PayslipPeriodRow BuildPayslipPeriodRow() {
    PayslipPeriodRow row;
    row.layout = new QGridLayout;
    row.txtDateRun = new DateBox;
    row.txtDateRun->setObjectName("txtDateRun");
    row.cboInterval = new QComboBox;
    row.cboInterval->setObjectName("cboInterval");
    // The item order fixes the interval index: 0 Weekly, 1 Fortnightly, 2 Monthly. The controllers
    // and the preset arithmetic in TfrmPayOpt use the same order.
    row.cboInterval->addItems({"Weekly", "Fortnightly", "Monthly"});
    row.lblPeriod = new QLabel("Tax Week");
    row.lblPeriodNo = new QLabel;
    row.lblPeriodNo->setObjectName("lblPeriodNo");
    row.lblLastRun = new QLabel;
    row.lblLastRun->setObjectName("lblLastRun");
    row.layout->addWidget(new QLabel("Run date"), 0, 0);
    row.layout->addWidget(row.txtDateRun, 1, 0);
    row.layout->addWidget(new QLabel("Wage Interval"), 0, 1);
    row.layout->addWidget(row.cboInterval, 1, 1);
    row.layout->addWidget(row.lblPeriod, 0, 2);
    row.layout->addWidget(row.lblPeriodNo, 1, 2);
    row.layout->addWidget(new QLabel("Last run"), 0, 3);
    row.layout->addWidget(row.lblLastRun, 1, 3);
    // The note runs under the whole row; the empty last column takes the
    // width it needs, not the date box.
    row.lblDateNote = NewTaxYearDateNote(Date());
    // The note spans all five columns, 0 to 4, on the third grid row.
    row.layout->addWidget(row.lblDateNote, 2, 0, 1, 5);
    // Only column 4 stretches, so the four labelled columns keep their natural widths.
    row.layout->setColumnStretch(4, 1);
    return row;
}

}  // namespace tv

/*
 * Builds the "List of Employees" dialog over a ListOfEmployeesController, which holds the company
 * details and employee rows and does the checking, sorting, file creation and employee update. The
 * form loads the controller, copies its company into the seven boxes and its rows into the grid,
 * and copies edits back: the boxes through readCompanyEdits, and the two exclusion-date columns
 * cell by cell through dateTyped. Leaving a box checks and colours the company details, and
 * clicking a header re-sorts the controller's rows and refills the grid. Closing goes through
 * done, so a date still being typed is settled first.
 */
#include "ui/employees/list_of_employees_form.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "data/table_names.h"
#include "platform/prompts.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_label.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Header texts by column index; fillGrid and dateTyped rely on this order: 7 and 10 are check
// boxes, 8 and 9 are the editable exclusion dates and 12 is the warning.
const char* const kTitles[kLoeColumns] = {
    "PPSN",           "Last Name",  "First Name",       "Date of Birth", "Employee\nNumber",
    "Employment\nID", "Start Date", "Exclusion\nOrder", "Ex Ord\nStart", "Ex Ord\nEnd",
    "Director",       "Dual",       "Warning"};

constexpr const char* kGuidelines =
    "https://www.revenue.ie/en/tax-professionals/tdm/income-tax-capital-gains-tax-corporation-tax/"
    "part-42/list-of-employees-guidelines-for-employers.pdf";

// maxLength stops typing beyond width characters, for example 9 for the registered number.
QLineEdit* Edit(const char* name, int width, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(width);
    return e;
}

// A failing box gets the failing background and every other box is set back to white, so a
// corrected box loses its colour at the next check.
void Colour(QLineEdit* e, bool failing) {
    e->setStyleSheet(failing ? "QLineEdit { background: #ff8080; }"
                             : "QLineEdit { background: white; }");
}

}  // namespace

TfrmEmployeesList::TfrmEmployeesList(xbase::Database& db, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      controller_(
          std::make_unique<ListOfEmployeesController>(db, prompter, [](const std::string& text) {
              // The controller copies text through this callback; when the application gives no
              // clipboard, nothing is copied.
              if (auto* clip = QGuiApplication::clipboard())
                  clip->setText(QString::fromStdString(text));
          })) {
    setObjectName("TfrmEmployeesList");
    setWindowTitle("List of Employees");
    auto* root = new QVBoxLayout(this);

    auto* details = new QGroupBox("Company Details", this);
    auto* grid = new QGridLayout(details);
    edtRegNo = Edit("edtRegNo", 9, details);
    edtContact = Edit("edtContact", 20, details);
    edtPhone = Edit("edtPhone", 12, details);
    edtCoName = Edit("edtCoName", 30, details);
    edtAddr1 = Edit("edtAddr1", 30, details);
    edtAddr2 = Edit("edtAddr2", 30, details);
    edtAddr3 = Edit("edtAddr3", 30, details);
    // Each pair takes two grid columns, the label at col*2 and the box at col*2+1, so the
    // right-hand pairs sit in grid columns 2 and 3; the last two address lines go under Address in
    // column 3 without labels.
    const auto add = [&](const char* label, QLineEdit* e, int row, int col) {
        grid->addWidget(new QLabel(label, details), row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
    };
    add("Registered Number", edtRegNo, 0, 0);
    add("Contact Name", edtContact, 1, 0);
    add("Phone Number", edtPhone, 2, 0);
    add("Company Name", edtCoName, 0, 1);
    add("Address", edtAddr1, 1, 1);
    grid->addWidget(edtAddr2, 2, 3);
    grid->addWidget(edtAddr3, 3, 3);
    root->addWidget(details);

    auto* advice = new QLabel(
        "If you have more than one Payroll Company or Employees in Dual Employement, we recommend "
        "that you assign Employment IDs before making this submission",
        this);
    advice->setWordWrap(true);
    root->addWidget(advice);
    lblGuidelines = new LinkLabel("ROS Guidelines for Employers", std::string(kGuidelines), this);
    lblGuidelines->setObjectName("lblGuidelines");
    root->addWidget(lblGuidelines);

    grdEmployees = new QTableWidget(0, kLoeColumns, this);
    grdEmployees->setObjectName("grdEmployees");
    QStringList titles;
    for (const char* t : kTitles) titles << t;
    grdEmployees->setHorizontalHeaderLabels(titles);
    grdEmployees->verticalHeader()->hide();
    grdEmployees->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdEmployees->horizontalHeader()->setStretchLastSection(true);
    // An exclusion date is read as its cell is left: text that is no date
    // is said there once and the cell keeps it.
    auto* cells = new CheckedCellDelegate(grdEmployees);
    // The check runs on the cell's editor before the value is committed; an empty text passes and
    // later blanks the date.
    for (const int column : {8, 9})
        cells->checkColumn(column, [](QLineEdit* editor, const QModelIndex&) {
            const QString typed = editor->text().trimmed();
            if (typed.isEmpty() || DateBox::parse(typed)) return true;
            CurrentPrompter().warning(NotADateMessage(typed));
            return false;
        });
    grdEmployees->setItemDelegate(cells);
    root->addWidget(grdEmployees, 1);

    auto* buttons = new QHBoxLayout;
    btnCreateXml = new QPushButton("Create XML File", this);
    btnCreateXml->setObjectName("btnCreateXml");
    btnUpdateEmployees = new QPushButton("Update Employees", this);
    btnUpdateEmployees->setObjectName("btnUpdateEmployees");
    btnUpdateEmployees->setEnabled(false);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnCreateXml);
    buttons->addWidget(btnUpdateEmployees);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    // The controller is loaded before the boxes and grid are filled, and it is sorted by the
    // form's starting column and direction so the grid opens in that order.
    controller_->load();
    const LoeCompany& c = controller_->company();
    edtRegNo->setText(QString::fromStdString(c.regNo));
    edtContact->setText(QString::fromStdString(c.contact));
    edtPhone->setText(QString::fromStdString(c.phone));
    edtCoName->setText(QString::fromStdString(c.name));
    edtAddr1->setText(QString::fromStdString(c.addr1));
    edtAddr2->setText(QString::fromStdString(c.addr2));
    edtAddr3->setText(QString::fromStdString(c.addr3));
    controller_->sortBy(sortedColumn_, ascending_);
    fillGrid();

    for (QLineEdit* e : {edtRegNo, edtContact, edtPhone, edtCoName, edtAddr1, edtAddr2, edtAddr3})
        // The details are coloured where they fall short, not refused; a
        // text with letters the tables cannot hold is refused, said once.
        ConnectBoxLeft(e, this, [this] { return companyDetailsTaken(); });
    // setText does not emit textEdited, so the upper-casing runs once per keystroke and does not
    // loop.
    GuardedConnect(edtRegNo, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtRegNo->setText(t.toUpper());
    });
    GuardedConnect(grdEmployees->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { sortByColumn(column); });
    // cellChanged also fires when the form sets items itself; dateTyped ignores those calls
    // through filling_.
    GuardedConnect(grdEmployees, &QTableWidget::cellChanged, this,
                   [this](int row, int column) { dateTyped(row, column); });
    GuardedConnect(btnCreateXml, &QPushButton::clicked, this, [this] { btnCreateXmlClick(); });
    GuardedConnect(btnUpdateEmployees, &QPushButton::clicked, this,
                   [this] { btnUpdateEmployeesClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    FitToScreen(*this, QSize(1280, 620));
    edtRegNo->setFocus();
}

void TfrmEmployeesList::fillGrid() {
    // filling_ stays true while the items are created, so the cellChanged signals that setItem
    // causes are not taken as typed dates.
    filling_ = true;
    const auto& rows = controller_->rows();
    grdEmployees->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const LoeRow& row = rows[r];
        for (int c = 0; c < kLoeColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // A check-box column is checked only when the controller's text for it is exactly "1".
            // The date columns show a blank date as an empty cell and any other date in its toDmy
            // form.
            if (c == 7 || c == 10) {
                item->setCheckState(LoeColumnText(row, c) == "1" ? Qt::Checked : Qt::Unchecked);
            } else if (c == 8 || c == 9) {
                const Date d = c == 8 ? row.exclusionStart : row.exclusionEnd;
                item->setText(QString::fromStdString(d.isBlank() ? "" : d.toDmy()));
            } else {
                item->setText(QString::fromStdString(LoeColumnText(row, c)));
            }
            // Only the two exclusion-date columns are editable; every other cell, the check boxes
            // included, can be selected but not changed.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == 8 || c == 9) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            // A row in dual employment is drawn grey with black text in every column.
            if (row.dualEmployment) {
                item->setBackground(QColor(Qt::lightGray));
                item->setForeground(QColor(Qt::black));
            }
            if (c == 12 && !row.warning.empty()) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grdEmployees->setItem(r, c, item);
        }
    }
    // Only the header of the sorted column is bold, so refilling after a sort moves the bold.
    for (int c = 0; c < kLoeColumns; ++c) {
        QFont f = grdEmployees->horizontalHeader()->font();
        f.setBold(c == sortedColumn_);
        if (auto* h = grdEmployees->horizontalHeaderItem(c)) h->setFont(f);
    }
    filling_ = false;
}

void TfrmEmployeesList::dateTyped(int row, int column) {
    // Changes made by the form itself, and changes outside the two date columns, are ignored.
    if (filling_ || (column != 8 && column != 9)) return;
    // Grid row r is controller row r, because fillGrid fills them in the same order.
    LoeRow& r = controller_->rows().at(static_cast<std::size_t>(row));
    Date& target = column == 8 ? r.exclusionStart : r.exclusionEnd;
    const QString typed = grdEmployees->item(row, column)->text().trimmed();
    // Empty text blanks the date, and text that DateBox::parse reads is stored. A valid date is
    // then redrawn in its toDmy form, so every accepted date is shown the same way however it was
    // typed.
    if (typed.isEmpty()) {
        target = Date();
    } else if (const auto d = DateBox::parse(typed)) {
        target = Date::fromYmd(d->year(), d->month(), d->day());
    }
    // Anything else was said as the cell was left (its editor kept it); here,
    // inside the grid's commit, it is only put back to the date it had.
    filling_ = true;
    grdEmployees->item(row, column)
        ->setText(QString::fromStdString(target.isBlank() ? "" : target.toDmy()));
    filling_ = false;
}

void TfrmEmployeesList::sortByColumn(int column) {
    // A date still being typed is taken before the rows are put in order.
    if (!OpenCellsTaken(this)) return;
    // Clicking the column already sorted flips the direction, and any other column starts
    // ascending; for example, clicking Last Name twice sorts it ascending and then descending.
    ascending_ = column == sortedColumn_ ? !ascending_ : true;
    sortedColumn_ = column;
    controller_->sortBy(column, ascending_);
    fillGrid();
}

void TfrmEmployeesList::readCompanyEdits() {
    LoeCompany& c = controller_->company();
    // The registered number is upper-cased again here, so the stored value is upper case whatever
    // the box holds.
    c.regNo = edtRegNo->text().toUpper().toStdString();
    c.contact = edtContact->text().toStdString();
    c.phone = edtPhone->text().toStdString();
    c.name = edtCoName->text().toStdString();
    c.addr1 = edtAddr1->text().toStdString();
    c.addr2 = edtAddr2->text().toStdString();
    c.addr3 = edtAddr3->text().toStdString();
}

bool TfrmEmployeesList::checkCompanyDetails() {
    // The boxes are read first so that the controller checks what is on screen, not what it held
    // before.
    readCompanyEdits();
    const auto failing = controller_->checkCompany();
    // Letters written in their Latin form are shown as stored.
    const LoeCompany& c = controller_->company();
    // Only boxes whose text differs from the stored value are rewritten; the registered number is
    // not among these boxes.
    for (auto [edit, text] : {std::pair<QLineEdit*, const std::string*>{edtContact, &c.contact},
                              {edtPhone, &c.phone},
                              {edtCoName, &c.name},
                              {edtAddr1, &c.addr1},
                              {edtAddr2, &c.addr2},
                              {edtAddr3, &c.addr3}})
        if (edit->text().toStdString() != *text) edit->setText(QString::fromStdString(*text));
    const auto fails = [&](std::string_view f) {
        return std::find(failing.begin(), failing.end(), f) != failing.end();
    };
    // Each box is coloured by whether its field is named in the failing list the controller
    // returned.
    Colour(edtRegNo, fails(fld::EMPREGNO));
    Colour(edtCoName, fails(fld::CONAME));
    Colour(edtAddr1, fails(fld::ADDR1));
    Colour(edtPhone, fails(fld::PHONENO));
    // A text refused for its letters is the one failing.
    Colour(edtContact, fails(fld::CONTACTNAM));
    Colour(edtAddr2, fails(fld::ADDR2));
    Colour(edtAddr3, fails(fld::ADDR3));
    // True only when no field failed; callers that need only the refusal use companyDetailsTaken
    // instead.
    return failing.empty();
}

bool TfrmEmployeesList::companyDetailsTaken() {
    // The result is dropped: failing fields only colour their boxes, and only a field the
    // controller refused stops the caller.
    checkCompanyDetails();
    const std::string& refused = controller_->refusedField();
    if (refused.empty()) return true;
    // Focus goes to the box of the refused field so that it can be corrected; the registered
    // number has no entry here.
    const std::pair<std::string_view, QLineEdit*> boxes[] = {
        {fld::CONTACTNAM, edtContact}, {fld::PHONENO, edtPhone}, {fld::CONAME, edtCoName},
        {fld::ADDR1, edtAddr1},        {fld::ADDR2, edtAddr2},   {fld::ADDR3, edtAddr3}};
    for (const auto& [field, box] : boxes)
        if (field == refused) box->setFocus();
    return false;
}

void TfrmEmployeesList::btnCreateXmlClick() {
    readCompanyEdits();
    // A refusal already said is the whole answer: nothing is created.
    if (!companyDetailsTaken()) return;
    // The grid is disabled while the controller creates the file and enabled again afterwards;
    // "Update Employees" then follows the controller's updateEnabled.
    grdEmployees->setEnabled(false);
    controller_->createFile();
    grdEmployees->setEnabled(true);
    btnUpdateEmployees->setEnabled(controller_->updateEnabled());
}

void TfrmEmployeesList::btnUpdateEmployeesClick() {
    // The button's state is taken from the controller again after the update.
    controller_->updateEmployees();
    btnUpdateEmployees->setEnabled(controller_->updateEnabled());
}

void TfrmEmployeesList::done(int result) {
    // A date still being typed is taken, or refused with the form staying.
    if (!OpenCellsTaken(this)) return;
    // The controller is closed only after the open cell is settled and before the dialog ends;
    // accept, reject and closing the window all reach done.
    controller_->close();
    QDialog::done(result);
}

void ShowListOfEmployees(xbase::Database& db, QWidget* parent) {
    Prompter& prompter = CurrentPrompter();
    TfrmEmployeesList form(db, prompter, parent);
    // The introduction is shown before the dialog opens, and the details are checked first so that
    // failing boxes are already coloured when it appears.
    prompter.warning(kLoeIntroduction, kLoeIntroductionCaption);
    form.checkCompanyDetails();
    form.exec();
}

}  // namespace tv

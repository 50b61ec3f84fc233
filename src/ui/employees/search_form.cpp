/*
 * Runs the employee search dialog. The constructor fills list_ through FillEmployeeSearchList,
 * shows it in a read-only grid that selects one whole row, and adds three search boxes. Each edit
 * in a box goes to search, which asks CompleteSearch for a match in that box's field, selects the
 * matching row and, unless the last key deleted text, completes the box. eventFilter records
 * deleting keys before the box handles them. keyPressEvent lets Up and Down move the grid from a
 * box and Enter choose a row. OK stores the employee number at the current row; SearchForEmployee
 * runs the dialog modally and returns that number.
 */
#include "ui/employees/search_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/table_names.h"
#include "employees/employee_search.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

TfrmSearchFor::TfrmSearchFor(xbase::Database& db, QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmSearchFor");
    setWindowTitle("Search for..");
    FillEmployeeSearchList(db, list_);
    model_ = new ClientDataSetModel(list_, this);
    auto* root = new QVBoxLayout(this);
    dgEmployees = new QTableView;
    ShowClientDataSet(*dgEmployees, *model_);
    SetUpGrid(*dgEmployees, "dgEmployees",
              {.readOnly = true, .wholeRows = true, .oneRow = true, .plainTitles = true});
    // Widths are in characters, and each column gets three quarters of an 'M' per character,
    // multiplied before dividing: with a 12 px 'M', column 0 gets 8 * 12 * 3 / 4 = 72 px.
    const int widths[] = {8, 25, 25, 11};
    const int charWidth = dgEmployees->fontMetrics().horizontalAdvance('M');
    for (int c = 0; c < 4; ++c) dgEmployees->setColumnWidth(c, widths[c] * charWidth * 3 / 4);
    // A double-click on a row chooses it, just as OK does.
    GuardedConnect(dgEmployees, &QTableView::doubleClicked, this, [this] { btnOkClick(); });
    root->addWidget(dgEmployees);
    auto* form = new QFormLayout;
    // Builds one search box bound to a list field; `upper` upper-cases what was typed before
    // searching, which the PPSN box uses.
    const auto edit = [&](QLineEdit*& e, const char* name, const char* label,
                          std::string_view field, bool upper) {
        e = new QLineEdit;
        e->setObjectName(name);
        // The dialog filters the box's keys, so deleting_ is already set for a key by the time
        // textEdited reports the edit it made.
        e->installEventFilter(this);
        GuardedConnect(e, &QLineEdit::textEdited, this, [this, e, field, upper](const QString& t) {
            // Completing after a deletion would put back what was just
            // deleted.
            search(e, field, upper ? t.toUpper() : t, !deleting_);
        });
        form->addRow(label, e);
    };
    edit(IncSrchFirstName, "IncSrchFirstName", "First Name", fld::FNAME, false);
    edit(IncSearchLastName, "IncSearchLastName", "Last Name", fld::LNAME, false);
    edit(incSearchPPSN, "incSearchPPSN", "PPSN", fld::RSINO, true);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton("OK");
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    btnCancel = new QPushButton("Cancel");
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    // Starting on the first row lets OK work without any search. An empty list leaves no current
    // row, so OK then rejects.
    if (list_.rowCount() > 0) dgEmployees->selectRow(0);
    resize(560, 420);
    IncSrchFirstName->setFocus();
}

TfrmSearchFor::~TfrmSearchFor() {
    SilenceControls(this);
    // The list model watches the list, which goes before the children do.
    dgEmployees->setModel(nullptr);
    // model_ goes before list_ is destroyed. Deleting a child QObject removes it from its parent,
    // so the QDialog destructor will not delete it a second time.
    delete model_;
}

int TfrmSearchFor::currentRow() const {
    const QModelIndex index = dgEmployees->currentIndex();
    // -1 when the grid has no current cell, as with an empty list.
    return index.isValid() ? index.row() : -1;
}

void TfrmSearchFor::search(QLineEdit* edit, std::string_view field, const QString& text,
                           bool complete) {
    const std::optional<SearchCompletion> found = CompleteSearch(list_, field, text.toStdString());
    // The row is selected even when the box is not completed, so the grid follows the text after a
    // deletion too.
    if (found) dgEmployees->selectRow(found->row);
    if (found && complete) {
        // The value found, with the part not typed selected so that the
        // next key typed replaces it.
        const QString shown = Q(found->text);
        edit->setText(shown);
        // Selects from the end of the typed text to the end of the value. Typing "Mur" when
        // "Murphy" is found shows "Murphy" with "phy" selected. setText does not emit textEdited,
        // so this does not search again.
        edit->setSelection(static_cast<int>(text.size()),
                           static_cast<int>(shown.size() - text.size()));
    } else if (edit->text() != text) {
        edit->setText(text);
    }
}

void TfrmSearchFor::moveRow(int delta) {
    // Keeps the move inside the list. With no current row (-1), Down lands on row 0, and Up from
    // row 0 stays there.
    const int row = std::clamp(currentRow() + delta, 0, list_.rowCount() - 1);
    if (row >= 0) dgEmployees->selectRow(row);
}

void TfrmSearchFor::btnOkClick() {
    // An empty list has no employee to hand back.
    FEmplNo = EmployeeNumberAt(list_, currentRow());
    // Any value handed back by EmployeeNumberAt accepts; no value rejects.
    if (FEmplNo)
        accept();
    else
        reject();
}

bool TfrmSearchFor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Updated on every key press in a box, so the flag describes the key that caused the edit
        // now being reported.
        deleting_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                    key->matches(QKeySequence::Cut) ||
                    key->matches(QKeySequence::DeleteStartOfWord) ||
                    key->matches(QKeySequence::DeleteEndOfWord);
    }
    // The key is never consumed here; the box still handles it.
    return QDialog::eventFilter(watched, event);
}

void TfrmSearchFor::keyPressEvent(QKeyEvent* event) {
    // When the grid has focus, it moves itself with Up and Down.
    const bool onGrid = dgEmployees->hasFocus();
    if (!onGrid && event->key() == Qt::Key_Up) {
        moveRow(-1);
        return;
    }
    if (!onGrid && event->key() == Qt::Key_Down) {
        moveRow(1);
        return;
    }
    // Return or Enter that reaches the dialog chooses the current row, whichever widget sent it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOkClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<int> SearchForEmployee(xbase::Database& db, QWidget* parent) {
    TfrmSearchFor dialog(db, parent);
    // Nothing is returned for Cancel, and nothing when OK found no employee and rejected.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace tv

#pragma once
// The control set-ups the settings form and its PRSA dialogs share: an
// entry that turns what is typed into upper case (registration numbers,
// BIC, IBAN, provider IDs, scheme references) and the row of "Save" and
// "Cancel" buttons at the foot of a dialog.

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tv {

// Upper-cases the entry's text as it is typed, keeping the cursor and
// the entry marked as typed in (so its check on leaving runs).
void MakeUpperCaseEntry(QLineEdit* edit);
// A right-aligned row of the two buttons.
QHBoxLayout* SaveCancelRow(QPushButton* save, QPushButton* cancel);

}  // namespace tv

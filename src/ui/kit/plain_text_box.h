#pragma once
// A multi-line box of plain text in which a tab character has no use (a
// message sent with the payslips, an employee's notes, the details of a
// record): Tab and Shift+Tab leave it for the next and the previous
// control, as they leave every other box, and Ctrl+Tab and
// Ctrl+Shift+Tab do the same rather than write a tab into the text.
//
//   LetTabLeave(edtMessageText);

class QPlainTextEdit;

namespace tv {

void LetTabLeave(QPlainTextEdit* box);

}  // namespace tv

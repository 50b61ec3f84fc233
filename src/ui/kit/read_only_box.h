#pragma once
// A one-line box that shows a figure or a status the user cannot change:
// a total, a count, a reply's status.  Amounts and counts stand at the
// right; text keeps the line edit's own alignment.  A box that only
// echoes what the form works out elsewhere can be left out of the Tab
// order, so Tab goes from one thing the user can change to the next.
//
//   tax_ = ReadOnlyBox("edtTax", {.rightAligned = true});
//   count_ = ReadOnlyBox("edtCount", {.rightAligned = true, .skippedByTab = true});

class QLineEdit;

namespace tv {

struct ReadOnlyBoxStyle {
    bool rightAligned = false;
    bool skippedByTab = false;  // no focus: neither Tab nor a click reaches it
};

// A new read-only box named `name` (its object name), without a parent:
// the layout it is added to takes it.
QLineEdit* ReadOnlyBox(const char* name, ReadOnlyBoxStyle style = {});

}  // namespace tv

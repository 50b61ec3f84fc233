#pragma once
// The enquiry books: which company table each book browses, the audit
// type that narrows the audit books, the caption of the form, the layout
// code and description that name saved layouts, and the columns each book
// offers in their order.
//
// A column names a field of the book's table, or one of the names the
// enquiry resolves itself from the employee record by employee number
// (EMPNAME, EMPLNAME, EMPDEPT and the others of IsLookupColumn): those
// take no range, no sort and no total.  Every column starts visible,
// without bounds, out of the sort, with zero suppression off.
//
// The annual cut-off of the audit books is ACUTOFF1: the audit trail
// writes that field and nothing writes ACUTOFF, so a column over ACUTOFF
// would only ever show blanks.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

enum class EnqAlign { Left, Right, Centre };

// One column slot of an enquiry (the form's BEnqFieldRec).
struct EnquiryColumn {
    std::string name;   // the field shown
    std::string label;  // "~" breaks the caption into lines
    std::string lower;  // lower bound as text; empty = none
    std::string upper;  // upper bound as text; empty = none
    int sortIndex = 0;  // place in the sort key from 1; 0 = not in the sort
    bool sortDescending = false;
    bool subTotal = false;  // kept in saved layouts only
    bool suppZero = false;  // hide records whose value is zero (N and I)
    EnqAlign align = EnqAlign::Left;
    char type = 'C';  // C text, D date, L flag, N amount, I whole number
    bool visible = true;
    int colIndex = 0;  // grid place when last saved
    int width = 0;     // display width in characters
};

struct EnquiryBook {
    int number = 0;
    std::string caption;      // of the form
    std::string_view table;   // the company table browsed
    std::string audType;      // audit books 2 to 4: the AUDTYPE shown; else empty
    std::string code;         // layout code ("U", "P", "A", "S", "E"; empty for payments)
    std::string description;  // layout description
    bool printable = false;   // the payments book offers the enquiry print
    std::vector<EnquiryColumn> columns;
};

// The names the enquiry resolves itself; no range, sort or total applies.
bool IsLookupColumn(std::string_view name);

// True for the book numbers the main window opens (1 to 7 and 9).
bool IsEnquiryBook(int book);

// The book set up as it opens: `week53` adds the USC_W53 column to the
// payment books (a payment for tax week 53 exists).  An unknown number
// gives a book with number 0 and no columns.
EnquiryBook EnquiryBookOf(int book, bool week53);

// The display width of a column when nothing else sets it: dates 10,
// amounts 12, whole numbers 6, text and flags `fieldLength` (at least 3).
int DefaultEnquiryWidth(char type, int fieldLength);

}  // namespace tv

// The enquiry books' columns, and what the user sets on them: ranges
// checked by type, the sort key, titles and status, and the saved layout
// file with its escapes, clearing and renumbering.

#include "output/enquiry/enquiry_layout.h"

#include <gtest/gtest.h>

#include "data/catalogue.h"
#include "enquiry_test_util.h"
#include "output/enquiry/enquiry_books.h"
#include "platform/values/text.h"

namespace {

using namespace tv;

using enqtest::Col;

TEST(EnquiryBooks, CaptionsCountsAndEveryColumnIsAFieldOfItsTable) {
    // Holds a book number, its caption, its column count without and with week 53, and the
    // extension of its saved layout files.
    struct Case {
        int book;
        const char* caption;
        std::size_t columns, withWeek53;
        const char* extension;
    };
    // Book 8 is absent on purpose. Only books 4 and 6 gain a column when week 53 is included.
    for (const Case& c : {Case{1, "Audit Trail - All Activity", 73, 73, "UBE"},
                          Case{2, "Audit Trail - General", 8, 8, "UBE"},
                          Case{3, "Audit Trail - Employee Details", 42, 42, "UBE"},
                          Case{4, "Audit Trail - Payments", 49, 50, "PBE"},
                          Case{5, "Enquiry - Employees", 27, 27, "ABE"},
                          Case{6, "Enquiry - Payments", 53, 54, "BE"},
                          Case{7, "Enquiry - Payroll Submissions", 41, 41, "SBE"},
                          Case{9, "Enquiry - Expense/Benefit Submissions", 21, 21, "EBE"}}) {
        const EnquiryBook b = EnquiryBookOf(c.book, false);
        EXPECT_EQ(b.caption, c.caption);
        EXPECT_EQ(b.columns.size(), c.columns) << c.book;
        EXPECT_EQ(EnquiryBookOf(c.book, true).columns.size(), c.withWeek53) << c.book;
        EXPECT_EQ(EnquiryLayoutExtension(b), c.extension);
        EXPECT_EQ(b.printable, c.book == 6);
        const CatalogueTable* table = FindCatalogueTable(b.table);
        ASSERT_NE(table, nullptr) << c.book;
        for (const EnquiryColumn& col : EnquiryBookOf(c.book, true).columns) {
            EXPECT_FALSE(col.label.empty()) << c.book << " " << col.name;
            // Lookup columns name no field of the book's table, so only the other columns must
            // match a field, ignoring case.
            if (IsLookupColumn(col.name)) continue;
            const bool found = std::any_of(
                table->fields.begin(), table->fields.end(),
                [&](const CatalogueField& f) { return SameNameIgnoringCase(f.name, col.name); });
            EXPECT_TRUE(found) << "book " << c.book << " has no field " << col.name;
        }
    }
    // An unknown book number gives an empty column list rather than failing.
    EXPECT_FALSE(IsEnquiryBook(8));
    EXPECT_TRUE(EnquiryBookOf(8, false).columns.empty());
    EXPECT_EQ(EnquiryLayoutFilter(EnquiryBookOf(5, false)), "Employees Enquiry Files (*.ABE)");
}

// The audit trail writes the annual cut-off as ACUTOFF1; a column over
// ACUTOFF would show blanks for every row.
TEST(EnquiryBooks, AuditBooksShowTheCutOffTheAuditTrailWrites) {
    for (int book : {1, 3}) {
        const EnquiryLayout l(EnquiryBookOf(book, false).columns);
        const EnquiryColumn& c = l.at(Col(l, "ACUTOFF1"));
        EXPECT_EQ(c.type, 'N');
        for (const EnquiryColumn& other : l.columns()) EXPECT_NE(other.name, "ACUTOFF");
    }
    // Fixed positions: in book 1 the cut-off is column 10, in book 3 it is column 9, each with its
    // own label.
    EXPECT_EQ(EnquiryLayout(EnquiryBookOf(1, false).columns).at(10).label, "Annual~Cutoff");
    EXPECT_EQ(EnquiryLayout(EnquiryBookOf(3, false).columns).at(9).label, "Ann. Cutoff");
}

TEST(EnquiryBooks, CaptionsBorrowedFromOtherBooks) {
    const EnquiryLayout six(EnquiryBookOf(6, false).columns);
    EXPECT_EQ(six.at(Col(six, "EMPNAME")).label, "First Name");   // book 7
    EXPECT_EQ(six.at(Col(six, "Gross_Pay")).label, "Gross Pay");  // book 1
    EXPECT_EQ(six.at(Col(six, "NETPAYPER")).label, "Net Pay");    // book 1
    EXPECT_EQ(six.at(Col(six, "EMPDEPT")).label, "Department");   // its own
    const EnquiryLayout one(EnquiryBookOf(1, false).columns);
    EXPECT_EQ(one.at(Col(one, "DIRECTOR")).label, "Director");  // book 3
    EXPECT_EQ(one.at(Col(one, "ACTPAY")).label, "Actual~ Pay");
    const EnquiryLayout four(EnquiryBookOf(4, true).columns);
    // In book 4 with week 53, the USC week-53 column sits directly before net pay.
    EXPECT_EQ(Col(four, "USC_W53") + 1, Col(four, "NETPAYPER"));
}

TEST(EnquiryLayoutRanges, BoundsAreCheckedByTypeAndZeroIsABound) {
    EnquiryLayout l(EnquiryBookOf(6, false).columns);
    const int net = Col(l, "NETPAYPER"), week = Col(l, "WEEKNO"), date = Col(l, "PAYDATE");
    // Zero is a bound of its own, not "none".
    EXPECT_FALSE(l.setRange(net, "0", "", false));
    EXPECT_EQ(l.at(net).lower, "0");
    // The title joins the label to the bounds; the lower bound 0 is shown in it.
    EXPECT_EQ(l.title(net), "Net Pay~~0~");
    EXPECT_FALSE(l.setRange(net, "", "", false));
    EXPECT_EQ(l.at(net).lower, "");
    // Refused bounds change nothing.
    EXPECT_FALSE(l.setRange(net, "-10.50", "1,234.56", true));
    // Each of the four is refused. They are text after a number, a fraction in the integer week
    // column, a date that does not exist, and a week followed by other characters. After each
    // refusal, net pay's accepted bounds are unchanged.
    for (auto [col, lower] : {std::pair{net, "12\" .OR. .T."}, std::pair{week, "2.5"},
                              std::pair{date, "31/02/2025"}, std::pair{week, "1;DROP"}})
        EXPECT_TRUE(l.setRange(col, lower, "", false)) << lower;
    EXPECT_EQ(l.at(net).lower, "-10.50");
    EXPECT_TRUE(l.at(net).suppZero);
    // The title now carries no bounds, only the suppression word; the bounds are not cleared by
    // this.
    EXPECT_EQ(l.title(net), "Net Pay~~~Non-Zero");
    // No range on flags or lookup names; no sort on lookup names.
    EXPECT_EQ(l.setRange(Col(l, "EEKPSCHQ"), "Y", "", false), std::string(kNoRangeMessage));
    EXPECT_EQ(l.setRange(Col(l, "EMPNAME"), "A", "", false), std::string(kNoRangeMessage));
    EXPECT_EQ(l.addToSort(Col(l, "EMPLNAME")), std::string(kNoSortMessage));
    // Zero suppression is for numbers only.
    EXPECT_FALSE(l.setRange(date, "01/01/2025", "", true));
    EXPECT_FALSE(l.at(date).suppZero);
    // Clearing drops both bounds and zero suppression together.
    l.clearRange(net);
    EXPECT_EQ(l.at(net).lower, "");
    EXPECT_FALSE(l.at(net).suppZero);
}

TEST(EnquiryLayoutSort, RemovingAPositionMovesTheLaterOnesDown) {
    EnquiryLayout l(EnquiryBookOf(6, false).columns);
    const int emp = Col(l, "EMPNO"), week = Col(l, "WEEKNO"), net = Col(l, "NETPAYPER");
    EXPECT_EQ(l.sortStatus(), "Current Sort : <Natural Order>");
    // The first add puts a column last in the sort as ascending; adding it again flips it to
    // descending without adding a second key.
    l.addToSort(emp);
    l.addToSort(week);
    l.addToSort(net);
    l.addToSort(net);  // again: descending
    EXPECT_EQ(l.sortStatus(), "Current Sort : Emp No.+Week No.+Net Pay (descending)");
    // Removing position 2 shifts net pay from 3 to 2, so positions stay numbered from 1 without
    // gaps.
    l.removeFromSort(week);
    EXPECT_EQ(l.at(net).sortIndex, 2);
    EXPECT_EQ(l.sortKeys(), 2);
    EXPECT_EQ(l.sortOrder(), (std::vector<int>{emp, net}));
    EXPECT_EQ(l.sortStatus(), "Current Sort : Emp No.+Net Pay (descending)");
}

TEST(EnquiryLayoutFile, RoundTripKeepsSemicolonsQuotesAndBackslashes) {
    EnquiryLayout l(EnquiryBookOf(5, false).columns);
    // Between them these cover escaping in a label and in a bound, a zero-suppressed amount, a
    // two-key sort and a hidden column.
    const int last = Col(l, "LNAME"), addr = Col(l, "ADDR1"), pay = Col(l, "BASICPAY");
    l.at(last).label = "Name; \"last\" \\ part";
    ASSERT_FALSE(l.setRange(last, "O'Brien;", "Z\"", false));
    ASSERT_FALSE(l.setRange(pay, "0", "", true));
    l.addToSort(pay);
    l.addToSort(pay);
    l.addToSort(last);
    l.setVisible(addr, false);
    const std::string text = l.layoutText();
    // In the line, semicolons and backslashes inside a label or bound are escaped with a
    // backslash, while double quotes are written as they are. The 2 is the last name's place in
    // the sort, after basic pay.
    EXPECT_NE(text.find("C;LNAME;Name\\; \"last\" \\\\ part;O'Brien\\;;Z\";2;N;N;L;C;Y;5;"),
              std::string::npos)
        << text;

    EnquiryLayout back(EnquiryBookOf(5, false).columns);
    // The returned list holds one entry per line that could not be applied; empty means every line
    // was taken.
    EXPECT_TRUE(back.loadLayoutText(text).empty());
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(back.at(i).label, l.at(i).label);
        EXPECT_EQ(back.at(i).lower, l.at(i).lower);
        EXPECT_EQ(back.at(i).upper, l.at(i).upper);
        EXPECT_EQ(back.at(i).sortIndex, l.at(i).sortIndex);
        EXPECT_EQ(back.at(i).sortDescending, l.at(i).sortDescending);
        EXPECT_EQ(back.at(i).suppZero, l.at(i).suppZero);
        EXPECT_EQ(back.at(i).visible, l.at(i).visible);
    }
}

// A column the file does not name is hidden and must neither filter nor
// sort; the positions read are renumbered from 1.
TEST(EnquiryLayoutFile, LoadingClearsHiddenColumnsAndRenumbersTheSort) {
    // This state is set before the load, so the test shows that loading clears it for columns the
    // file does not name.
    EnquiryLayout l(EnquiryBookOf(6, false).columns);
    const int emp = Col(l, "EMPNO"), week = Col(l, "WEEKNO"), net = Col(l, "NETPAYPER");
    ASSERT_FALSE(l.setRange(emp, "2", "3", false));
    l.addToSort(emp);
    ASSERT_FALSE(l.setRange(Col(l, "TAXPDPER"), "", "", true));
    // Only lines starting with C are column lines, so the X line leaves employee number unnamed.
    // The file's sort positions 5 and 9 come back as 1 and 2, and the D on 9 makes net pay
    // descending.
    const auto problems = l.loadLayoutText(
        "C;WEEKNO;Week;2;4;5;N;N;R;I;Y;1;6\r\n"
        "C;NETPAYPER;Net;;;9D;N;N;R;N;Y;2;12\r\n"
        "X;EMPNO;ignored;1;1;1;N;N;R;I;Y;3;6\r\n");
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(l.at(emp).visible);
    EXPECT_EQ(l.at(emp).lower, "");
    EXPECT_EQ(l.at(emp).sortIndex, 0);
    // Zero suppression on a column the file does not name is cleared as well as its bounds.
    EXPECT_FALSE(l.at(Col(l, "TAXPDPER")).suppZero);
    EXPECT_EQ(l.at(week).sortIndex, 1);
    EXPECT_EQ(l.at(net).sortIndex, 2);
    EXPECT_TRUE(l.at(net).sortDescending);
    EXPECT_EQ(l.sortKeys(), 2);
    EXPECT_EQ(l.at(week).lower, "2");
    // A file naming nothing of the book hides every column.
    const auto none = l.loadLayoutText("C;NOSUCH;x;;;0;N;N;L;C;Y;1;5\r\n");
    EXPECT_EQ(none.size(), 1u);
    for (const EnquiryColumn& c : l.columns()) EXPECT_FALSE(c.visible);
}

// A hand-edited file cannot smuggle anything but a value of the column's
// type: bounds that are not amounts are left out, the type letter stays
// the book's.
TEST(EnquiryLayoutFile, BoundsAreValidatedByTypeOnLoad) {
    EnquiryLayout l(EnquiryBookOf(6, false).columns);
    const int net = Col(l, "NETPAYPER"), emp = Col(l, "EMPNO");
    // The bound with text after the 0 and the non-numeric upper bound "abc" make the two problems.
    // The date bound is accepted, and the C in net pay's type place is not taken.
    const auto problems = l.loadLayoutText(
        "C;NETPAYPER;Net;0 .OR. .T.;;0;N;N;R;C;Y;1;12\n"
        "C;EMPNO;Emp;1;abc;0;N;N;R;I;Y;2;6\n"
        "C;PAYDATE;Date;01/01/2025;;0;N;N;L;D;Y;3;10\n"
        "\n"
        "C;WEEKNO;after the blank line;1;;0;N;N;R;I;Y;4;6\n");
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_EQ(l.at(net).lower, "");
    EXPECT_EQ(l.at(net).type, 'N');
    EXPECT_TRUE(l.at(net).visible);
    EXPECT_EQ(l.at(emp).lower, "");
    EXPECT_EQ(l.at(Col(l, "PAYDATE")).lower, "01/01/2025");
    // Reading stops at the blank line, so the week column named after it stays hidden.
    EXPECT_FALSE(l.at(Col(l, "WEEKNO")).visible);
}

}  // namespace

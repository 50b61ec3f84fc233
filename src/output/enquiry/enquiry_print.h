#pragma once
// The printed payments enquiry: the current enquiry (its ranges, order,
// visible columns and alignments) as a fixed-column text report with an
// optional sub-total on one sort column and grand totals, and the same
// figures as a table of typed cells for export.
//
// Every column has one width, used by its headings, its detail lines and
// its total lines alike: the larger of its display width, its two heading
// parts and the widest figure it prints, so headings sit over their
// figures and no amount loses a digit.  Text wider than its column is cut
// (keeping its first characters).  A sub-total's label ("Subtotal for "
// the group value, a blank, the description value of the group's last
// record) and the grand total's ("Grand Totals") stand on a line of their
// own above their totals line, so every total sits under its column.
//
// A sub-total's group is the run of records whose sub-total value has
// one EnquiryTextKey, as the sort brought them together; its label shows
// the group's first value in capitals.
//
// Amounts total as exact money, whole-number columns as whole numbers;
// the employee number and the name columns are never totalled.  Sub-totals
// start again at zero after each sub-total; the last group always gets its
// sub-total.  "Show Totals Only ?" leaves out the detail lines and the
// rules around sub-totals.

#include <QString>
#include <QStringList>
#include <vector>

#include "output/enquiry/enquiry_view.h"
#include "output/export/export_table.h"
#include "output/report/recorded_pages.h"
#include "output/report/text_report.h"

namespace tv {

inline constexpr const char* kNoSubTotalEntry = " <No Sub-Total> ";
inline constexpr const char* kNothingToReportMessage = "Nothing found to report !";

// The entries of "Field to sub-total": " <No Sub-Total> ", then each sort
// column as its position, ". " and its caption, in sort order; `columns`
// gets the column of each entry (-1 for the first).
QStringList SubTotalEntries(const EnquiryLayout& layout, std::vector<int>* columns);
// The entries of "Additional Subtotal Description": each visible text
// column as its number from 0 right-aligned in two, a blank and its
// caption; `columns` gets the column of each entry.
QStringList DescriptionEntries(const EnquiryLayout& layout, std::vector<int>* columns);

struct EnquiryPrintChoice {
    int subTotalColumn = -1;     // a sort column, or -1
    int descriptionColumn = -1;  // a visible text column, or -1
    bool totalsOnly = false;
};

using EnquiryPrintLine = TextReportLine;

struct EnquiryPrint {
    QString heading4, heading5;  // the two lines of column headings
    // Where each column sits in a line: its first character and its width
    // with the blank after it.
    using Span = TextReport::Span;
    std::vector<Span> spans;
    // The leading columns that name a row (employee number, names, dates):
    // repeated on every page band when the columns need more than one.
    int labelColumns = 0;
    std::vector<EnquiryPrintLine> lines;
    ExportTable cells;  // headings, then a row per detail, label and total line
    int records = 0;    // records read
};

EnquiryPrint BuildEnquiryPrint(const EnquiryView& view, const EnquiryPrintChoice& choice);

// The report's lines as plain text (rules as "-" and "=" across the
// width): what the golden files hold.
QString EnquiryPrintText(const EnquiryPrint& print);

// The report as the preview shows and prints it: heading 1 the company,
// heading 2 the title, headings 4 and 5 the column headings.
TextReport EnquiryTextReport(const EnquiryPrint& print, const QString& companyName,
                             const QString& title);

}  // namespace tv

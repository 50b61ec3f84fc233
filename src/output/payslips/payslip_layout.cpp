/*
 * Draws one payslip onto a PageCanvas from a PayslipData, using one of two caption sets, English
 * or Irish, that share every position and style. DrawPayslip calls a fixed series of block
 * routines, each drawing at hard-coded coordinates between the left edge 30 and the right edge
 * 582. The figures come from the payslip_fields functions (DispIntDescrip, PrintedPayLines,
 * DeductionColumns, the totals), so this code only places text, frames and lines. The routines
 * read only the slip and the captions and share no state, so the drawing needs no setup beyond
 * choosing the captions.
 */
#include "output/payslips/payslip_layout.h"

#include <QString>
#include <QStringList>

namespace tv {

namespace {

// The fields are set in the declaration order of PayslipLayoutCaptions, and the array sizes (9
// strip, 7 period, 8 year-to-date, 6 summary) match the loop counts below. Moving an entry puts
// its caption above another figure.
const PayslipLayoutCaptions kEnglish{
    "Employer Registered No: ",
    "Name: ",
    "Date: ",
    {"PPS No:", "Last Name", "Department", "Emp. No", "Rate", "Cut-off", "PRSI Class", "Tax Credit",
     "Basis"},
    "Pay Details",
    "Description",
    "Unit",
    "Amount",
    "Current Period",
    "Current Payment / Period",
    "Includes holiday pay",
    {"Taxable\nPay", "Net\nTaxable", "Income\nTax", "PRSI\nEE", "PRSI\nER", "PRSI\nTot", "USC"},
    "Year to Date Totals",
    {"Gross Pay", "Net Taxable", "Cum Tax", "Net Pay", "PRSI EE", "PRSI ER", "PRSI Total", "USC"},
    "Other Deductions",
    "Pay Summary",
    {"Gross Pay", "Tax PRSI USC", "Net Pay", "Deds.", "Non Gross", "Actual Pay"},
};

// Same field order and array sizes as kEnglish; only the texts differ, which lets both languages
// share every drawing routine.
const PayslipLayoutCaptions kIrish{
    "Uimh. Chlár. an Fhostóra: ",
    "Anim: ",
    "Dáta: ",
    {"D'uimhir PSP", "Sloinne", "Roinn", "Emp. No", "Ráta", "Gearradh\namach", "Aicme ÁSPC",
     "Creidiúint\nCánach", "Bunús"},
    "Sonruithe Phá",
    "Cur síos",
    "Aonad",
    "Méid",
    "Tréimhse reatha",
    "Íocaíocht/Tréimhse reatha",
    "Pá saoire san áireamh",
    {"Pá\ninch.", "Glan\ninch.", "Cáin\nIoncaim", "ÁSPC an\nFhostaí", "ÁSPC an\nFhostóra",
     "Iomlán an\nÁSPC", "USC"},
    "Iomlán go dtí seo i mbliana",
    {"Pá comhláin", "Glan incháinithe", "Cáin charnach", "Pá iomlán", "ÁSPC an Fhostaí",
     "ÁSPC an Fhostóra", "Iomlán an ÁSPC", "USC Ioncaim"},
    "Lagh. Neamh-statúideacha",
    "Achoimre Phá",
    {"Pá comhláin", "Imat  PIÁS USC", "Pá iomlán", "Aisbhaintí", "Neamh iomlán", "Pá tirim"},
};

// fromStdString reads the bytes as UTF-8, so names with accents print as characters.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// Every printed sum goes through AmountText, so all blocks show the same "#,##0.00" format.
QString Amount(Money m) {
    return Q(AmountText(m));
}

// Text styles shared by the blocks; kStripCaption also sets the caption of the last pay summary
// row.
const TextStyle kStripCaption{8, true, true};
const TextStyle kBlockCaption{9, false, true};
const TextStyle kHeading{10, true, false};
const TextStyle kBox{12, true, false};
const TextStyle kSmallAmount{8, false, false};
const TextStyle kValue{10, false, false};
const TextStyle kFooter{8, true, true};

// Horizontal page bounds; kWidth (552) is the span of the top boxes, the employee strip and the
// footer rule.
constexpr double kLeft = 30;
constexpr double kRight = 582;
constexpr double kWidth = kRight - kLeft;

// A caption that may be set in two lines ("\n").
void Caption(PageCanvas& page, const QRectF& box, TextAlign align, const TextStyle& style,
             const std::string& text) {
    // A caption with no "\n" splits into one line and keeps the whole box.
    const QStringList lines = Q(text).split('\n');
    // The box height is shared evenly: "Taxable\nPay" in a 22-high box gives two 11-high lines.
    const double h = box.height() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
        page.text(QRectF(box.x(), box.y() + i * h, box.width(), h), align, style, lines[i]);
}

// Company name on the left and registration number on the right, then four framed boxes in a row
// (name, period description, pay index, date).
void TopLines(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c,
              PayslipLanguage lang) {
    page.text(QRectF(kLeft, 24, 300, 16), TextAlign::Left, kHeading, Q(s.companyName));
    page.text(QRectF(330, 24, kRight - 330, 16), TextAlign::Right, kValue,
              Q(c.employerRegNo + s.employerRegNo));
    const double y = 44, h = 22;
    // 230 + 150 + 52 + 120 = 552 = kWidth, so the last box ends exactly at kRight.
    const double widths[4] = {230, 150, 52, 120};
    const QString texts[4] = {Q(c.name + s.employee.firstName + " " + s.employee.lastName),
                              Q(DispIntDescrip(s.payment, lang)), Q(s.payment.payNdx),
                              Q(c.date + s.payment.payDate.toDmy())};
    double x = kLeft;
    for (int i = 0; i < 4; ++i) {
        page.frame(QRectF(x, y, widths[i], h));
        // Text is inset 4 on each side so it does not touch the frame.
        page.text(QRectF(x + 4, y, widths[i] - 8, h), TextAlign::Left, kBox, texts[i]);
        x += widths[i];
    }
}

// The strip's nine column widths also add up to 552. Each column has a caption (up to two lines in
// its top 20 units) over its value at y + 23.
void EmployeeStrip(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c) {
    const double y = 72, h = 40;
    page.frame(QRectF(kLeft, y, kWidth, h));
    const double widths[9] = {62, 90, 70, 42, 62, 62, 70, 56, 38};
    const PayslipPayment& p = s.payment;
    // The order must match c.strip: PPS, last name, department, employee number, rate (basicPay),
    // cut-off, PRSI class, tax credit, basis.
    const QString values[9] = {
        Q(s.employee.ppsn),       Q(s.employee.lastName), Q(s.employee.department),
        QString::number(p.empNo), Amount(p.basicPay),     Amount(p.stdCutOff),
        Q(DispPRSIClasses(p)),    Amount(p.stdTxCrd),     Q(p.taxBasis)};
    double x = kLeft;
    for (int i = 0; i < 9; ++i) {
        Caption(page, QRectF(x + 2, y + 2, widths[i] - 4, 20), TextAlign::Left, kStripCaption,
                c.strip[i]);
        page.text(QRectF(x + 2, y + 23, widths[i] - 4, 14), TextAlign::Left, kValue, values[i]);
        x += widths[i];
    }
}

// The frame is 15 × 11 + 4 = 169 high, enough for kPayLineRows rows of 11. PrintedPayLines never
// returns more than 15 lines (the extra lines fold into "Other"), so no row falls below the frame.
void PayDetails(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c) {
    const double x = kLeft, y = 118, w = 240;
    page.text(QRectF(x, y, w, 14), TextAlign::Left, kHeading, Q(c.payDetails));
    page.text(QRectF(x + 10, y + 14, 120, 12), TextAlign::Left, kBlockCaption, Q(c.description));
    page.text(QRectF(x + 130, y + 14, 50, 12), TextAlign::Right, kBlockCaption, Q(c.unit));
    page.text(QRectF(x + 180, y + 14, 58, 12), TextAlign::Right, kBlockCaption, Q(c.amount));
    page.frame(QRectF(x, y + 28, w, 15 * 11 + 4));
    double ly = y + 30;
    for (const PayslipPayLine& l : PrintedPayLines(s.payLines)) {
        // A benefit-in-kind line gets "*" in its own narrow column, and any other line gets a
        // blank.
        page.text(QRectF(x + 2, ly, 8, 11), TextAlign::Left, kSmallAmount, l.bik ? "*" : " ");
        page.text(QRectF(x + 10, ly, 120, 11), TextAlign::Left, kSmallAmount, Q(l.desc));
        page.text(QRectF(x + 130, ly, 50, 11), TextAlign::Right, kSmallAmount, Amount(l.units));
        page.text(QRectF(x + 180, ly, 56, 11), TextAlign::Right, kSmallAmount, Amount(l.total));
        ly += 11;
    }
}

// When ShowsPeriodToDate holds, the heading changes and the frame grows from 42 to 54 to make room
// for a second row of figures at y + 55.
void CurrentPeriod(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c,
                   PayslipLanguage lang) {
    const PayslipPayment& p = s.payment;
    const double x = 280, y = 118, w = kRight - x;
    const bool ptd = ShowsPeriodToDate(p);
    page.text(QRectF(x, y, 150, 14), TextAlign::Left, kHeading,
              Q(ptd ? c.currentPaymentPeriod : c.currentPeriod));
    // The note appears only when the time sheet has holiday periods; HolPayMsg adds e.g. " (3
    // Weeks)", worked out from p.payType.
    if (s.holidayPeriods != 0)
        page.text(QRectF(x + 150, y, w - 150, 14), TextAlign::Right, kBlockCaption,
                  Q(c.includesHolidayPay + HolPayMsg(s.holidayPeriods, p.payType, lang)));
    // Seven equal columns over 302 units, each about 43.1 wide.
    const double cw = w / 7;
    const Money values[7] = {GrossTaxablePay(p), p.txlPayPer, p.taxPdPer, p.eeRsi, p.erRsi,
                             p.totRsi,           p.uscPaid};
    // toDate[0] is an empty Money and is never printed, because the second row skips column 0.
    const Money toDate[7] = {Money(),    p.ptTxlPay, p.ptTaxPaid,
                             p.ptEePrsi, p.ptErPrsi, PeriodToDateTotalPrsi(p),
                             p.ptUscPaid};
    page.frame(QRectF(x, y + 16, w, ptd ? 54 : 42));
    for (int i = 0; i < 7; ++i) {
        Caption(page, QRectF(x + i * cw, y + 17, cw - 2, 22), TextAlign::Right, kBlockCaption,
                c.periodColumns[i]);
        page.text(QRectF(x + i * cw, y + 41, cw - 2, 14), TextAlign::Right, kValue,
                  Amount(values[i]));
        if (ptd && i > 0)
            page.text(QRectF(x + i * cw, y + 55, cw - 2, 14), TextAlign::Right, kValue,
                      Amount(toDate[i]));
    }
}

// The contribution line is drawn only when PRSA plus every pension ERCONT is not zero; with
// pension 40.00 and no PRSA it shows PRSA as 0.00. The kept-cheque note does not depend on it and
// sits just below.
void EmployerContribution(PageCanvas& page, const PayslipData& s) {
    const double x = 280, y = 190, w = kRight - x;
    const PayslipPayment& p = s.payment;
    if (!EmployerTotalContribution(p, s.deductions).isZero()) {
        page.frame(QRectF(x, y, w, 16));
        page.text(QRectF(x + 4, y, 110, 16), TextAlign::Left, kBlockCaption,
                  "Employer Contribution");
        page.text(QRectF(x + 116, y, 40, 16), TextAlign::Left, kBlockCaption, "Pension:");
        page.text(QRectF(x + 150, y, 60, 16), TextAlign::Right, kValue,
                  Amount(EmployerPensionContribution(s.deductions)));
        page.text(QRectF(x + 216, y, 34, 16), TextAlign::Left, kBlockCaption, "PRSA:");
        page.text(QRectF(x + 240, y, 58, 16), TextAlign::Right, kValue, Amount(p.prsaEr));
    }
    if (p.keptSwCheque)
        page.text(QRectF(x, y + 17, w, 12), TextAlign::Left, kBlockCaption,
                  "* Employee kept Benefit Cheque");
}

// Eight figures in a 4 × 2 grid, where i % 4 gives the column and i / 4 the row. For example, i =
// 5 (PRSI ER) lands in column 1 of the second row, 28 units lower.
void YearToDate(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c) {
    const PayslipPayment& p = s.payment;
    const double x = 280, y = 222, w = kRight - x;
    page.text(QRectF(x, y, w, 14), TextAlign::Left, kHeading, Q(c.yearToDate));
    page.frame(QRectF(x, y + 15, w, 56));
    const Money values[8] = {p.gpToDate, p.netTxlPayTd, p.cumTxPd,  p.netPayTd,
                             p.eeRsiTd,  p.erRsiTd,     p.totRsiTd, p.cumPdLevy};
    const double cw = w / 4;
    for (int i = 0; i < 8; ++i) {
        const double cx = x + (i % 4) * cw;
        const double cy = y + 16 + (i / 4) * 28;
        page.text(QRectF(cx + 2, cy, cw - 4, 12), TextAlign::Right, kBlockCaption,
                  Q(c.yearToDateCaptions[i]));
        page.text(QRectF(cx + 2, cy + 12, cw - 4, 14), TextAlign::Right, kValue, Amount(values[i]));
    }
}

// DispDB_NonTax "N" hides the social welfare line, "Y" gives the plain caption, and any other
// value ("K") gets the starred caption that goes with the kept-cheque note.
void Deductions(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c) {
    const PayslipPayment& p = s.payment;
    const double x = kLeft, y = 316, w = 300;
    const std::string sw = DispDB_NonTax(p);
    if (sw != "N") {
        page.text(QRectF(x, y, 130, 14), TextAlign::Left, kBlockCaption,
                  sw == "Y" ? "Social Welfare Benefit" : "* SW Benefit ");
        page.text(QRectF(x + 130, y, 70, 14), TextAlign::Right, kValue, Amount(p.dbNonTax));
    }
    page.text(QRectF(x, y + 16, w, 14), TextAlign::Left, kHeading, Q(c.otherDeductions));
    // Six boxes of 50 units are always framed; only as many as DeductionColumns returns are
    // filled.
    const double cw = w / kDeductionColumns;
    // bikAmt lets a benefit in kind appear as its own "*BIK" column.
    const std::vector<DeductionColumn> cols = DeductionColumns(s.deductions, p.bikAmt);
    for (int i = 0; i < kDeductionColumns; ++i) {
        const QRectF box(x + i * cw, y + 32, cw, 32);
        page.frame(box);
        if (i < static_cast<int>(cols.size())) {
            page.text(QRectF(box.x() + 2, box.y() + 1, cw - 4, 14), TextAlign::Left, kSmallAmount,
                      Q(cols[static_cast<std::size_t>(i)].desc));
            page.text(QRectF(box.x() + 2, box.y() + 16, cw - 4, 14), TextAlign::Right, kSmallAmount,
                      Amount(cols[static_cast<std::size_t>(i)].amount));
        }
    }
}

// Six rows of 13 in a frame of 6 × 13 + 4. The values follow the order of summaryCaptions.
void PaySummary(PageCanvas& page, const PayslipData& s, const PayslipLayoutCaptions& c) {
    const PayslipPayment& p = s.payment;
    const double x = 400, y = 300, w = kRight - x;
    page.text(QRectF(x, y, w, 14), TextAlign::Left, kHeading, Q(c.paySummary));
    page.frame(QRectF(x, y + 15, w, 6 * 13 + 4));
    const Money values[6] = {p.grossPay, StatDeds(p),       p.netPayPer,
                             TotDeds(p), NetNonGrossPay(p), p.actPay};
    for (int i = 0; i < 6; ++i) {
        const double ly = y + 17 + i * 13;
        // The last row (actual pay) is set apart with its own caption and amount styles.
        const TextStyle amount = i == 5 ? TextStyle{8, true, false} : kSmallAmount;
        page.text(QRectF(x + 4, ly, 100, 13), TextAlign::Left,
                  i == 5 ? kStripCaption : kBlockCaption, Q(c.summaryCaptions[i]));
        page.text(QRectF(x + 100, ly, w - 104, 13), TextAlign::Right, amount, Amount(values[i]));
    }
}

// The payment's note sits at the left and the fixed name at the right, with a rule across the full
// width 14 units below.
void Footer(PageCanvas& page, const PayslipData& s) {
    const double y = 402;
    page.text(QRectF(kLeft, y, 380, 12), TextAlign::Left, kSmallAmount, Q(s.payment.note));
    page.text(QRectF(420, y, kRight - 420, 12), TextAlign::Right, kFooter, "Tallyvane Payroll");
    page.line(QPointF(kLeft, y + 14), QPointF(kRight, y + 14));
}

}  // namespace

// Any language other than Irish gets the English captions.
const PayslipLayoutCaptions& LayoutCaptions(PayslipLanguage language) {
    return language == PayslipLanguage::Irish ? kIrish : kEnglish;
}

// The captions are chosen once and passed down. The language also goes to TopLines and
// CurrentPeriod, because DispIntDescrip and HolPayMsg build language-dependent text outside the
// caption table.
void DrawPayslip(PageCanvas& page, const PayslipData& slip, PayslipLanguage language) {
    const PayslipLayoutCaptions& c = LayoutCaptions(language);
    TopLines(page, slip, c, language);
    EmployeeStrip(page, slip, c);
    PayDetails(page, slip, c);
    CurrentPeriod(page, slip, c, language);
    EmployerContribution(page, slip);
    YearToDate(page, slip, c);
    Deductions(page, slip, c);
    PaySummary(page, slip, c);
    Footer(page, slip);
}

}  // namespace tv

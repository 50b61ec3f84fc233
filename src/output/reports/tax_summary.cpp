/*
 * Gathers the payments of the chosen pay periods and prints them as the summary tax deduction
 * report. LoadTaxSummary reads the first account record and walks the payment table in
 * employee-week order, keeping only payments PaymentInPeriod accepts. It turns each into a line
 * with the employee's name and folds that payment's deductions into nominal lines through
 * AddToNominal, then sorts and totals them. TaxSummaryPages draws the result with a ReportWriter
 * in landscape inches: a heading on each page, one row per payment and the totals, then a fresh
 * page with the accounting and nominal summaries, recorded and returned as pages.
 */
#include "output/reports/tax_summary.h"

#include <QStringList>
#include <algorithm>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/report/format_mask.h"
#include "output/report/report_writer.h"
#include "output/report/text_metrics.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Amount(Money m) {
    return FormatMask(QStringLiteral("#,##0.00"), m);
}

QString Text(const std::string& s) {
    return QString::fromStdString(TrimBlanks(s));
}

// A non-blank code matches on code alone, so different descriptions share its line under the first
// one seen. A blank code matches only blank-code lines with the same description. A miss appends a
// zeroed line, which can move the vector's storage.
NominalLine& Find(std::vector<NominalLine>& lines, const std::string& code,
                  const std::string& desc) {
    for (NominalLine& l : lines) {
        if (!code.empty() ? l.code == code : (l.code.empty() && l.desc == desc)) return l;
    }
    lines.push_back({code, desc, {}, {}});
    return lines.back();
}

FontSpec Arial(double points, bool bold) {
    FontSpec f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

void SetTabs(ReportWriter& w, std::initializer_list<std::pair<Justify, double>> tabs) {
    w.clearTabs();
    for (const auto& [justify, pos] : tabs) w.setTab(justify, pos);
}

const Justify L = Justify::Left, R = Justify::Right, C = Justify::Center;

constexpr double kDetailPt = 8;

// The room between the margins in inches (known once the document runs).
double Usable(const ReportWriter& w) {
    return double(w.rightMargin() - w.leftMargin()) / w.resolution();
}

// The detail columns, in inches from the left margin: the number and the
// name at the left, ten amounts right-aligned towards the right margin,
// each as wide as the largest amount, and the class centred at the end,
// so every column stays on the page whatever the paper.  Gives the
// room of the name.
double DetailTabs(ReportWriter& w) {
    const double usable = Usable(w);
    // One amount column is the width of the widest expected amount at 8 points, converted from
    // points to inches, plus 0.06 inch of padding.
    const double amount =
        TextWidthPt(Arial(kDetailPt, false), QStringLiteral("-9,999,999.99")) / 72.0 + 0.06;
    const double cls = 0.45, name = 0.45;
    std::vector<std::pair<Justify, double>> tabs{{L, 0}, {L, name}};
    const double lastRight = usable - cls;
    // Tabs 3 to 12 are right edges spaced one amount apart, the last ending 0.45 inch before the
    // margin. With 9 inches usable and amounts 0.7 wide, they run from 2.25, 2.95 and so on to
    // 8.55.
    for (int i = 0; i < 10; ++i) tabs.push_back({R, lastRight - (9 - i) * amount});
    tabs.push_back({C, usable - cls / 2});
    w.clearTabs();
    for (const auto& [justify, pos] : tabs) w.setTab(justify, pos);
    // The name's room runs from its tab to the left edge of the first amount; in the case above
    // that is 2.25 - 0.7 - 0.45 = 1.1 inches.
    return tabs[2].second - amount - name;
}

// Text of `font` set smaller, down to 6 points, until it fits `inches`.
FontSpec Fitted(FontSpec font, const QString& text, double inches) {
    // Steps down half a point at a time and stops at 6 points even if the text still does not fit,
    // leaving the rest to WrapText.
    while (font.pointSize > 6 && TextWidthPt(font, text) > inches * 72.0)
        font.pointSize = std::max(6.0, font.pointSize - 0.5);
    return font;
}

// Runs once for the first page and again, through the new-page hook, at the top of each later
// page. It leaves the 8-point regular font and the detail tabs set, so rows resume unchanged after
// a page break.
void Heading(ReportWriter& w, const TaxSummary& s, const ReportPeriodChoice& choice, Date printed) {
    w.setFont(Arial(12, true));
    w.home(Justify::Left);
    const QString date = QStringLiteral("Date ") + QString::fromStdString(printed.toDmy());
    // The title is centred between the margins and keeps clear of the date.
    const double dateInches = TextWidthPt(w.font(), date) / 72.0 + 0.1;
    // The title's room is the usable width less the date's width on both sides, so centred text
    // never reaches the date: 9 inches with a 1.2-inch date leaves 6.6.
    const double room = Usable(w) - 2 * dateInches;
    w.print(date);
    const QString title =
        QStringLiteral("Summary Tax Deduction report -  ") + s.accounts.companyName;
    w.setFont(Fitted(Arial(12, true), title, room));
    for (const QString& line : WrapText(w.font(), title, room * 72.0)) {
        w.printCenter(line);
        w.nextLine();
    }
    const QString period = PeriodHeading(choice, QStringLiteral("Tax week No: "));
    w.setFont(Fitted(Arial(12, true), period, Usable(w)));
    for (const QString& line : WrapText(w.font(), period, Usable(w) * 72.0)) {
        w.printCenter(line);
        w.nextLine();
    }
    w.drawDblLine();
    w.setFont(Arial(kDetailPt, true));
    DetailTabs(w);
    // Thirteen headings go to tabs 1 to 13; the second line completes Emp No and the three Cum
    // headings at tabs 5 to 7.
    const char* heads[] = {"Emp",     "Name", "Gross Pay", "BIK",    "Cum",     "Cum",  "Cum",
                           "Cum Tax", "Tax",  "USC",       "EE RSI", "Tot RSI", "Class"};
    w.nextLine();
    for (int i = 0; i < 13; ++i) w.printTab(i + 1, QString::fromLatin1(heads[i]));
    w.nextLine();
    w.printTab(1, QStringLiteral("No"));
    w.printTab(5, QStringLiteral("Gross"));
    w.printTab(6, QStringLiteral("Credit"));
    w.printTab(7, QStringLiteral("Cutoff"));
    w.nextLine();
    w.drawLine();
    w.nextLine();
    w.setFont(Arial(kDetailPt, false));
}

void AccountingSummary(ReportWriter& w, const TaxSummary& s, const ReportPeriodChoice& choice) {
    const TaxSummaryTotals& t = s.totals;
    // Fixed positions in inches, unlike the detail tabs: tab 6 at 6.1 starts the employee-cost
    // half, and tab 9 right-aligns its amounts.
    SetTabs(w, {{L, 0},
                {L, 0.6},
                {R, 3.1},
                {R, 4.1},
                {R, 5.1},
                {L, 6.1},
                {R, 7.1},
                {R, 8.1},
                {R, 8.9},
                {R, 9.8},
                {R, 10.7}});
    // Only the period words are taken from AccountingSummaryTitle, so both titles name the same
    // periods, such as Week 5; Month 2.
    const QString period =
        AccountingSummaryTitle(choice).mid(QStringLiteral("Accounting Summary For ").size());
    // Each title keeps to its half of the page: set smaller, then wrapped.
    const double half = 6.1, usable = Usable(w);
    const QString left = QStringLiteral("Accounting Summary For ") + period;
    const QString right = QStringLiteral("Employee Cost Summary for ") + period;
    const FontSpec leftFont = Fitted(Arial(12, true), left, half - 0.1);
    const FontSpec rightFont = Fitted(Arial(12, true), right, usable - half);
    const QStringList leftLines = WrapText(leftFont, left, (half - 0.1) * 72.0);
    const QStringList rightLines = WrapText(rightFont, right, (usable - half) * 72.0);
    // The two titles print side by side, one line of each per row, for as many rows as the longer
    // title needs.
    for (qsizetype i = 0; i < std::max(leftLines.size(), rightLines.size()); ++i) {
        w.home(Justify::Left);
        w.setFont(leftFont);
        if (i < leftLines.size()) w.print(leftLines[i]);
        w.setFont(rightFont);
        if (i < rightLines.size()) w.printTab(6, rightLines[i]);
        w.nextLine();
    }
    w.setFont(Arial(10, false));
    w.drawLine();
    w.nextLine();
    w.setFontBold(true);
    const std::pair<int, const char*> heads[] = {{1, "A/C No"}, {2, "Description"}, {3, "Credit"},
                                                 {4, "Debit"},  {6, "Item"},        {9, "Amount"}};
    for (const auto& [tab, text] : heads) w.printTab(tab, QString::fromLatin1(text));
    w.setFontBold(false);
    w.nextLine();
    w.drawLine();
    w.nextLine();
    struct AccountRow {
        QString code, desc, credit, debit, item;
        Money amount;
    };
    // The three credits (net less BIK, tax plus USC, and total PRSI) sum to the wages debit, so
    // the postings balance: 1,000 + 230 + 150 = 1,380. Employer PRSI is total PRSI less employee
    // PRSI.
    const AccountRow rows[] = {
        {s.accounts.bank, "Bank Account", Amount(t.netLessBik), {}, "Employee PRSI", t.eePrsi},
        {s.accounts.paye,
         "PAYE Account",
         Amount(t.tax + t.usc),
         {},
         "Employer PRSI",
         t.totPrsi - t.eePrsi},
        {s.accounts.prsi, "PRSI Account", Amount(t.totPrsi), {}, "Tax Deducted", t.tax},
        {s.accounts.wages,
         "Wages Account",
         {},
         Amount(t.netLessBik + t.tax + t.totPrsi + t.usc),
         "USC",
         t.usc},
        {{}, {}, {}, {}, "Gross Pay", t.gross},
        {{}, {}, {}, {}, "BIK", t.bik},
    };
    for (const AccountRow& r : rows) {
        w.printTab(1, r.code);
        w.printTab(2, r.desc);
        w.printTab(3, r.credit);
        w.printTab(4, r.debit);
        w.printTab(6, r.item);
        w.printTab(9, Amount(r.amount));
        w.nextLine();
    }
    w.drawLine();
    w.nextLine();
}

void NominalSummary(ReportWriter& w, const TaxSummary& s) {
    w.setFontBold(true);
    w.printTab(1, QStringLiteral("Other Deductions & Contributions"));
    w.nextLine();
    SetTabs(w, {{L, 0}, {L, 1.2}, {R, 4.1}, {R, 5.1}});
    w.printTab(1, QStringLiteral("Desc"));
    w.printTab(2, QStringLiteral("Nominal Code"));
    w.printTab(3, QStringLiteral("Employee"));
    w.printTab(4, QStringLiteral("Employer"));
    w.setFontBold(false);
    w.nextLine();
    Money ee, er;
    for (const NominalLine& l : s.nominal) {
        w.printTab(1, QString::fromStdString(l.desc));
        // A blank nominal code prints as <Blank>, matching how Find keeps blank-code lines apart
        // by description.
        w.printTab(2, l.code.empty() ? QStringLiteral("<Blank>") : QString::fromStdString(l.code));
        w.printTab(3, Amount(l.employee));
        w.printTab(4, Amount(l.employer));
        ee += l.employee;
        er += l.employer;
        w.nextLine();
    }
    w.printTab(3, QStringLiteral("________"));
    w.printTab(4, QStringLiteral("________"));
    w.nextLine();
    w.printTab(3, Amount(ee));
    w.printTab(4, Amount(er));
    w.nextLine();
    w.drawDblLine();
}

}  // namespace

void AddToNominal(std::vector<NominalLine>& lines, const PaymentDeduction& d) {
    NominalLine& own = Find(lines, d.nomCode, d.desc);
    // The employee amount is added before any second Find, since that call may append and leave
    // `own` dangling.
    own.employee += d.amount;
    // Without an employer code, the contribution stays on the deduction's own line. With one, it
    // goes to the employer code's line, whose description is overwritten by each deduction added,
    // so the last one names it.
    if (d.nomEr.empty()) {
        own.employer += d.employer;
        return;
    }
    NominalLine& er = Find(lines, d.nomEr, d.desc);
    er.desc = d.desc;
    er.employer += d.employer;
}

void SortNominal(std::vector<NominalLine>& lines) {
    // Orders by code, then description; blank codes sort first because the empty string is least.
    std::stable_sort(lines.begin(), lines.end(), [](const NominalLine& a, const NominalLine& b) {
        return std::tie(a.code, a.desc) < std::tie(b.code, b.desc);
    });
}

TaxSummaryTotals SumTaxSummary(const std::vector<TaxSummaryLine>& lines) {
    TaxSummaryTotals t;
    for (const TaxSummaryLine& l : lines) {
        t.gross += l.gross;
        t.bik += l.bik;
        t.tax += l.tax;
        t.usc += l.usc;
        t.eePrsi += l.eePrsi;
        t.totPrsi += l.totPrsi;
        // Net pay less BIK per payment, which the accounting summary posts to the bank; cumulative
        // figures are not totalled.
        t.netLessBik += l.netPay - l.bik;
    }
    return t;
}

TaxSummary LoadTaxSummary(xbase::Database& db, const ReportPeriodChoice& choice) {
    TaxSummary s;
    xbase::Cursor account = db.cursor(tbl::Account);
    // Only the first account record is read; with none, the company name and account codes stay
    // blank.
    if (account.first()) {
        s.accounts.companyName = Text(account.getString(fld::CONAME));
        s.accounts.bank = Text(account.getString(fld::BANKAC));
        s.accounts.paye = Text(account.getString(fld::PAYEAC));
        s.accounts.prsi = Text(account.getString(fld::PRSIAC));
        s.accounts.wages = Text(account.getString(fld::WAGESAC));
    }
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payDed = db.cursor(tbl::PayDed);
    payment.setTag(tag::PaymentByEmployeeWeek);
    for (bool more = payment.first(); more; more = payment.next()) {
        const std::string payType = UpperAscii(TrimBlanks(payment.getString(fld::PAYTYPE)));
        const int week = static_cast<int>(payment.getInt(fld::WEEKNO));
        // Pay type is trimmed and uppercased, so "w" counts as weekly; a blank becomes a space,
        // which no period accepts.
        if (!PaymentInPeriod(choice, payType.empty() ? ' ' : payType[0], week,
                             static_cast<int>(payment.getInt(fld::MONTHNO))))
            continue;
        TaxSummaryLine l;
        l.empNo = static_cast<int>(payment.getInt(fld::EMPNO));
        // A payment with no employee record keeps a blank name but is still listed and totalled.
        if (SeekBy(employee, key::EmployeeByNumber(l.empNo)))
            l.name = Text(employee.getString(fld::FNAME)) + QStringLiteral(" ") +
                     Text(employee.getString(fld::LNAME));
        l.gross = payment.getMoney(fld::GROSS_PAY);
        l.bik = payment.getMoney(fld::BIK_AMT);
        l.gpToDate = payment.getMoney(fld::GP_TODATE);
        l.tcToDate = payment.getMoney(fld::TC_TODATE);
        l.cumCutOff = payment.getMoney(fld::CUMCUTOFF);
        l.cumTax = payment.getMoney(fld::CUMTXPD);
        l.tax = payment.getMoney(fld::TAXPDPER);
        l.usc = payment.getMoney(fld::USCPAID);
        l.eePrsi = payment.getMoney(fld::EE_RSI);
        l.totPrsi = payment.getMoney(fld::TOT_RSI);
        l.netPay = payment.getMoney(fld::NETPAYPER);
        l.prsiClass = Text(payment.getString(fld::PRSICLASS));
        s.lines.push_back(std::move(l));
        // The deductions of this payment's own sheet, not of the whole week.
        ScopeBy(payDed,
                key::PayDedByEmployeeWeek(s.lines.back().empNo, week, payment.getRaw(fld::PayNdx)));
        for (bool d = payDed.first(); d; d = payDed.next())
            AddToNominal(s.nominal, {TrimBlanks(payDed.getString(fld::DESC)),
                                     TrimBlanks(payDed.getString(fld::NOMCODE)),
                                     TrimBlanks(payDed.getString(fld::NOMER)),
                                     payDed.getMoney(fld::AMT), payDed.getMoney(fld::ERCONT)});
        payDed.clearScope();
    }
    SortNominal(s.nominal);
    s.totals = SumTaxSummary(s.lines);
    return s;
}

QString AccountingSummaryTitle(const ReportPeriodChoice& choice) {
    QStringList parts;
    if (choice.weekly) parts << QStringLiteral("Week ") + QString::number(choice.week);
    if (choice.fortnightly)
        parts << QStringLiteral("Fortnight ") + QString::number(choice.fortnight);
    if (choice.monthly) parts << QStringLiteral("Month ") + QString::number(choice.month);
    return QStringLiteral("Accounting Summary For ") + parts.join(QStringLiteral("; "));
}

std::vector<RecordedPage> TaxSummaryPages(const TaxSummary& s, const ReportPeriodChoice& choice,
                                          Date printed, Prompter& prompter) {
    ReportWriter w(prompter);
    w.setUnits(Units::Inch);
    w.setMargins(1, 1, 0.5, 0.75);
    w.setAutoPage(true);
    w.setLineMeasure(LineMeasure::TextHeight);
    w.setLandscape(true);
    w.setFont(Arial(10, false));
    // The summary's rules run under its texts, which must not hide them.
    w.setTextStyle(TextBackground::Transparent);
    RecordingSink sink;
    w.startDoc(sink);
    Heading(w, s, choice, printed);
    // The hook is set only after the first heading so that page is not headed twice, and it is
    // cleared before the forced new page below so the accounting page gets no detail headings.
    w.setOnNewPage([&] { Heading(w, s, choice, printed); });
    const double nameRoom = DetailTabs(w);
    for (const TaxSummaryLine& l : s.lines) {
        // A name wider than its column goes on as many lines as it needs.
        const QStringList names = WrapText(w.font(), l.name, nameRoom * 72.0);
        const QString cells[] = {QString::number(l.empNo),
                                 l.name,
                                 Amount(l.gross),
                                 Amount(l.bik),
                                 Amount(l.gpToDate),
                                 Amount(l.tcToDate),
                                 Amount(l.cumCutOff),
                                 Amount(l.cumTax),
                                 Amount(l.tax),
                                 Amount(l.usc),
                                 Amount(l.eePrsi),
                                 Amount(l.totPrsi),
                                 l.prsiClass};
        // Every cell but the name prints on the row's first line; the name's wrapped lines then go
        // one per line at tab 2, so the amounts sit beside its first line.
        for (int i = 0; i < 13; ++i)
            if (i != 1) w.printTab(i + 1, cells[i]);
        for (const QString& name : names) {
            w.printTab(2, name);
            w.nextLine();
        }
        // If the name yields no lines, this still ends the row so the next payment starts below
        // it.
        if (names.isEmpty()) w.nextLine();
    }
    const TaxSummaryTotals& t = s.totals;
    w.nextLine();
    w.drawLine();
    w.nextLine();
    // Only the period amounts are totalled; the cumulative columns, tabs 5 to 8, are left blank on
    // the totals line.
    const std::pair<int, Money> totals[] = {{3, t.gross}, {4, t.bik},     {9, t.tax},
                                            {10, t.usc},  {11, t.eePrsi}, {12, t.totPrsi}};
    for (const auto& [tab, amount] : totals) w.printTab(tab, Amount(amount));
    w.nextLine();
    w.drawDblLine();
    w.setOnNewPage({});
    w.newPage();
    AccountingSummary(w, s, choice);
    NominalSummary(w, s);
    w.endDoc();
    return sink.takePages();
}

}  // namespace tv

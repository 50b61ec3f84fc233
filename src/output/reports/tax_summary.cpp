#include "output/reports/tax_summary.h"

#include <QStringList>
#include <algorithm>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/report/format_mask.h"
#include "output/report/report_writer.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Amount(Money m) {
    return FormatMask(QStringLiteral("#,##0.00"), m);
}

QString Text(const std::string& s) {
    return QString::fromStdString(TrimBlanks(s));
}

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

void DetailTabs(ReportWriter& w) {
    SetTabs(w, {{L, 0},
                {L, 0.4},
                {R, 2.5},
                {R, 3.3},
                {R, 4.3},
                {R, 5.2},
                {R, 6},
                {R, 7},
                {R, 7.8},
                {R, 8.6},
                {R, 9.3},
                {R, 9.9},
                {C, 10.3}});
}

void Heading(ReportWriter& w, const TaxSummary& s, const ReportPeriodChoice& choice, Date printed) {
    w.setFont(Arial(12, true));
    w.home(Justify::Left);
    w.print(QStringLiteral("Date ") + QString::fromStdString(printed.toDmy()));
    w.printCenter(QStringLiteral("Summary Tax Deduction report -  ") + s.accounts.companyName);
    w.nextLine();
    w.printCenter(PeriodHeading(choice, QStringLiteral("Tax week No: ")));
    w.nextLine();
    w.drawDblLine();
    w.setFont(Arial(10, false));
    DetailTabs(w);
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
}

void AccountingSummary(ReportWriter& w, const TaxSummary& s, const ReportPeriodChoice& choice) {
    const TaxSummaryTotals& t = s.totals;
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
    const QString period =
        AccountingSummaryTitle(choice).mid(QStringLiteral("Accounting Summary For ").size());
    w.setFont(Arial(12, true));
    w.home(Justify::Left);
    w.print(QStringLiteral("Accounting Summary For ") + period);
    w.printTab(6, QStringLiteral("Employee Cost Summary for ") + period);
    w.setFont(Arial(10, false));
    w.nextLine();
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
    own.employee += d.amount;
    if (d.nomEr.empty()) {
        own.employer += d.employer;
        return;
    }
    NominalLine& er = Find(lines, d.nomEr, d.desc);
    er.desc = d.desc;
    er.employer += d.employer;
}

void SortNominal(std::vector<NominalLine>& lines) {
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
        t.netLessBik += l.netPay - l.bik;
    }
    return t;
}

TaxSummary LoadTaxSummary(xbase::Database& db, const ReportPeriodChoice& choice) {
    TaxSummary s;
    xbase::Cursor account = db.cursor(tbl::Account);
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
        if (!PaymentInPeriod(choice, payType.empty() ? ' ' : payType[0], week,
                             static_cast<int>(payment.getInt(fld::MONTHNO))))
            continue;
        TaxSummaryLine l;
        l.empNo = static_cast<int>(payment.getInt(fld::EMPNO));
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
    RecordingSink sink;
    w.startDoc(sink);
    Heading(w, s, choice, printed);
    w.setOnNewPage([&] { Heading(w, s, choice, printed); });
    for (const TaxSummaryLine& l : s.lines) {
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
        for (int i = 0; i < 13; ++i) w.printTab(i + 1, cells[i]);
        w.nextLine();
    }
    const TaxSummaryTotals& t = s.totals;
    w.nextLine();
    w.drawLine();
    w.nextLine();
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

/*
 * Gathers PRSA contribution data and lays out three banded reports from it: a per-employee
 * statement, a provider statement in detail or summary mode, and a one-line-per-employee summary.
 * LoadPrsaEmployees reads each employee's contribution rows and provider name, while
 * LoadPrsaCompany and LoadPrsaProviders supply the page header and the provider list. The
 * Build…Rows functions turn the employee list into rows sharing the kPr column layout. The kPrKey
 * and kPrSubKey cells of those rows drive the group breaks of the matching ReportDef. PutAmounts
 * derives the amount cells shared by both statements.
 */
#include "output/reports/prsa_reports.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

// Reads a string field with its blanks trimmed, as Qt text.
QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// An empty id, or one not found in the provider table, gives an empty name.
QString ProviderName(xbase::Cursor& provider, const QString& id) {
    if (id.isEmpty() || !SeekBy(provider, key::PrsaProvById(id.toStdString()))) return {};
    return Text(provider, fld::PROVNAME);
}

// Company name, registration number, date and the report's name.
Band PageHeader(const PrsaCompany& company, Date printed, const QString& reportName,
                const QString& regCaption, double width) {
    Band head;
    head.height = 44;
    BandField name = PlacedLabel(company.name, 0, width, TextAlign::Center, true);
    name.font.pointSize = 12;
    // Each caller passes its own wording of the registration caption.
    BandField reg = PlacedLabel(regCaption + QStringLiteral(" ") + company.regNo, 0, 200);
    BandField date = PlacedLabel(QStringLiteral("Date: ") + QString::fromStdString(printed.toDmy()),
                                 width - 120, 120, TextAlign::Right);
    BandField title = PlacedLabel(reportName, 0, width, TextAlign::Center, true);
    // Registration number, date and report title share the second row at y 18.
    reg.y = date.y = title.y = 18;
    title.font.pointSize = 10;
    head.fields = {name, reg, date, title};
    return head;
}

// Serves as the statement's detail printWhen: rows built only to carry an employee's group header
// have this flag false.
bool HasLine(const Row& row) {
    return RowFlag(row, kPrHasLine);
}

// The key is the employee number right-aligned to five characters, so 42 becomes "   42" and each
// employee forms one group; kPrHasLine starts false.
Row EmployeeRow(const PrsaStatementEmployee& e) {
    Row r(kPrColumns);
    r[kPrKey] = Cell(QStringLiteral("%1").arg(e.empNo, 5));
    r[kPrName] = Cell(e.firstName + QStringLiteral(" ") + e.lastName);
    r[kPrEmpNo] = Cell(std::int64_t{e.empNo});
    r[kPrPpsn] = Cell(e.ppsn);
    r[kPrProvider] = Cell(e.providerId + QStringLiteral("  ") + e.providerName);
    r[kPrCertificate] = Cell(e.certificate);
    r[kPrHasLine] = Cell(false);
    return r;
}

// Unused is EE less allowed, and not exempt adds ER to that. EE 100, allowed 80 and ER 50 give a
// total of 150, unused 20 and not exempt 70.
void PutAmounts(Row& r, const PrsaContribution& c) {
    r[kPrEe] = Cell(c.ee);
    r[kPrEr] = Cell(c.er);
    r[kPrTotal] = Cell(c.ee + c.er);
    r[kPrPension] = Cell(c.pension);
    r[kPrRac] = Cell(c.rac);
    r[kPrAllowed] = Cell(c.allowed);
    r[kPrUnused] = Cell(c.ee - c.allowed);
    r[kPrNotExempt] = Cell(c.ee - c.allowed + c.er);
}

}  // namespace

// A blank or all-space code maps to entry 0, a number 0 to 3 to its own entry, and anything else,
// such as "5" or "x", to empty text.
QString PrsaCertificateName(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().isEmpty() ? 0 : code.trimmed().toInt(&ok);
    // toInt is not called for a blank code, so ok is set here to let it through as 0.
    if (code.trimmed().isEmpty()) ok = true;
    if (!ok || n < 0 || n > 3) return {};
    return QString::fromUtf8(PensionCertTypes[static_cast<std::size_t>(n)]);
}

// With only null every employee is read; otherwise only the numbers it lists, with duplicates
// collapsing in the set.
std::vector<PrsaStatementEmployee> LoadPrsaEmployees(xbase::Database& db,
                                                     const std::vector<int>* only) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor deduction = db.cursor(tbl::Deduction);
    xbase::Cursor info = db.cursor(tbl::PrsaInfo);
    xbase::Cursor provider = db.cursor(tbl::PrsaProv);
    const std::set<int> listed = only ? std::set<int>(only->begin(), only->end()) : std::set<int>();
    std::vector<PrsaStatementEmployee> list;
    employee.setTag(tag::EmployeeByNumber);
    for (bool more = employee.first(); more; more = employee.next()) {
        PrsaStatementEmployee e;
        e.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        if (only && !listed.count(e.empNo)) continue;
        // Contributions are read in the cursor's order within this employee's scope, which is
        // cleared again after the loop.
        ScopeBy(info, key::PrsaInfoByEmployee(e.empNo));
        for (bool c = info.first(); c; c = info.next()) {
            PrsaContribution k;
            k.date = info.getDate(fld::PRDATE);
            k.week = static_cast<int>(info.getInt(fld::WEEKNO));
            k.scheme = Text(info, fld::SCHEMEREF);
            k.providerId = Text(info, fld::PROVID);
            k.ee = info.getMoney(fld::PRSAEE);
            k.er = info.getMoney(fld::PRSAER);
            k.annualEarnings = info.getMoney(fld::ANNUALEARN);
            k.percent = info.getMoney(fld::PERCENT);
            k.pension = info.getMoney(fld::PENS_AMT);
            // RAC is the sum of the two RAC fields.
            k.rac = info.getMoney(fld::RAC_AMT) + info.getMoney(fld::RAC_OTH);
            k.allowed = info.getMoney(fld::PRSAALLOW);
            e.contributions.push_back(std::move(k));
        }
        info.clearScope();
        // An employee is listed when the deduction row marks PRSA active or there is at least one
        // contribution; an employee without a deduction row counts as inactive.
        const bool active = SeekBy(deduction, key::DeductionByEmployee(e.empNo)) &&
                            deduction.getBool(fld::PRSA_ACTIV);
        if (!active && e.contributions.empty()) continue;
        // Names, PPSN, provider and certificate are read only for employees that are listed.
        e.firstName = Text(employee, fld::FNAME);
        e.lastName = Text(employee, fld::LNAME);
        e.ppsn = Text(employee, fld::RSINO);
        e.scheme = Text(employee, fld::PRSASCHEME);
        e.providerId = Text(employee, fld::PROVID);
        e.providerName = ProviderName(provider, e.providerId);
        e.certificate = PrsaCertificateName(Text(employee, fld::PRSACERTTP));
        list.push_back(std::move(e));
    }
    return list;
}

// A provider is ticked when its id appears on any PRSA info row or on any employee; providers come
// in id order.
std::vector<PrsaProvider> LoadPrsaProviders(xbase::Database& db) {
    std::set<QString> used;
    {
        xbase::Cursor info = db.cursor(tbl::PrsaInfo);
        for (bool more = info.first(); more; more = info.next())
            used.insert(Text(info, fld::PROVID));
        xbase::Cursor employee = db.cursor(tbl::Employee);
        for (bool more = employee.first(); more; more = employee.next())
            used.insert(Text(employee, fld::PROVID));
    }
    std::vector<PrsaProvider> list;
    xbase::Cursor provider = db.cursor(tbl::PrsaProv);
    provider.setTag(tag::PrsaProvById);
    for (bool more = provider.first(); more; more = provider.next()) {
        PrsaProvider p;
        p.id = Text(provider, fld::ID);
        p.name = Text(provider, fld::PROVNAME);
        p.contact = Text(provider, fld::CONTACT);
        p.ticked = used.count(p.id) > 0;
        list.push_back(std::move(p));
    }
    return list;
}

// The first Account row gives the name and registration number; an empty table gives an empty
// PrsaCompany.
PrsaCompany LoadPrsaCompany(xbase::Database& db) {
    xbase::Cursor account = db.cursor(tbl::Account);
    if (!account.first()) return {};
    return {Text(account, fld::CONAME), Text(account, fld::EMPREGNO)};
}

// An employee with contributions gets one row per contribution, each a copy of the employee cells
// plus that line's amounts. An employee without any gets just the employee row flagged as having
// no line, so its group header prints and no detail does.
std::vector<Row> BuildPrsaStatementRows(const std::vector<PrsaStatementEmployee>& employees) {
    std::vector<Row> rows;
    for (const PrsaStatementEmployee& e : employees) {
        const Row head = EmployeeRow(e);
        if (e.contributions.empty()) rows.push_back(head);
        for (const PrsaContribution& c : e.contributions) {
            Row r = head;
            // A blank contribution date leaves the date cell empty.
            if (!c.date.isBlank()) r[kPrDate] = Cell(c.date);
            r[kPrWeek] = Cell(std::int64_t{c.week});
            r[kPrScheme] = Cell(c.scheme);
            r[kPrAnnual] = Cell(c.annualEarnings);
            r[kPrPercent] = Cell(c.percent);
            PutAmounts(r, c);
            r[kPrHasLine] = Cell(true);
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

// Grouped on kPrKey with a new page before each employee; the column captions are in the group
// header, so they repeat for each employee.
BandedReportDef PrsaStatementReportDef(const PrsaCompany& company, Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    def.pageHeader = PageHeader(company, printed, QStringLiteral("PRSA Statement 2025"),
                                QStringLiteral("Regd. No:"), width);
    GroupLevel employee;
    employee.keyColumn = kPrKey;
    employee.header.newPageBefore = true;
    employee.header.keepWithNext = true;
    employee.header.height = 76;
    // Adds a bold caption and, 72 points to its right on the same row, the column's value.
    auto pair = [&](const char* caption, int column, double x, double y, double w) {
        BandField c = PlacedLabel(QString::fromUtf8(caption), x, 70, TextAlign::Left, true);
        BandField v = PlacedValue(FieldSource::Column, column, x + 72, w);
        c.y = v.y = y;
        employee.header.fields.push_back(c);
        employee.header.fields.push_back(v);
    };
    pair("Employee", kPrName, 0, 4, 200);
    pair("Emp No", kPrEmpNo, 300, 4, 60);
    pair("PPS No.", kPrPpsn, 450, 4, 80);
    pair("PRSA Provider", kPrProvider, 0, 20, 220);
    BandField cert = PlacedValue(FieldSource::Column, kPrCertificate, 300, 250);
    cert.y = 20;
    employee.header.fields.push_back(cert);
    struct Col {
        const char* title;
        int column;
        double x, w;
        const char* mask;
    };
    const Col cols[] = {{"Date", kPrDate, 0, 56, ""},
                        {"Week", kPrWeek, 58, 28, ""},
                        {"EE Amt", kPrEe, 88, 60, "#,###,##0.00"},
                        {"ER Amt", kPrEr, 150, 60, "#,###,##0.00"},
                        {"Scheme", kPrScheme, 216, 64, ""},
                        {"Ann. Earnings", kPrAnnual, 282, 70, "#,###,##0.00"},
                        {"Pension", kPrPension, 354, 60, "#,###,##0.00"},
                        {"RAC", kPrRac, 416, 60, "#,###,##0.00"},
                        {"Allowed", kPrAllowed, 478, 60, "#,###,##0.00"},
                        {"", kPrPercent, 540, 44, "##0.00%"},
                        {"Unused", kPrUnused, 586, 60, "#,###,##0.00"}};
    def.detail.height = 11;
    def.detail.printWhen = HasLine;
    for (const Col& c : cols) {
        // Columns with a mask hold amounts and are right-aligned; text columns are left-aligned.
        const TextAlign align = *c.mask ? TextAlign::Right : TextAlign::Left;
        // The percent column has no title, so only its value is placed.
        if (*c.title) {
            BandField h = PlacedLabel(QString::fromUtf8(c.title), c.x, c.w, align, true);
            h.y = 60;
            employee.header.fields.push_back(h);
        }
        def.detail.fields.push_back(
            PlacedValue(FieldSource::Column, c.column, c.x, c.w, align, c.mask));
    }
    BandField reportName =
        PlacedLabel(QStringLiteral("PRSA Statement 2025"), 0, width, TextAlign::Center, true);
    reportName.y = 38;
    employee.header.fields.push_back(reportName);
    employee.header.rules = {{0, width, 74, 0.5}};
    employee.footer.height = 18;
    // Footer totals for six amount columns. Each is looked up in cols, where all six are present,
    // and widened 10 points to the left.
    for (int column : {kPrEe, kPrEr, kPrPension, kPrAllowed, kPrUnused, kPrRac}) {
        const Col& c = *std::find_if(std::begin(cols), std::end(cols),
                                     [column](const Col& k) { return k.column == column; });
        BandField s = PlacedValue(FieldSource::Sum, column, c.x - 10, c.w + 10, TextAlign::Right,
                                  "#,###,##0.00");
        s.font.bold = true;
        s.y = 4;
        employee.footer.fields.push_back(s);
    }
    employee.footer.rules = {{88, 646, 2, 0.5}};
    def.groups = {employee};
    return def;
}

// Providers come in the order of ids, and an id not in providers yields nothing. For each employee
// only contributions to that provider count. Mode 'D' gives one row per contribution. Any other
// mode gives one row per employee with summed EE, ER and total and the scheme of the last matching
// contribution. An employee with no matching contribution adds no row.
std::vector<Row> BuildProviderStatementRows(const std::vector<PrsaStatementEmployee>& employees,
                                            const std::vector<PrsaProvider>& providers,
                                            const std::vector<QString>& ids, char mode) {
    std::vector<Row> rows;
    for (const QString& id : ids) {
        const auto p = std::find_if(providers.begin(), providers.end(),
                                    [&id](const PrsaProvider& k) { return k.id == id; });
        if (p == providers.end()) continue;
        for (const PrsaStatementEmployee& e : employees) {
            Row head(kPrColumns);
            head[kPrKey] = Cell(p->id);
            head[kPrProviderName] = Cell(p->id + QStringLiteral("  ") + p->name);
            // The padded employee number separates employees within a provider, for the detail
            // mode's second group level.
            head[kPrSubKey] = Cell(QStringLiteral("%1").arg(e.empNo, 5));
            head[kPrName] = Cell(e.lastName + QStringLiteral(", ") + e.firstName);
            head[kPrPpsn] = Cell(e.ppsn);
            head[kPrHasLine] = Cell(true);
            // The sums row starts as a copy of head, so it carries the provider, employee and line
            // flag.
            Row sums = head;
            Money ee, er;
            QString lastScheme;
            bool any = false;
            for (const PrsaContribution& c : e.contributions) {
                if (c.providerId != p->id) continue;
                any = true;
                ee += c.ee;
                er += c.er;
                lastScheme = c.scheme;
                if (mode == 'D') {
                    Row r = head;
                    PutAmounts(r, c);
                    r[kPrScheme] = Cell(c.scheme);
                    rows.push_back(std::move(r));
                }
            }
            if (!any || mode == 'D') continue;
            sums[kPrEe] = Cell(ee);
            sums[kPrEr] = Cell(er);
            sums[kPrTotal] = Cell(ee + er);
            sums[kPrScheme] = Cell(lastScheme);
            rows.push_back(std::move(sums));
        }
    }
    return rows;
}

// Any mode other than 'D' gets the summary title.
std::string_view ProviderStatementTitle(char mode) {
    return mode == 'D' ? "PRSA Providers Detail 2025" : "PRSA Providers Summary 2025";
}

// The first group level is the provider on kPrKey. In mode 'D' a second level on kPrSubKey prints
// the employee's name and PPS number once, with totals per employee.
BandedReportDef ProviderStatementReportDef(const PrsaCompany& company, Date printed, char mode) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    def.pageHeader = PageHeader(company, printed, QStringLiteral("PRSA Provider Statement 2025"),
                                QStringLiteral("Registered No:"), width);
    GroupLevel provider;
    provider.keyColumn = kPrKey;
    provider.header.height = 34;
    provider.header.keepWithNext = true;
    BandField name = PlacedValue(FieldSource::Column, kPrProviderName, 0, 300);
    name.font.bold = true;
    name.font.pointSize = 10;
    provider.header.fields = {name};
    const char* titles[] = {"Name", "PPS No.", "EE Amt", "ER Amt", "Total", "Scheme"};
    const double xs[] = {0, 180, 250, 320, 390, 470};
    const double ws[] = {178, 68, 66, 66, 66, 70};
    const int columns[] = {kPrName, kPrPpsn, kPrEe, kPrEr, kPrTotal, kPrScheme};
    // Columns 2 to 4 (EE, ER, Total) are right-aligned amounts.
    for (int i = 0; i < 6; ++i) {
        const TextAlign align = i >= 2 && i <= 4 ? TextAlign::Right : TextAlign::Left;
        BandField h = PlacedLabel(QString::fromUtf8(titles[i]), xs[i], ws[i], align, true);
        h.y = 18;
        provider.header.fields.push_back(h);
    }
    provider.header.rules = {{0, width, 32, 0.5}};
    // Builds a totals band summing EE, ER and Total. With the provider name the caption sits at x
    // 0 and the name at 60; without it the caption moves to 120.
    auto sumsBand = [&](const QString& caption, bool withName, const char* mask) {
        Band b;
        b.height = 16;
        b.fields.push_back(PlacedLabel(caption, withName ? 0 : 120, 60, TextAlign::Left, true));
        if (withName)
            b.fields.push_back(PlacedValue(FieldSource::Column, kPrProviderName, 60, 180));
        for (int i = 2; i <= 4; ++i) {
            BandField s = PlacedValue(FieldSource::Sum, columns[i], xs[i] - 10, ws[i] + 10,
                                      TextAlign::Right, mask);
            s.font.bold = true;
            b.fields.push_back(s);
        }
        b.rules = {{240, 456, 1, 0.5}};
        return b;
    };
    provider.footer = sumsBand(QStringLiteral("Total"), true, "#,###,##0.00");
    def.detail.height = 11;
    for (int i = 0; i < 6; ++i) {
        const bool amount = i >= 2 && i <= 4;
        if (mode == 'D' && i < 2) continue;  // the employee's line carries the name
        def.detail.fields.push_back(PlacedValue(FieldSource::Column, columns[i], xs[i], ws[i],
                                                amount ? TextAlign::Right : TextAlign::Left,
                                                amount ? "#,###,##0.00" : ""));
    }
    if (mode == 'D') {
        GroupLevel employee;
        employee.keyColumn = kPrSubKey;
        employee.header.height = 12;
        employee.header.keepWithNext = true;
        employee.header.fields = {PlacedValue(FieldSource::Column, kPrName, 0, 178),
                                  PlacedValue(FieldSource::Column, kPrPpsn, 180, 68)};
        // The employee totals use a shorter mask than the provider totals.
        employee.footer = sumsBand(QStringLiteral("Total"), false, "###,##0.00");
        def.groups = {provider, employee};
    } else {
        def.groups = {provider};
    }
    return def;
}

// One row per listed employee with its contribution sums. Not exempt is summed line by line, which
// equals total EE less total allowed plus total ER.
std::vector<Row> BuildPrsaSummaryRows(const std::vector<PrsaStatementEmployee>& employees) {
    std::vector<Row> rows;
    for (const PrsaStatementEmployee& e : employees) {
        Row r = EmployeeRow(e);
        Money ee, er, pension, notExempt;
        for (const PrsaContribution& c : e.contributions) {
            ee += c.ee;
            er += c.er;
            pension += c.pension;
            notExempt += c.ee - c.allowed + c.er;
        }
        r[kPrEe] = Cell(ee);
        r[kPrEr] = Cell(er);
        r[kPrPension] = Cell(pension);
        r[kPrNotExempt] = Cell(notExempt);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Report-wide totals at the end for each masked column: EE, ER, Pension and Amt. Not Tax Exempt.
BandedReportDef PrsaSummaryReportDef(const PrsaCompany& company, Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    def.pageHeader = PageHeader(company, printed, QStringLiteral("PRSA Summary 2025"),
                                QStringLiteral("Redg. No:"), width);
    struct Col {
        const char* title;
        int column;
        double x, w;
        const char* mask;
    };
    const Col cols[] = {{"Employee", kPrName, 0, 150, ""},
                        {"Emp No", kPrEmpNo, 152, 40, ""},
                        {"PPS No.", kPrPpsn, 194, 66, ""},
                        {"EE Amt", kPrEe, 262, 64, "#,###,##0.00"},
                        {"ER Amt", kPrEr, 328, 64, "#,###,##0.00"},
                        {"Provider", kPrProvider, 400, 150, ""},
                        {"Pension", kPrPension, 552, 64, "#,###,##0.00"},
                        {"Amt. Not Tax Exempt", kPrNotExempt, 618, 100, "#,###,##0.00"}};
    def.columnHeader.height = 16;
    def.detail.height = 12;
    def.summary.height = 20;
    BandField totals = PlacedLabel(QStringLiteral("Totals"), 0, 100, TextAlign::Left, true);
    totals.y = 4;
    def.summary.fields.push_back(totals);
    for (const Col& c : cols) {
        const TextAlign align = *c.mask ? TextAlign::Right : TextAlign::Left;
        def.columnHeader.fields.push_back(
            PlacedLabel(QString::fromUtf8(c.title), c.x, c.w, align, true));
        def.detail.fields.push_back(
            PlacedValue(FieldSource::Column, c.column, c.x, c.w, align, c.mask));
        if (*c.mask) {
            BandField s =
                PlacedValue(FieldSource::Sum, c.column, c.x - 10, c.w + 10, align, c.mask);
            s.font.bold = true;
            s.y = 4;
            def.summary.fields.push_back(s);
        }
    }
    def.columnHeader.rules = {{0, width, 15, 0.5}};
    def.summary.rules = {{262, 718, 2, 0.5}};
    return def;
}

}  // namespace tv

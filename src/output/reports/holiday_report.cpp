/*
 * Prepares and lays out the holidays report over the HOLS and employee tables. StoreHolidayTotals
 * rewrites the four day totals of each HOLS row, LoadHolidayReport reads each employee with their
 * holidays dated in the range, and BuildHolidayRows turns these into flat rows that carry the
 * employee key and heading. HolidayReportDef groups those rows by employee, prints a detail line
 * only for rows holding a holiday, and sums the hours, days and four total columns in each footer.
 * HolidayTotalField is the one classification used when storing the totals and when building rows.
 */
#include "output/reports/holiday_report.h"

#include <algorithm>
#include <iterator>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// The detail band's printWhen test: a heading-only row carries false, so an employee without
// holidays prints a heading and a footer but no empty detail line.
bool HasLine(const Row& row) {
    return RowFlag(row, kHoHasLine);
}

// The four total fields one HOLS row's days can go into; StoreHolidayTotals compares and writes
// all four together.
constexpr std::string_view kHolidayTotals[] = {fld::PAIDHOLS, fld::UNPAIDHOLS, fld::PAIDBANK,
                                               fld::UNPAIDBANK};

}  // namespace

// Both values are trimmed and upper-cased before comparing. Any type other than "B", blank
// included, is annual leave, and any paid flag other than "Y" is unpaid. For example, type " b"
// with paid "n" gives UNPAIDBANK.
std::string_view HolidayTotalField(std::string_view holType, std::string_view paid) {
    const bool bank = UpperAscii(TrimBlanks(holType)) == "B";
    const bool isPaid = UpperAscii(TrimBlanks(paid)) == "Y";
    return bank ? (isPaid ? fld::PAIDBANK : fld::UNPAIDBANK)
                : (isPaid ? fld::PAIDHOLS : fld::UNPAIDHOLS);
}

// Every change runs on one CompanyAction cursor and is committed once, after the loop.
int StoreHolidayTotals(xbase::Database& db) {
    CompanyAction action(db);
    xbase::Cursor hols = action.cursor(tbl::Hols);
    int rewritten = 0;
    for (bool more = hols.first(); more; more = hols.next()) {
        const std::string_view into =
            HolidayTotalField(hols.getString(fld::HOLTYPE), hols.getString(fld::PAID));
        const Money days = hols.getMoney(fld::DAYS);
        // The value each total field should hold: the row's days in its own field and zero in the
        // other three. For example, 2.5 days of type "B" paid "Y" wants PAIDBANK 2.5 and 0
        // elsewhere.
        const auto wanted = [&](std::string_view field) { return field == into ? days : Money(); };
        // A row that already holds exactly these values is neither edited nor counted, so a second
        // run straight after the first returns 0.
        if (std::all_of(std::begin(kHolidayTotals), std::end(kHolidayTotals),
                        [&](std::string_view f) { return hols.getMoney(f) == wanted(f); }))
            continue;
        hols.edit();
        // All four fields are written, so days left in a field from an earlier type or paid flag
        // are set back to zero.
        for (std::string_view f : kHolidayTotals) hols.setMoney(f, wanted(f));
        hols.post();
        ++rewritten;
    }
    action.commit();
    return rewritten;
}

std::vector<HolidayEmployee> LoadHolidayReport(xbase::Database& db,
                                               const HolidayReportOptions& options) {
    std::vector<HolidayEmployee> list;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor hols = db.cursor(tbl::Hols);
    // With one employee chosen, the cursor is scoped to that number's key. Otherwise the whole
    // table is walked in employee number order.
    if (options.onlyEmpNo)
        ScopeBy(employee, key::EmployeeByNumber(*options.onlyEmpNo));
    else
        employee.setTag(tag::EmployeeByNumber);
    hols.setTag(tag::HolsByEmployeeDate);
    for (bool more = employee.first(); more; more = employee.next()) {
        HolidayEmployee e;
        e.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        // trimmed() drops the blank left at the front when the title is empty.
        e.name = (Text(employee, fld::TITLE) + QStringLiteral(" ") + Text(employee, fld::FNAME) +
                  QStringLiteral(" ") + Text(employee, fld::LNAME))
                     .trimmed();
        // The tag orders holidays by employee, then date, so a scope between the keys for from and
        // to holds only this employee's holidays dated in the range.
        hols.setScope(key::HolsByEmployeeDate(e.empNo, options.from).key,
                      key::HolsByEmployeeDate(e.empNo, options.to).key);
        for (bool h = hols.first(); h; h = hols.next()) {
            HolidayLine l;
            l.date = hols.getDate(fld::DATE);
            l.hours = hols.getMoney(fld::HOURS);
            l.days = hols.getMoney(fld::DAYS);
            l.type = Text(hols, fld::HOLTYPE).toUpper();
            l.paid = Text(hols, fld::PAID).toUpper();
            l.comments = Text(hols, fld::COMMENTS);
            e.holidays.push_back(std::move(l));
        }
        list.push_back(std::move(e));
    }
    return list;
}

QString HolidayRangeLabel(const HolidayReportOptions& o) {
    return QStringLiteral("From: ") + QString::fromStdString(o.from.toDmy()) +
           QStringLiteral("   To: ") + QString::fromStdString(o.to.toDmy()) +
           QStringLiteral("    ") +
           (o.onlyEmpNo ? QStringLiteral("Empl. No.: ") + QString::number(*o.onlyEmpNo)
                        : QStringLiteral("All Employees"));
}

std::vector<Row> BuildHolidayRows(const std::vector<HolidayEmployee>& employees) {
    std::vector<Row> rows;
    for (const HolidayEmployee& e : employees) {
        // The head row holds what every row of this employee shares: the group key, the heading
        // and zero totals. Each holiday row starts as a copy of it.
        Row head(kHoColumns);
        // Right-aligned in five characters, so employee 42 gets the key "   42".
        head[kHoEmpKey] = Cell(QStringLiteral("%1").arg(e.empNo, 5));
        head[kHoHeading] = Cell(QString::number(e.empNo) + QStringLiteral("  ") + e.name);
        head[kHoHasLine] = Cell(false);
        // An employee without holidays still shows zero totals.
        for (int c : {kHoHours, kHoDays, kHoPaidHols, kHoUnpaidHols, kHoPaidBank, kHoUnpaidBank})
            head[static_cast<std::size_t>(c)] = Cell(Money());
        // Without holidays, the head row alone stands in for the employee. Its HasLine flag is
        // false and its totals are zero, so the group still prints a heading and a footer of
        // zeros.
        if (e.holidays.empty()) rows.push_back(head);
        for (const HolidayLine& h : e.holidays) {
            Row r = head;
            // A blank date leaves the cell empty rather than printing a blank date.
            if (!h.date.isBlank()) r[kHoDate] = Cell(h.date);
            r[kHoHours] = Cell(h.hours);
            r[kHoDays] = Cell(h.days);
            const std::string_view total =
                HolidayTotalField(h.type.toStdString(), h.paid.toStdString());
            // Type and paid text are derived from the chosen total field, so the words shown
            // always agree with the column the days are counted in.
            const bool bank = total == fld::PAIDBANK || total == fld::UNPAIDBANK;
            const bool paid = total == fld::PAIDBANK || total == fld::PAIDHOLS;
            r[kHoType] =
                Cell(bank ? QStringLiteral("Bank Holiday") : QStringLiteral("Annual Leave"));
            r[kHoPaid] = Cell(paid ? QStringLiteral("Yes") : QStringLiteral("No"));
            r[kHoComments] = Cell(h.comments);
            // The days go into exactly one of the four total columns, and the other three keep the
            // zero copied from the head. For example, 1.0 day of type "A" paid "N" lands in
            // kHoUnpaidHols.
            const int into = total == fld::PAIDBANK     ? kHoPaidBank
                             : total == fld::UNPAIDBANK ? kHoUnpaidBank
                             : total == fld::PAIDHOLS   ? kHoPaidHols
                                                        : kHoUnpaidHols;
            r[static_cast<std::size_t>(into)] = Cell(h.days);
            r[kHoHasLine] = Cell(true);
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

BandedReportDef HolidayReportDef(const QString& companyName, const HolidayReportOptions& options,
                                 Date printed) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    BandField company = PlacedLabel(companyName, 0, width, TextAlign::Center, true);
    company.font.pointSize = 12;
    BandField title =
        PlacedLabel(QStringLiteral("Holidays Report"), 0, width, TextAlign::Center, true);
    title.y = 16;
    // The date caption and its value sit at the right edge of the printable width: 130 and 70
    // points in from it.
    BandField dateCap = PlacedLabel(QStringLiteral("Date Printed"), width - 130, 60);
    BandField date =
        PlacedLabel(QString::fromStdString(printed.toDmy()), width - 70, 70, TextAlign::Right);
    BandField range = PlacedLabel(HolidayRangeLabel(options), 0, width);
    range.y = 34;
    def.pageHeader.height = 50;
    def.pageHeader.fields = {company, title, dateCap, date, range};

    struct Col {
        const char* title;
        int column;
        double x, w;
        const char* mask;
    };
    const Col cols[] = {
        {"Date", kHoDate, 0, 56, ""},           {"Hours", kHoHours, 58, 44, "#,##0.00"},
        {"Days", kHoDays, 104, 40, "#,##0.00"}, {"Type", kHoType, 152, 70, ""},
        {"Paid", kHoPaid, 224, 30, ""},         {"Notes", kHoComments, 256, 284, ""}};
    GroupLevel employee;
    employee.keyColumn = kHoEmpKey;
    // With the option set, each employee starts on a new page. keepWithNext keeps a heading from
    // being left alone at the foot of a page.
    employee.header.newPageBefore = options.newPagePerEmployee;
    employee.header.keepWithNext = true;
    employee.header.height = 30;
    BandField heading = PlacedValue(FieldSource::Column, kHoHeading, 0, 300);
    heading.font.bold = true;
    heading.font.pointSize = 9;
    employee.header.fields = {heading};
    def.detail.height = 11;
    def.detail.printWhen = HasLine;
    for (const Col& c : cols) {
        // A column with a number mask is right-aligned, and one with an empty mask is
        // left-aligned.
        const TextAlign align = *c.mask ? TextAlign::Right : TextAlign::Left;
        BandField h = PlacedLabel(QString::fromUtf8(c.title), c.x, c.w, align, true);
        h.y = 16;
        employee.header.fields.push_back(h);
        BandField v = PlacedValue(FieldSource::Column, c.column, c.x, c.w, align, c.mask);
        // Only the Notes column grows to fit long comments.
        v.stretch = c.column == kHoComments;
        def.detail.fields.push_back(v);
    }
    // The rule under the column captions sits at y 28, inside the 30-point header.
    employee.header.rules = {{0, width, 28, 0.5}};

    Band& foot = employee.footer;
    // The footer puts the hours and days sums on the Total line at y 3. Paid and Unpaid captions
    // follow at x 330 and 400. Below them, each line of the table gives a caption and the summed
    // paid and unpaid columns, at y 17 for annual leave and y 30 for bank holidays.
    foot.height = 58;
    BandField total = PlacedLabel(QStringLiteral("Total"), 0, 50, TextAlign::Left, true);
    BandField hours = PlacedValue(FieldSource::Sum, kHoHours, 48, 54, TextAlign::Right, "#,##0.00");
    BandField days = PlacedValue(FieldSource::Sum, kHoDays, 94, 50, TextAlign::Right, "#,##0.00");
    total.y = hours.y = days.y = 3;
    hours.font.bold = days.font.bold = true;
    foot.fields = {total, hours, days};
    BandField paidCap = PlacedLabel(QStringLiteral("Paid"), 330, 60, TextAlign::Right, true);
    BandField unpaidCap = PlacedLabel(QStringLiteral("Unpaid"), 400, 60, TextAlign::Right, true);
    paidCap.y = unpaidCap.y = 3;
    foot.fields.insert(foot.fields.end(), {paidCap, unpaidCap});
    const struct {
        const char* caption;
        int paid, unpaid;
    } lines[] = {{"Annual Leave", kHoPaidHols, kHoUnpaidHols},
                 {"Bank Holidays ", kHoPaidBank, kHoUnpaidBank}};
    double y = 17;
    for (const auto& l : lines) {
        BandField c = PlacedLabel(QString::fromUtf8(l.caption), 240, 90);
        BandField p = PlacedValue(FieldSource::Sum, l.paid, 330, 60, TextAlign::Right, "#,##0.00");
        BandField u =
            PlacedValue(FieldSource::Sum, l.unpaid, 400, 60, TextAlign::Right, "#,##0.00");
        c.y = p.y = u.y = y;
        foot.fields.insert(foot.fields.end(), {c, p, u});
        y += 13;
    }
    foot.rules = {{0, width, 1, 0.5}};
    def.groups = {employee};
    return def;
}

}  // namespace tv

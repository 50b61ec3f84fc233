/*
 * Builds three employee reports from the Employee table: the current or ceased listing, the
 * detailed listing, and the list of employees whose PPS number is missing or shared. Each follows
 * the same path. A loader reads records into ListedEmployee values through ReadEmployee, and a
 * build function turns them into rows whose cells line up with a heading list. A report definition
 * then lays out the printed page from those columns, and an export function pairs the same rows
 * with the same headings. The printed e-mail columns read a second cell, which holds the address
 * already broken by AddressLines to fit the column.
 */
#include "output/reports/employee_listings.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/report/text_metrics.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Point size of every field the helpers below create; AddressLines measures with it too, so its
// line breaks match what prints.
constexpr double kFontPt = 8;

BandField At(FieldSource source, int column, double x, double width,
             TextAlign align = TextAlign::Left, const QString& text = {}) {
    return PlacedField(source, column, x, width, align, text, kFontPt);
}

// A field that prints the row's cell at the given column.
BandField Col(int column, double x, double width, TextAlign align = TextAlign::Left) {
    return At(FieldSource::Column, column, x, width, align);
}

BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left) {
    return At(FieldSource::Literal, 0, x, width, align, text);
}

BandField Stretch(BandField f) {
    f.stretch = true;
    return f;
}

BandField Bold(BandField f, double pointSize) {
    f.font.bold = true;
    f.font.pointSize = pointSize;
    return f;
}

// Trims before converting, so text cells and export values carry no padding.
QString Q(const std::string& text) {
    return QString::fromStdString(TrimBlanks(text));
}

// A blank date becomes an empty cell, which prints and exports as nothing.
Cell DateCell(const Date& d) {
    return d.isBlank() ? Cell() : Cell(d);
}

// The e-mail columns of the printed reports.
constexpr double kListingEmailWidth = 122, kDetailEmailWidth = 120;

// An e-mail address on as many lines as it needs in `width` points of the
// report font: whole when it fits, else broken before its "@" and, when a
// part is still too wide, before a ".", never inside a name.
QString AddressLines(const QString& address, double width) {
    FontSpec font;
    font.pointSize = kFontPt;
    // The whole address goes on one line when it fits.
    if (TextWidthPt(font, address) <= width) return address;
    // indexOf gives -1 when there is no "@", and at > 0 also rules out a leading "@". This
    // two-line split therefore needs some text before the "@", and both halves must fit.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at > 0 && TextWidthPt(font, address.left(at)) <= width &&
        TextWidthPt(font, address.mid(at)) <= width)
        return address.left(at) + QLatin1Char('\n') + address.mid(at);
    // The address is cut into pieces before each "@" or "." (for example "x.y@z" gives "x", ".y"
    // and "@z"). A mark that begins the address stays in the first piece, because a new piece
    // opens only when the current one has text.
    QStringList pieces{QString()};  // each after the first starts at "@" or "."
    for (const QChar ch : address) {
        if ((ch == QLatin1Char('@') || ch == QLatin1Char('.')) && !pieces.back().isEmpty())
            pieces << QString();
        pieces.back() += ch;
    }
    QStringList lines{QString()};
    // Pieces are packed greedily: a piece joins the current line unless that would pass the width.
    // An empty line always takes the next piece, so a piece wider than the column still prints,
    // alone on its line and overflowing it.
    for (const QString& piece : pieces) {
        if (!lines.back().isEmpty() && TextWidthPt(font, lines.back() + piece) > width)
            lines << QString();
        lines.back() += piece;
    }
    return lines.join(QLatin1Char('\n'));
}

// Non-blank parts joined by `separator`.
QString Joined(std::initializer_list<std::string> parts, const QString& separator) {
    // Blank parts are dropped, so the separator never doubles or trails.
    QStringList kept;
    for (const std::string& p : parts)
        if (!IsBlankText(p)) kept << Q(p);
    return kept.join(separator);
}

// Reads whatever record the cursor is on, trimming every text field; callers position the cursor
// first.
ListedEmployee ReadEmployee(const xbase::Cursor& c) {
    ListedEmployee e;
    e.empNo = static_cast<int>(c.getInt(fld::EMPNO));
    e.firstName = TrimBlanks(c.getString(fld::FNAME));
    e.lastName = TrimBlanks(c.getString(fld::LNAME));
    e.addr1 = TrimBlanks(c.getString(fld::ADDR1));
    e.addr2 = TrimBlanks(c.getString(fld::ADDR2));
    e.addr3 = TrimBlanks(c.getString(fld::ADDR3));
    e.county = TrimBlanks(c.getString(fld::COUNTY));
    e.ppsn = TrimBlanks(c.getString(fld::RSINO));
    e.emailGen = TrimBlanks(c.getString(fld::EMAIL_GEN));
    e.emailPayslip = TrimBlanks(c.getString(fld::EMAIL_PS));
    e.dept = TrimBlanks(c.getString(fld::DEPT));
    e.basicPay = c.getMoney(fld::BASICPAY);
    e.cumPay = c.getMoney(fld::CUMPAY);
    e.curSal = c.getMoney(fld::CURSAL);
    e.lastIncrement = c.getMoney(fld::LSTINCAMT);
    e.lastReview = c.getDate(fld::LSTINCDATE);
    e.nextReview = c.getDate(fld::NEXTREVIEW);
    e.start = c.getDate(fld::STARTDATE);
    e.finish = c.getDate(fld::FINISHDATE);
    e.birth = c.getDate(fld::DOB);
    e.ceased = c.getBool(fld::CEASED);
    return e;
}

// The page header of the landscape reports: the title, "Date printed"
// and the page.
Band PageHeader(const QString& title, const QString& dateLabel, const Date& printed, double width) {
    // Fields in order: title, date caption, date, page number. DetailReportDef replaces index 3,
    // so this order must be kept.
    Band b;
    b.height = 24;
    b.fields = {Bold(Label(title, 0, 300), 12), Label(dateLabel, width - 300, 60),
                Label(QString::fromStdString(printed.toDmy()), width - 240, 80),
                At(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right)};
    return b;
}

Band ColumnHeader(const std::vector<BandField>& fields, double width, double height) {
    Band b;
    b.height = height;
    // A light grey band. Each heading is made bold and may stretch over several lines, and a
    // half-point rule runs across the full width on the band's last point.
    b.shade = qRgb(225, 225, 225);
    for (BandField f : fields) {
        f.stretch = true;
        f.font.bold = true;
        b.fields.push_back(f);
    }
    b.rules = {{0, width, height - 1, 0.5}};
    return b;
}

ExportTable ExportOf(const QString& title, const QStringList& headers,
                     const std::vector<Row>& rows) {
    ExportTable t;
    t.title = title;
    t.headers = headers;
    t.rows = rows;
    // Resizing to the heading count cuts off any cells past the last heading, such as a wrapped
    // copy kept for printing when it lies beyond them, and pads short rows with empty cells.
    for (Row& r : t.rows) r.resize(static_cast<std::size_t>(headers.size()));
    return t;
}

}  // namespace

ListingKind ListingKindOf(char letter) {
    // 'C' selects the current listing; any other letter selects the ceased one.
    return letter == 'C' ? ListingKind::Current : ListingKind::Ceased;
}

std::vector<ListedEmployee> LoadListedEmployees(xbase::Database& db, ListingKind kind) {
    std::vector<ListedEmployee> out;
    xbase::Cursor c = db.cursor(tbl::Employee);
    c.setTag("");
    for (bool more = c.first(); more; more = c.next()) {
        // Every record is read and filtered here: only records whose CEASED flag matches the kind
        // are kept.
        if (c.getBool(fld::CEASED) != (kind == ListingKind::Ceased)) continue;
        out.push_back(ReadEmployee(c));
    }
    return out;
}

std::vector<ListedEmployee> LoadEmployeesByPpsn(xbase::Database& db) {
    std::vector<ListedEmployee> out;
    xbase::Cursor c = db.cursor(tbl::Employee);
    // The PPS tag puts equal numbers next to each other, which MissingOrDuplicatePps depends on.
    c.setTag(tag::EmployeeByPpsn);
    for (bool more = c.first(); more; more = c.next()) out.push_back(ReadEmployee(c));
    return out;
}

QString NoEmployeesText(ListingKind kind) {
    // Shown when the loader returns no employees of the kind asked for.
    return kind == ListingKind::Current ? QStringLiteral("No current employees on file")
                                        : QStringLiteral("No ceased employees on file");
}

// ---------------------------------------------------------------- listing

QString ListingTitle(ListingKind kind) {
    return kind == ListingKind::Current ? QStringLiteral("Current Employee Listing")
                                        : QStringLiteral("Ceased Employee Listing");
}

std::vector<Row> BuildListingRows(const std::vector<ListedEmployee>& employees, ListingKind kind) {
    std::vector<Row> rows;
    for (const ListedEmployee& e : employees) {
        // Sized through kLsEmailLines. kLsEmail keeps the address on one line for export, while
        // kLsEmailLines holds the wrapped text that the printed Email column shows instead.
        Row r(kLsEmailLines + 1);
        r[kLsNo] = Cell(std::int64_t{e.empNo});
        r[kLsName] = Cell(Q(e.firstName) + QStringLiteral("  ") + Q(e.lastName));
        r[kLsAddress] = Cell(Joined({e.addr1, e.addr2, e.addr3, e.county}, QStringLiteral(" ")));
        r[kLsPpsn] = Cell(Q(e.ppsn));
        r[kLsEmail] = Cell(Q(e.emailGen));
        r[kLsEmailLines] = Cell(AddressLines(Q(e.emailGen), kListingEmailWidth));
        r[kLsDept] = Cell(Q(e.dept));
        r[kLsRate] = Cell(e.basicPay);
        r[kLsGross] = Cell(e.cumPay);
        r[kLsLastIncrement] = Cell(e.lastIncrement);
        // The two date columns change meaning with the kind, to match the headings: last and next
        // review for current staff, start and finish for ceased staff. Salary is filled only for
        // current staff, whose heading list alone has a twelfth column.
        if (kind == ListingKind::Current) {
            r[kLsFirstDate] = DateCell(e.lastReview);
            r[kLsSecondDate] = DateCell(e.nextReview);
            r[kLsSalary] = Cell(e.curSal);
        } else {
            r[kLsFirstDate] = DateCell(e.start);
            r[kLsSecondDate] = DateCell(e.finish);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

QStringList ListingHeaders(ListingKind kind) {
    const bool current = kind == ListingKind::Current;
    QStringList h = {QStringLiteral("No."),
                     QStringLiteral("Name"),
                     QStringLiteral("Address"),
                     QStringLiteral("PPS No"),
                     QStringLiteral("Email"),
                     QStringLiteral("Dept"),
                     QStringLiteral("Rate"),
                     current ? QStringLiteral("Gross To Date") : QStringLiteral("Gross Pay"),
                     QStringLiteral("Last Increment"),
                     current ? QStringLiteral("Last Review") : QStringLiteral("Date Started"),
                     current ? QStringLiteral("Next Review") : QStringLiteral("Date Ceased")};
    if (current) h << QStringLiteral("Current Salary");
    return h;
}

}  // namespace

BandedReportDef ListingReportDef(ListingKind kind, const Date& printed) {
    BandedReportDef def;
    def.landscape = true;
    // Landscape A4; PrintableWidth is read only after both are set, so the page header and column
    // rule span the right width.
    def.a4 = true;
    const double width = PrintableWidth(def);
    def.pageHeader = PageHeader(ListingTitle(kind), QStringLiteral("Date printed"), printed, width);
    // Each column's width and alignment, left to right, kColumnGap apart,
    // so that no heading or figure reads into the next column's.
    constexpr double kColumnGap = 5;
    struct Place {
        double w;
        TextAlign align;
    };
    // Twelve entries, one for each heading of the current listing; the ceased listing has eleven
    // headings and uses the first eleven. Positions build up from 0: No. at 0, Name at 25, Address
    // at 120.
    const Place places[] = {{20, TextAlign::Left},
                            {90, TextAlign::Left},
                            {116, TextAlign::Left},
                            {46, TextAlign::Left},
                            {kListingEmailWidth, TextAlign::Left},
                            {32, TextAlign::Left},
                            {42, TextAlign::Right},
                            {56, TextAlign::Right},
                            {44, TextAlign::Right},
                            {44, TextAlign::Left},
                            {44, TextAlign::Left},
                            {58, TextAlign::Right}};
    const QStringList headers = ListingHeaders(kind);
    std::vector<BandField> heads;
    def.detail.height = 12;
    double x = 0;
    for (int c = 0; c < headers.size(); ++c) {
        const Place& p = places[c];
        heads.push_back(Label(headers[c], x, p.w, p.align));
        // The heading's position c doubles as the data column, so the heading list and the row
        // columns must stay in the same order; only Email is swapped for its wrapped copy.
        BandField f = Col(c == kLsEmail ? kLsEmailLines : c, x, p.w, p.align);
        // Only the name, address and e-mail fields may grow to several lines; the rest stay on one
        // line.
        f.stretch = c == kLsName || c == kLsAddress || c == kLsEmail;
        def.detail.fields.push_back(f);
        x += p.w + kColumnGap;
    }
    def.columnHeader = ColumnHeader(heads, width, 22);
    return def;
}

ExportTable ListingExport(ListingKind kind, const std::vector<Row>& rows) {
    return ExportOf(ListingTitle(kind), ListingHeaders(kind), rows);
}

// --------------------------------------------------------------- detailed

std::vector<Row> BuildDetailRows(const std::vector<ListedEmployee>& employees) {
    std::vector<Row> rows;
    for (const ListedEmployee& e : employees) {
        Row r(kDtEmailLines + 1);
        r[kDtNo] = Cell(std::int64_t{e.empNo});
        r[kDtName] = Cell(Q(e.firstName) + QStringLiteral(" ") + Q(e.lastName));
        // The four address parts are joined with newlines without dropping blank ones, unlike the
        // listing's Joined, so a blank part leaves an empty line.
        r[kDtAddress] = Cell(
            QStringList{Q(e.addr1), Q(e.addr2), Q(e.addr3), Q(e.county)}.join(QLatin1Char('\n')));
        r[kDtPpsn] = Cell(Q(e.ppsn));
        r[kDtDept] = Cell(Q(e.dept));
        r[kDtRate] = Cell(e.basicPay);
        r[kDtGross] = Cell(e.cumPay);
        r[kDtSalary] = Cell(e.curSal);
        r[kDtBirth] = DateCell(e.birth);
        r[kDtStart] = DateCell(e.start);
        // Both cells hold the general address, then the payslip address on the next line; the
        // wrapped copy has more lines when either address is broken.
        r[kDtEmail] = Cell(Q(e.emailGen) + QLatin1Char('\n') + Q(e.emailPayslip));
        r[kDtEmailLines] = Cell(AddressLines(Q(e.emailGen), kDetailEmailWidth) + QLatin1Char('\n') +
                                AddressLines(Q(e.emailPayslip), kDetailEmailWidth));
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

QStringList DetailHeaders() {
    return {QStringLiteral("Empl. No."),
            QStringLiteral("Name"),
            QStringLiteral("Address"),
            QStringLiteral("PPS No."),
            QStringLiteral("Dept"),
            QStringLiteral("Rate"),
            QStringLiteral("Gross Pay To Date"),
            QStringLiteral("Curr. Salary"),
            QStringLiteral("Date of Birth"),
            QStringLiteral("Start Date"),
            QStringLiteral("email:")};
}

}  // namespace

BandedReportDef DetailReportDef(const Date& printed) {
    BandedReportDef def;
    def.landscape = true;
    def.a4 = true;
    const double width = PrintableWidth(def);
    def.pageHeader = PageHeader(QString::fromLatin1(kDetailedReportTitle),
                                QStringLiteral("Date printed: "), printed, width);
    def.pageHeader.fields[3] = At(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right);
    const QString mask = QStringLiteral("#,###,##0.00");
    struct Place {
        int column;
        double x, w;
        TextAlign align;
    };
    // headers[p.column] needs each kDt column's number to equal its heading's position in
    // DetailHeaders. The eleventh heading, the e-mail one, is not placed here; it prints as a
    // label on the block's second line.
    const Place places[] = {
        {kDtNo, 0, 44, TextAlign::Left},         {kDtName, 46, 120, TextAlign::Left},
        {kDtAddress, 170, 150, TextAlign::Left}, {kDtPpsn, 324, 60, TextAlign::Left},
        {kDtDept, 388, 40, TextAlign::Left},     {kDtRate, 430, 70, TextAlign::Right},
        {kDtGross, 504, 80, TextAlign::Right},   {kDtSalary, 588, 70, TextAlign::Right},
        {kDtBirth, 664, 52, TextAlign::Left},    {kDtStart, 718, 52, TextAlign::Left}};
    const QStringList headers = DetailHeaders();
    std::vector<BandField> heads;
    for (const Place& p : places) {
        heads.push_back(Label(headers[p.column], p.x, p.w, p.align));
        BandField f = Col(p.column, p.x, p.w, p.align);
        // Only the right-aligned columns are money figures, and only they get the money mask.
        if (p.align == TextAlign::Right) f.mask = mask;
        // Name and address may stretch, so a long address grows the block downward.
        f.stretch = p.column == kDtAddress || p.column == kDtName;
        def.detail.fields.push_back(f);
    }
    def.columnHeader = ColumnHeader(heads, width, 22);
    BandField emailLabel = Label(QStringLiteral("email:"), 0, 44);
    BandField email = Stretch(Col(kDtEmailLines, 46, kDetailEmailWidth));
    // The e-mail label and wrapped addresses sit at y 24, below the block's first line, under the
    // number and name columns.
    emailLabel.y = email.y = 24;
    def.detail.fields.push_back(emailLabel);
    def.detail.fields.push_back(email);
    // Each block is ruled off above, and the report below its last: a
    // block grows with its address and e-mail lines, and a rule at its
    // foot would cross them.
    def.columnHeader.rules.clear();
    // 52 points leaves room below the first line for the two e-mail lines; stretching fields can
    // make a block taller.
    def.detail.height = 52;
    def.detail.rules = {{0, width, 0, 0.25}};
    // A centred closing line in the summary, ruled off above like each block.
    BandField end = Label(QStringLiteral("*** End of Report ***"), 0, width, TextAlign::Center);
    end.y = 6;
    def.summary.height = 20;
    def.summary.fields = {end};
    def.summary.rules = {{0, width, 0, 0.25}};
    return def;
}

ExportTable DetailExport(const std::vector<Row>& rows) {
    return ExportOf(QString::fromLatin1(kDetailedReportTitle), DetailHeaders(), rows);
}

// -------------------------------------------------------- missing or duplicate

std::vector<ListedEmployee> MissingOrDuplicatePps(const std::vector<ListedEmployee>& byPpsn) {
    std::vector<ListedEmployee> out;
    // Employees with a blank PPS number come first, in input order.
    for (const ListedEmployee& e : byPpsn)
        if (IsBlankText(e.ppsn)) out.push_back(e);
    // Each run of equal numbers is then found in one pass, which relies on the input being sorted
    // by PPS number as LoadEmployeesByPpsn returns it. A run of two or more non-blank numbers is
    // copied whole; blank runs are skipped because they are already listed. For example, the
    // numbers blank, A, A, B give the blank one, then both A's, and B is left out.
    for (std::size_t i = 0; i < byPpsn.size();) {
        std::size_t end = i + 1;
        while (end < byPpsn.size() && byPpsn[end].ppsn == byPpsn[i].ppsn) ++end;
        if (!IsBlankText(byPpsn[i].ppsn) && end - i >= 2)
            out.insert(out.end(), byPpsn.begin() + static_cast<std::ptrdiff_t>(i),
                       byPpsn.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return out;
}

std::vector<Row> BuildPpsRows(const std::vector<ListedEmployee>& employees) {
    std::vector<Row> rows;
    for (const ListedEmployee& e : employees) {
        Row r(kPpBirth + 1);
        r[kPpEmpNo] = Cell(std::int64_t{e.empNo});
        r[kPpPpsn] = Cell(Q(e.ppsn));
        r[kPpName] = Cell(Q(e.firstName) + QStringLiteral("  ") + Q(e.lastName));
        // Only the first two address lines are shown, joined by a space.
        r[kPpAddress] = Cell(Q(e.addr1) + QStringLiteral(" ") + Q(e.addr2));
        r[kPpStart] = DateCell(e.start);
        // Ceased prints "Yes" or nothing.
        r[kPpCeased] = Cell(e.ceased ? QStringLiteral("Yes") : QString());
        r[kPpLeave] = DateCell(e.finish);
        r[kPpBirth] = DateCell(e.birth);
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

QStringList PpsHeaders() {
    return {QStringLiteral("Emp No."),    QStringLiteral("PPS No."),      QStringLiteral("Name"),
            QStringLiteral("Address"),    QStringLiteral("Start Date"),   QStringLiteral("Ceased"),
            QStringLiteral("Leave Date"), QStringLiteral("Date of Birth")};
}

}  // namespace

BandedReportDef PpsReportDef(const Date& printed) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    def.title.height = 40;
    // The company name prints centred under the report title, in the title band on the first page
    // only.
    BandField company = At(FieldSource::CompanyName, 0, 0, width, TextAlign::Center);
    company.y = 18;
    def.title.fields = {
        Bold(Label(QString::fromLatin1(kPpsReportTitle), 0, width, TextAlign::Center), 12),
        company};
    def.pageHeader.height = 16;
    def.pageHeader.fields = {Label(QStringLiteral("Date:"), 0, 30),
                             Label(QString::fromStdString(printed.toDmy()), 30, 80),
                             At(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right)};
    // Positions and widths by heading position. Each column starts 2 points after the one before
    // ends, for example 38 = 0 + 36 + 2 and 95 = 38 + 55 + 2.
    const double xs[] = {0, 38, 95, 207, 329, 381, 415, 467};
    const double ws[] = {36, 55, 110, 120, 50, 32, 50, 55};
    const QStringList headers = PpsHeaders();
    std::vector<BandField> heads;
    def.detail.height = 12;
    for (int c = 0; c < headers.size(); ++c) {
        heads.push_back(Label(headers[c], xs[c], ws[c]));
        // Column c is taken as the data column for heading c, so PpsHeaders and the kPp columns
        // must stay in step.
        BandField f = Col(c, xs[c], ws[c]);
        f.stretch = c == kPpName || c == kPpAddress;
        def.detail.fields.push_back(f);
    }
    def.columnHeader = ColumnHeader(heads, width, 22);
    return def;
}

ExportTable PpsExport(const std::vector<Row>& rows) {
    // Exports the same rows under the PPS report title and its eight headings.
    return ExportOf(QString::fromLatin1(kPpsReportTitle), PpsHeaders(), rows);
}

}  // namespace tv

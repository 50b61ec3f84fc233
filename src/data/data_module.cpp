#include "data/data_module.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/data_path.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/codepage.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/values/text.h"

namespace tv {

namespace {

int FieldWidth(const xbase::Cursor& c, std::string_view field) {
    const int i = c.table().fieldIndex(field);
    if (i < 0)
        throw xbase::XbaseError(
            xbase::ErrorCode::NotFound,
            "Table " + c.table().name() + " has no field " + std::string(field));
    return c.table().fields()[std::size_t(i)].length;
}

// A text as a character field of `width` would hold it: cut to the width
// and without trailing blanks (UTF-8).
std::string AsStored(std::string_view text, int width) {
    std::string cp = Utf8ToCp1252(text);
    if (cp.size() > std::size_t(width)) cp.resize(std::size_t(width));
    while (!cp.empty() && cp.back() == ' ') cp.pop_back();
    return Cp1252ToUtf8(cp);
}

// The seek key of an exact match on a single character field: the stored
// text padded to the field's width, so that "AB" does not find "ABC".
std::string ExactKey(const xbase::Cursor& c, std::string_view field, std::string_view text) {
    const int width = FieldWidth(c, field);
    std::string cp = Utf8ToCp1252(AsStored(text, width));
    cp.resize(std::size_t(width), ' ');
    return Cp1252ToUtf8(cp);
}

// The ninth character of a PPSN, or 0 when it has none.
char NinthChar(std::string_view ppsn) {
    return ppsn.size() > 8 ? static_cast<char>(std::toupper(static_cast<unsigned char>(ppsn[8])))
                           : '\0';
}

// Closes a shared dataset when the routine using it ends, however it ends.
class DatasetCloser {
public:
    explicit DatasetCloser(TableDataset& ds) : ds_(ds) {}
    ~DatasetCloser() { ds_.Close(); }
    DatasetCloser(const DatasetCloser&) = delete;
    DatasetCloser& operator=(const DatasetCloser&) = delete;

private:
    TableDataset& ds_;
};

}  // namespace

xbase::EngineSettings DataModuleEngineSettings() {
    xbase::EngineSettings s;
    s.exclusiveByDefault = true;
    s.showDeletedByDefault = false;
    s.lockAttempts = 5;
    s.lockDelay = std::chrono::milliseconds(100);
    s.writesNeedGroup = true;
    return s;
}

// ---- TableDataset -----------------------------------------------------------

TableDataset::TableDataset(xbase::Database& db, std::string_view name, std::string_view alias)
    : db_(db), name_(name), alias_(alias) {}

void TableDataset::SetAlias(std::string_view alias) {
    Close();
    alias_ = std::string(alias);
}

bool TableDataset::Active() const {
    return cursor_.has_value() && cursor_->table().isOpen();
}

xbase::Cursor& TableDataset::Open() {
    if (Active()) return *cursor_;
    cursor_.reset();
    if (alias_.empty())
        throw xbase::XbaseError(xbase::ErrorCode::InvalidState,
                                "The dataset " + name_ + " has no table alias");
    cursor_.emplace(db_.cursor(alias_));
    return *cursor_;
}

void TableDataset::Close() {
    if (cursor_ && cursor_->table().isOpen() && cursor_->state() != xbase::Cursor::State::Browse)
        cursor_->cancel();
    cursor_.reset();
}

// ---- TMainDataModule ---------------------------------------------------------

TMainDataModule::TMainDataModule()
    : payrollData_({}, DataModuleEngineSettings()),
      lastYearsData_({}, DataModuleEngineSettings()),
      anonData_({}, DataModuleEngineSettings()) {
    // The catalogue is the one definition of the company's tags: an index
    // file that does not match it is written anew when its table opens.
    payrollData_.setTagCatalogue(
        [](std::string_view name) -> std::optional<std::vector<xbase::TagDef>> {
            const CatalogueTable* table = FindCatalogueTable(name);
            if (!table) return std::nullopt;
            return CatalogueTagDefs(*table);
        });
    all_ = {&account_,     &paramVersionCheck_,
            &taxCal_,      &depts_,
            &ratesOfPay_,  &deductions_,
            &payDeds_,     &lookup_,
            &prsaProvs_,   &prsaInfo_,
            &rpnHeader_,   &prsHeader_,
            &hHoldFile_,   &expSubmitLines_,
            &employee_,    &empHist_,
            &p45Hist_,     &prsiHist_,
            &paymentFile_, &payItems_,
            &p30_,         &audit_,
            &prsaSchemes_, &expenses_,
            &rpns_,        &submitLines_,
            &lHoldFile_,   &update_};
}

void TMainDataModule::SetDataPath(const std::filesystem::path& folder) {
    CloseDatasets();
    dataPath_ = NormalisedDataPath(folder);
    payrollData_.setFolder(dataPath_);
}

void TMainDataModule::CloseFiles() {
    CloseDatasets();
    payrollData_.closeAll();
}

TableDataset& TMainDataModule::Dataset(std::string_view name) {
    for (TableDataset* ds : all_)
        if (SameNameIgnoringCase(ds->Name(), name)) return *ds;
    throw std::out_of_range("No shared dataset is named " + std::string(name));
}

void TMainDataModule::CloseDatasets() {
    for (TableDataset* ds : all_) ds->Close();
}

bool TMainDataModule::IsUniqueProvID(std::string_view id, Prompter& prompter) {
    const std::string wanted = TrimBlanks(id);
    if (IsBlankText(wanted)) {
        prompter.error("PRSA Provider ID cannot be left blank !");
        return false;
    }
    DatasetCloser closer(prsaProvs_);
    xbase::Cursor& prov = tblPrsaProvs();
    prov.setTag(tag::PrsaProvById);
    if (!prov.seek(ExactKey(prov, "ID", wanted))) return true;
    prompter.information("This ID is already in use ...\r\n\r\n*" + prov.getString(fld::ID) +
                         "\r\n*" + prov.getString(fld::PROVNAME) + "\r\n\r\n" +
                         "Please try another !");
    return false;
}

bool TMainDataModule::IsUniqueScheme(std::string_view schemeRef, Prompter& prompter) {
    const std::string wanted = TrimBlanks(schemeRef);
    if (IsBlankText(wanted)) {
        prompter.error("PRSA Scheme ID cannot be left blank !");
        return false;
    }
    DatasetCloser closer(prsaSchemes_);
    xbase::Cursor& scheme = tblPrsaSchemes();
    scheme.setTag(tag::PrsaSchemByRef);
    if (!scheme.seek(ExactKey(scheme, "SCHEMEREF", wanted))) return true;
    prompter.information(
        "This Scheme Reference is already in use ...\r\n\r\n*" + scheme.getString(fld::SCHEMEREF) +
        "\r\n*Provider ID: " + scheme.getString(fld::PROVID) + "\r\n\r\n" + "Please try another !");
    return false;
}

// The employee checks read through a cursor of their own, so that the
// shared employee dataset keeps the position a form may rely on.

bool IsUniqueWorksNum(xbase::Database& db, std::string_view ppsn, std::string_view worksNo,
                      int empNo, Prompter& prompter) {
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByWorksNo);
    const std::string works = AsStored(TrimBlanks(worksNo), FieldWidth(emp, "WORKS_NO"));
    const std::string pps = TrimBlanks(ppsn);
    if (!emp.seek(ExactKey(emp, "WORKS_NO", works))) return true;
    for (; !emp.eof() && emp.getString(fld::WORKS_NO) == works; emp.next()) {
        if (emp.getInt(fld::EMPNO) == empNo) continue;
        if (TrimBlanks(emp.getString(fld::RSINO)) == pps) continue;
        prompter.warning("This Works Number is already in use for \r\n\r\n*" +
                         emp.getString(fld::FNAME) + " " + emp.getString(fld::LNAME));
        return false;
    }
    return true;
}

bool IsDupPPS(xbase::Database& db, std::string_view ppsn, int empNo) {
    const std::string pps = TrimBlanks(ppsn);
    // Employees without a PPSN are not one person.
    if (pps.empty()) return false;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByPpsn);
    if (!emp.seek(ExactKey(emp, "RSINO", pps))) return false;
    for (; !emp.eof() && TrimBlanks(emp.getString(fld::RSINO)) == pps; emp.next()) {
        if (emp.getInt(fld::EMPNO) != empNo && !emp.getBool(fld::CEASED)) return true;
    }
    return false;
}

bool IsUniquePPSNEmpID(xbase::Database& db, std::string_view ppsn, std::string_view emplId,
                       int empNo) {
    const std::string pps = TrimBlanks(ppsn);
    const char ninth = NinthChar(pps);
    const std::string prefix =
        (ninth == 'X' || ninth == 'T' || ninth == 'Z') ? pps.substr(0, 8) : pps;
    const std::string id = TrimBlanks(emplId);
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByPpsn);
    // A blank PPSN is the same PPSN only as another blank one.
    const bool found = prefix.empty() ? emp.seek(ExactKey(emp, "RSINO", "")) : emp.seek(prefix);
    if (!found) return true;
    for (; !emp.eof(); emp.next()) {
        const std::string rowPps = emp.getString(fld::RSINO);
        if (prefix.empty() ? !TrimBlanks(rowPps).empty()
                           : rowPps.compare(0, prefix.size(), prefix) != 0)
            break;
        if (emp.getInt(fld::EMPNO) == empNo) continue;
        if (TrimBlanks(emp.getString(fld::EMPL_ID)) != id) continue;
        if ((ninth == 'W') != (NinthChar(rowPps) == 'W')) continue;
        return false;
    }
    return true;
}

std::string TMainDataModule::GetCertFileName() {
    DatasetCloser closer(account_);
    xbase::Cursor& account = tblAccount();
    if (!account.first()) return {};
    return account.getString(fld::PFX_File);
}

// ---- RebuildP30Month ------------------------------------------------------------

void RebuildP30Month(TMainDataModule& dm, int month) {
    if (month < 1 || month > 12)
        throw std::invalid_argument("RebuildP30Month: month " + std::to_string(month) +
                                    " is not 1 to 12");
    DatasetCloser closePayments(dm.Dataset("tblPaymentFile"));
    DatasetCloser closeP30(dm.Dataset("tblP30"));

    const Date first = Date::fromYmd(2025, month, 1);
    const Date last = Date::fromYmd(2025, month, Date::daysInMonth(2025, month));

    xbase::Cursor& pay = dm.tblPaymentFile();
    pay.setTag(tag::PaymentByDateEmployee);
    pay.setScope(key::PaymentByDateEmployee(first).key,
                 key::PaymentByDateEmployee(last, 99999).key);
    xbase::Cursor emp = dm.PayrollData().cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);  // EMPNO

    Money tax, usc, gross, nonTaxDeds, eeRsi, erRsi, totRsi, lpt, taxable;
    for (bool ok = pay.first(); ok && !pay.eof(); ok = pay.next()) {
        if (emp.seek(key::EmployeeByNumber(pay.getInt(fld::EMPNO)).key) &&
            emp.getBool(fld::CONTRACT))
            continue;
        tax += pay.getMoney(fld::TAXPDPER);
        usc += pay.getMoney(fld::USCPAID);
        gross += pay.getMoney(fld::GROSS_PAY) - pay.getMoney(fld::NONTXPYPER);
        nonTaxDeds += pay.getMoney(fld::NonTaxDeds);
        eeRsi += pay.getMoney(fld::EE_RSI);
        erRsi += pay.getMoney(fld::ER_RSI);
        totRsi += pay.getMoney(fld::TOT_RSI);
        lpt += pay.getMoney(fld::LPT_PAID);
        taxable += pay.getMoney(fld::TXLPAYPER);
    }

    CompanyAction action(dm.PayrollData());
    xbase::Cursor& p30 = dm.tblP30();
    if (SeekBy(p30, key::P30DataByMonth(month))) {
        p30.edit();
    } else {
        p30.append();
        p30.setInt(fld::MONTHNO, month);
    }
    p30.setMoney(fld::PAYE, tax);
    p30.setMoney(fld::INCLEVY, usc);
    p30.setMoney(fld::TOTALTAX, tax + usc);
    p30.setMoney(fld::EE_RSI, eeRsi);
    p30.setMoney(fld::ER_RSI, erRsi);
    p30.setMoney(fld::TOT_RSI, totRsi);
    p30.setMoney(fld::TOT_GROSS, gross);
    p30.setMoney(fld::TOT_NT_GP, nonTaxDeds);
    p30.setMoney(fld::LPT, lpt);
    p30.setMoney(fld::NetTxlPay, taxable);
    p30.setDate(fld::DATECALC, ClockToday());
    p30.setMoney(fld::PRSIBAL, totRsi - p30.getMoney(fld::RSI_PAID));
    p30.setMoney(fld::TAXBAL, tax + usc - p30.getMoney(fld::TAX_PAID));
    p30.post();
    action.commit();
}

}  // namespace tv

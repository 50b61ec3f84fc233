#include "data/null_init.h"

#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/status_display.h"

namespace tv {

namespace {

constexpr std::string_view kDataSection = "Data";
constexpr std::string_view kNullsDoneKey = "Null2";
constexpr std::string_view kZeroCheckKey = "ZeroCheck";
// Data of this version is not checked when a company is opened.
constexpr std::string_view kUncheckedDataVersion = "23.0000";

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool HoldsNul(std::string_view raw) {
    return raw.find('\0') != std::string_view::npos;
}

bool AllSpaces(std::string_view raw) {
    return raw.find_first_not_of(' ') == std::string_view::npos;
}

enum class Fix { Zero, False, Clear };

struct FieldFix {
    int field;
    Fix fix;
};

// What the current row needs: empty numbers and logicals, and character or
// date fields holding NUL bytes (left by writers that fill unset fields with
// them).  With `clearDayZero`, dates stored as 30/12/1899 too.
std::vector<FieldFix> NeededFixes(const xbase::Cursor& row, bool clearDayZero) {
    std::vector<FieldFix> fixes;
    const auto& fields = row.table().fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        switch (fields[std::size_t(i)].type) {
            case 'N':
                if (row.isBlank(i)) fixes.push_back({i, Fix::Zero});
                break;
            case 'L':
                if (row.isBlank(i)) fixes.push_back({i, Fix::False});
                break;
            case 'C':
                if (row.isBlank(i) && HoldsNul(row.getRaw(i))) fixes.push_back({i, Fix::Clear});
                break;
            case 'D': {
                const Date d = row.getDate(i);
                // A date that reads as empty while its bytes are not blanks
                // (NULs, zeros) is written as the empty date.
                if ((d.isBlank() && !AllSpaces(row.getRaw(i))) ||
                    (clearDayZero && !d.isBlank() && d.serial() == 0))
                    fixes.push_back({i, Fix::Clear});
                break;
            }
            default:  // memo fields are left alone
                break;
        }
    }
    return fixes;
}

void ApplyFixes(xbase::Cursor& row, const std::vector<FieldFix>& fixes) {
    for (const FieldFix& f : fixes) {
        switch (f.fix) {
            case Fix::Zero:
                row.setInt(f.field, 0);
                break;
            case Fix::False:
                row.setBool(f.field, false);
                break;
            case Fix::Clear:
                row.clear(f.field);
                break;
        }
    }
}

// EXL_ORD and EXT_PRSI of an employee are "Y" or "N": anything else is "N".
void AddFlagFixes(const xbase::Cursor& row, std::vector<std::string>& flagsToSet) {
    for (const char* flag : {"EXL_ORD", "EXT_PRSI"}) {
        if (row.hasField(flag) && row.getString(flag) != "Y") flagsToSet.emplace_back(flag);
    }
}

// Hourglass and status line for the length of the pass, put back also
// when the pass stops on an error.
class BusyIndicator {
public:
    BusyIndicator() = default;
    ~BusyIndicator() { CurrentStatusDisplay().showMessage(""); }
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

private:
    BusyScope busy_;
};

}  // namespace

void ZeroNullFields(xbase::Cursor& row) {
    const std::vector<FieldFix> fixes = NeededFixes(row, false);
    if (row.state() != xbase::Cursor::State::Browse) {
        // Already being edited or appended: the row is posted as it stands.
        ApplyFixes(row, fixes);
        row.post();
        return;
    }
    if (fixes.empty()) return;
    row.edit();
    try {
        ApplyFixes(row, fixes);
        row.post();
    } catch (...) {
        row.cancel();
        throw;
    }
}

void ZeroNullFieldsInTable(CompanyAction& /*action*/, TableDataset& dataset) {
    // Closed again however the pass ends.
    struct Closer {
        TableDataset& d;
        ~Closer() { d.Close(); }
    } closer{dataset};
    xbase::Cursor& row = dataset.Open();
    row.setTag("");
    const bool isEmployee = EqualsNoCase(dataset.Alias(), "EMPLOYEE");
    for (bool ok = row.first(); ok && !row.eof(); ok = row.next()) {
        const std::vector<FieldFix> fixes = NeededFixes(row, true);
        std::vector<std::string> flags;
        if (isEmployee) AddFlagFixes(row, flags);
        if (fixes.empty() && flags.empty()) continue;
        row.edit();
        try {
            ApplyFixes(row, fixes);
            for (const std::string& flag : flags) row.setString(flag, "N");
            row.post();
        } catch (...) {
            row.cancel();
            throw;
        }
    }
}

void InitializeNullsAllTables(TMainDataModule& data) {
    TableDataset& update = data.Dataset("tblUpdate");
    {
        BusyIndicator busy;
        CompanyAction action(data.PayrollData());
        for (const CatalogueTable& table : CompanyCatalogue()) {
            CurrentStatusDisplay().showMessage("Initializing " + std::string(table.name) + ".dbf");
            update.SetAlias(table.name);
            ZeroNullFieldsInTable(action, update);
        }
        action.commit();
    }
    WriteOptSetting(data.DataPath(), kNullsDoneKey, kDataSection, 1);
}

bool HasEmployeeNumberZero(TMainDataModule& data) {
    xbase::Cursor employees = data.PayrollData().cursor(tbl::Employee);
    employees.setTag(tag::EmployeeByNumber);
    const bool numberZero = employees.first() && employees.getInt(fld::EMPNO) == 0;
    if (!numberZero) WriteOptSetting(data.DataPath(), kZeroCheckKey, kDataSection, 1);
    return numberZero;
}

bool CheckCompanyDataOnOpen(TMainDataModule& data, std::string_view dataVersion) {
    if (dataVersion == kUncheckedDataVersion) return false;
    if (ReadOptSetting(data.DataPath(), kNullsDoneKey, kDataSection) != 1)
        InitializeNullsAllTables(data);
    return ReadOptSetting(data.DataPath(), kZeroCheckKey, kDataSection) != 1 &&
           HasEmployeeNumberZero(data);
}

}  // namespace tv

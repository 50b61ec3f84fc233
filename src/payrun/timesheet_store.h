#pragma once
// The time sheets of a company on its tables: the employees of a run, the
// sheets (WEEKLY) of a period with their pay lines (GROSS), the pay rates
// (RATES1), the payments the list flags read, and the preview's input.
//
// Keys are those of the tables' tags: employee first,
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx.  Writing a sheet writes its WEEKLY
// row and every change of its lines in one all-or-nothing write group with
// its audit row; nothing is written row by row.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/timesheet_totals.h"
#include "payrun/pay_line.h"
#include "payrun/pay_preview.h"
#include "payrun/sheet_list_rules.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/values/number_text.h"

namespace tv {

namespace xbase {
class Database;
class Cursor;
}  // namespace xbase

// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx.
std::string SheetKey(int empNo, int week, std::string_view payNdx = {});

// How a sheet is named to the user, as the subject of a sentence: "The
// time sheet 01 of Mary Byrne (Employee No 3), Tax Week 7,".
std::string SheetName(int empNo, std::string_view name, std::string_view payNdx,
                      std::string_view period);

// The pay rates by description (blanks at the end ignored).
class PayRateTable {
public:
    PayRateTable() = default;
    explicit PayRateTable(std::vector<PayRate> rates);
    const PayRate* find(std::string_view desc) const;
    const std::vector<PayRate>& all() const { return rates_; }

private:
    std::vector<PayRate> rates_;
    std::map<std::string, std::size_t, std::less<>> byDesc_;
};
PayRateTable ReadPayRates(xbase::Database& db);

// An automatic rate of the employee (AUTORATE/UNITS/HRS1 and the numbered
// ones).
struct AutoRate {
    std::string desc;
    Money units, hours;
};

// The EMPLOYEE fields of a run's employee.
struct RunEmployee {
    int empNo = 0;
    std::string fName, lName, rpnNum, prsiExRs;
    bool ceased = false, autoUpd = false, autoN2G = false;
    int lastProc = 0;
    Money basicPay, hrsFact;
    bool extPrsi = false;
    bool uscW53 = false;
    std::array<AutoRate, 6> autoRates;
    LineEmployee lineEmployee() const { return {basicPay, hrsFact, extPrsi}; }
};
RunEmployee ReadRunEmployee(const xbase::Cursor& employee);
// The employees whose PAYPERIOD is the letter, ordered by number.
std::vector<RunEmployee> ReadRunEmployees(xbase::Database& db, std::string_view letter);

// A WEEKLY row.
struct StoredSheet {
    std::uint32_t recNo = 0;  // 0: not written yet
    int week = 0, empNo = 0;
    std::string payNdx;
    bool processed = false;
    bool inclHols = false;
    int holPers = 0;
    bool netToGross = false;
    TimeSheetTotals totals;
    Money dbNonTax;
    bool eekpschq = false, dbMater = false;
    bool modInsWks = false;
    int spInsWks = 0;
    Money cNetPay, cActPay;
};

// The employee's sheets of the week, in sheet order.
std::vector<StoredSheet> ReadPeriodSheets(xbase::Database& db, int empNo, int week);

// The totals fields of a WEEKLY row (GROSSPAY to SmBnExmpt), as the
// time-sheet form, the integrity correction and processing store them.
TimeSheetTotals ReadSheetTotals(const xbase::Cursor& weekly);
void WriteSheetTotals(xbase::Cursor& weekly, const TimeSheetTotals& totals);
// The lines of one sheet, in table order.
std::vector<PayLine> ReadSheetLines(xbase::Database& db, int empNo, int week,
                                    std::string_view payNdx);
// The same reads for many employees in a row (the list, automatic sheets),
// on cursors opened once: opening a cursor walks to the table's first
// visible row, past every deleted one.
class SheetReader {
public:
    explicit SheetReader(xbase::Database& db);
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;
    std::vector<StoredSheet> periodSheets(int empNo, int week);
    std::vector<PayLine> sheetLines(int empNo, int week, std::string_view payNdx);
    bool sheetHasLines(int empNo, int week, std::string_view payNdx);
    std::vector<PaymentKey> paymentKeys(int empNo);
    std::vector<OtherPayment> paymentsInWeeks(int empNo, FrequencyWindow weeks);

private:
    struct Cursors;
    std::unique_ptr<Cursors> cursors_;
};

// What one user action writes: sheets with their lines; a sheet without
// lines given keeps its lines; removed lines by record number.
struct SheetWrite {
    StoredSheet* sheet = nullptr;           // recNo updated after writing
    std::vector<PayLine>* lines = nullptr;  // recNos updated; nullptr: lines untouched
    std::vector<std::uint32_t> removedLines;
    bool deleteSheet = false;  // the sheet and all its lines go
};

// One write group: every sheet write, then the audit row ("Action", the two
// detail texts, type "P").  A pay line removed, alone or with its sheet,
// leaves the sheet (its week becomes 0) before it is deleted: the deleted
// lines that still carry a sheet's key are the ones a rollback took, which
// a recall brings back.  On failure nothing is written and the error
// (xbase::XbaseError) reaches the caller.
void WriteSheets(xbase::Database& db, std::vector<SheetWrite>& writes, std::string_view auditAction,
                 std::string_view auditDet1, std::string_view auditDet2);

// The employee's USC_W53 choices ("Y" or "N") written in one group.
void WriteUscWeek53Choices(xbase::Database& db, const std::vector<std::pair<int, bool>>& choices);

// The preview's input for the sheet of the employee.
PreviewInput PreviewInputOf(xbase::Database& db, const PreviewRun& run, int empNo,
                            const StoredSheet& sheet);

// The same reads for many sheets in a row (automatic sheets), on cursors
// opened once.
class PreviewReader {
public:
    explicit PreviewReader(xbase::Database& db);
    ~PreviewReader();
    PreviewReader(const PreviewReader&) = delete;
    PreviewReader& operator=(const PreviewReader&) = delete;
    PreviewInput read(const PreviewRun& run, int empNo, const StoredSheet& sheet);

private:
    struct Cursors;
    xbase::Database& db_;
    std::unique_ptr<Cursors> cursors_;
};

}  // namespace tv

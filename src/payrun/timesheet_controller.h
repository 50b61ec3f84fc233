#pragma once
// The time sheets of one pay period of one interval: the employee list
// with the rules of who may get which sheet, the current employee's sheets
// and pay lines, and every action of the time-sheet form on them.
//
// A sheet and its lines are held in memory; each user action that changes
// them (a pay item saved or deleted, units changed, the sheet's details,
// automatic sheets, clearing) recomputes the totals through the shared line
// classifier and the preview, and writes the sheet with its lines as one
// write group with its audit row.  A main or supplementary sheet that has
// just been added lives only in memory until its first pay item is saved.
//
// Messages and questions go through the prompter it is given, always before
// a write group opens or after it has closed.  The controller holds no
// widget; the form shows its state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"
#include "payrun/pay_item.h"
#include "payrun/pay_preview.h"
#include "payrun/sheet_list_rules.h"
#include "payrun/timesheet_store.h"

namespace tv {

class Prompter;
namespace xbase {
class Database;
}

// The run the sheets belong to, as the run settings fixed it.
struct PayRunSpec {
    int interval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 0;   // WEEKNO of every sheet
    int taxMonth = 0;
    Date payDate;
};

// The social welfare dialog's box, as its figures' refusals name it.
inline constexpr std::string_view kSocialWelfareAmount = "Amount";

// Why "Auto Add Time Sheets" cannot make a sheet in a processed period.
inline constexpr std::string_view kProcessedPeriodNotAutoAdded =
    "Processed periods cannot be auto-added";

// One row of the week-53 USC choice.
struct UscWeek53Choice {
    std::string firstName, lastName;
    int empNo = 0;
    bool uscWeek53 = false;
};

class TimeSheetController {
public:
    // `prompter` must outlive the controller.
    TimeSheetController(xbase::Database& db, PayRunSpec run, Prompter& prompter);

    const PayRunSpec& run() const { return run_; }
    std::string intervalLetter() const;
    std::string runDescription() const;  // cRunDesc
    int holidayPeriodsLeft() const;      // nHolsLeft
    bool week53Run() const;              // week 53 of a weekly or fortnightly run
    const PayRateTable& rates() const { return rates_; }

    // ---- the employee list -------------------------------------------------
    // LoadEmployeeList: every employee of the interval; the list shows the
    // current employees, or the ceased ones in a ceased run.
    void loadEmployeeList();
    ClientDataSet& list() { return list_; }
    bool ceasedRun() const { return ceasedRun_; }
    // Select > Ceased (with its information) or Current.
    void setCeasedRun(bool ceased);
    int currentRow() const { return currentRow_; }
    // Shows the employee of a list row (ShowCurrentEmployee); the first
    // sheet of the period becomes current.
    void selectRow(int row);
    const RunEmployee* currentEmployee() const;
    ListFlags currentFlags() const;
    std::string warnFreqText() const;

    // ---- the current employee's sheets --------------------------------------
    const std::vector<StoredSheet>& sheets() const { return sheets_; }
    int currentSheetIndex() const { return currentSheet_; }
    void selectSheet(int index);
    const StoredSheet* currentSheet() const;
    const std::vector<PayLine>& lines() const { return lines_; }
    // The sheet is being edited (after "Edit Time Sheet" or an add).
    bool editing() const { return editing_; }
    // OkToUpdate, the sheet unprocessed, and for a supplementary sheet the
    // employee's TimeSheetOpen.
    bool sheetEditable() const;

    struct SheetBar {
        bool addPrimary = false, addSupplementary = false, edit = false, clear = false;
        std::string warning;  // shown in place of the buttons when set
    };
    SheetBar sheetBar() const;

    // ---- sheet actions --------------------------------------------------
    // " Add Time Sheet": a main sheet in memory, being edited; false with
    // the warning when one exists.
    bool addPrimarySheet();
    // "Add Supplementary ": asks first; false when refused (a sheet is
    // unprocessed, or 99 sheets exist: the user is told).
    bool addSupplementarySheet();
    // "Edit Time Sheet"; false for a processed or locked sheet.
    bool editSheet();
    // Drops a sheet added in memory that never got a line.
    void discardUnsavedSheet();
    // "Clear Time Sheet": asks, then deletes the sheet and its lines.
    bool clearSheet();
    // "Clear All Time Sheets...": asks, clears every unprocessed sheet of
    // the listed employees, says how many.  Returns the count.
    int clearAllSheets();

    // The check before "Add Pay Item": a sheet without a number is a data
    // fault; false after the warning and the audit row (the form closes).
    bool payNdxIsSound();

    // ---- pay lines --------------------------------------------------------
    // A pay-item dialog's controller for a new line, or for line `index`,
    // which checks typed days against this sheet's fields; it must not
    // outlive this controller.
    PayItemController payItem(PayItemMode mode, std::optional<std::size_t> index = {}) const;
    // Posts a line the dialog saved: new (no index) or replacing line
    // `index`.  False when nothing could be written, or when the sheet
    // would hold more hours than its period has or pay a gross below zero
    // (the user was told).
    bool savePayLine(const PayLine& line, std::optional<std::size_t> index = {});
    // "Delete Pay Item": asks, then deletes line `index`; refused (the user
    // told) when the sheet's gross pay would fall below zero.
    bool deletePayLine(std::size_t index);
    // Units typed into the grid: the line is derived again from its rate;
    // an amount that does not fit is refused with its error (units and
    // hours 0); hours beyond the period's, or a gross pay below zero, are
    // refused and the line kept.
    bool changeUnits(std::size_t index, Money units);
    // Units about to be typed into line `index`, checked before the grid
    // takes them: an amount that does not fit (its error), hours beyond the
    // period's or a gross pay below zero are told and true returned;
    // nothing is written.  Units it passes are taken by changeUnits
    // without a word.
    bool unitsRefused(std::size_t index, Money units) const;

    // ---- sheet details ----------------------------------------------------
    // "Calculate gross?"; checking it needs a valid net-to-gross sheet.
    bool setNetToGross(bool on);
    // " Holiday Advance" of the main sheet; a number above the maximum
    // is replaced by it with the warning (false).
    bool setHolidayAdvance(bool included, int periods);
    bool holidayAdvanceAvailable() const;
    // Social welfare payment from its dialog; refused (the user told, the
    // sheet as it was) when a figure the amount feeds cannot be stored.
    bool setSocialWelfare(Money amount, bool keepsCheque, bool maternity);
    // Why the dialog's amount cannot be taken for the current sheet: a
    // figure it feeds (pay outside gross pay) its field cannot hold; empty
    // when it can.  Nothing is said or written.
    std::string socialWelfareRefusal(Money amount) const;
    // Insurable weeks: the standard (4 monthly, 2 fortnightly), the value
    // the dialog starts at, and the dialog's result.
    int standardInsurableWeeks() const;
    int insurableWeeksForDialog() const;
    bool setInsurableWeeks(int weeks);
    // "Refresh Totals" and "Re-calculate".
    bool refreshTotals();
    bool recalculate();

    // ---- automatic sheets -------------------------------------------------
    // "Auto Add Time Sheets": main sheets from the automatic rates of every
    // listed employee who may get one, in one write group; a sheet whose
    // automatic hours exceed the period's, or whose gross pay would be below
    // zero, is not made, and named.  Returns
    // the number of sheets made.
    int autoAddTimeSheets();
    // Why "Auto Add Time Sheets" would make nothing: the listed period has
    // been processed (some employee's main sheet is processed and nobody
    // listed may still get one).  Empty when the command may run.
    std::string autoAddRefusal() const;

    // ---- week 53 ------------------------------------------------------------
    std::vector<UscWeek53Choice> uscWeek53Choices() const;
    // Writes back the choices that differ from the employees' USC_W53.
    void applyUscWeek53Choices(const std::vector<UscWeek53Choice>& choices);

private:
    struct Entry {
        RunEmployee employee;
        ListFlags flags;
        FrequencyConflict conflict;
        Money netPayDisp, actualPayDisp;  // the period's processed figures
        bool mainProcessed = false;       // the period's main sheet is processed
    };

    Entry loadEntry(const RunEmployee& e, SheetReader& reader) const;
    void fillList();
    Entry* currentEntry();
    const Entry* currentEntry() const;
    void updateListRow();
    void setTimeSheetOpen();
    void recomputeSheet(StoredSheet& sheet, const std::vector<PayLine>& lines,
                        const RunEmployee& employee, PreviewReader* reader = nullptr) const;
    // The lines would give the current sheet more hours than its period
    // has, or a gross pay below zero: the user is told, naming the sheet.
    // `checkHours` false checks the gross alone.
    bool linesRefused(const std::vector<PayLine>& lines, bool checkHours = true) const;
    // Line `index` derived again from its rate with `units`; nothing when
    // no sheet is being edited or the line's rate is gone.
    std::optional<DerivedLine> unitsChanged(std::size_t index, Money units) const;
    // The same for any employee's sheet, without telling: the refusal text.
    std::string hoursRefusal(const RunEmployee& employee, const StoredSheet& sheet,
                             const std::vector<PayLine>& lines) const;
    std::string grossRefusal(const RunEmployee& employee, const StoredSheet& sheet,
                             const std::vector<PayLine>& lines) const;
    // An automatic sheet with too many hours or a gross below zero: the user
    // is told it was not added.
    bool automaticSheetRefused(const RunEmployee& employee, const StoredSheet& sheet,
                               const std::vector<PayLine>& lines) const;
    // Writes `sheet` with `lines` as the current sheet, its totals and
    // preview worked out first.  A worked-out figure its field cannot hold
    // is refused before anything is written, naming `typed` (what was
    // typed, "" for nothing): the user is told and the sheet stays as it
    // was.
    bool writeCurrent(StoredSheet sheet, std::vector<PayLine> lines, std::string_view typed,
                      std::string_view action, std::string_view what,
                      std::vector<std::uint32_t> removed = {});
    // Why `sheet` with `lines` could not be stored (SheetFiguresRefusal).
    std::string figuresRefusal(StoredSheet sheet, const std::vector<PayLine>& lines,
                               std::string_view typed) const;
    void reloadCurrentEmployee();
    std::string sheetText(const StoredSheet& sheet) const;

    xbase::Database& db_;
    Prompter& prompter_;
    PayRunSpec run_;
    PayRateTable rates_;
    std::vector<Entry> entries_;  // every employee of the interval
    std::vector<int> listed_;     // entries_ shown in the list, by row
    ClientDataSet list_;
    bool ceasedRun_ = false;
    int currentRow_ = -1;
    std::vector<StoredSheet> sheets_;
    int currentSheet_ = -1;
    std::vector<PayLine> lines_;
    bool editing_ = false;
};

}  // namespace tv

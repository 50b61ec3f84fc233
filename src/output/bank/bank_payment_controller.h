#pragma once
// The bank payment file form's state and decisions, without widgets: the
// period's payment list with its ticks and totals, the company's bank
// details and the file details, the settings check, and writing the file.
//
// Writing asks everything first (replace an existing file?), then writes
// the whole file through the atomic writer, so a failed write leaves the
// old file as it was and is reported; only then is the user asked whether
// to keep the folder for next time.  The company's bank details edited on
// the SEPA page (account name, BIC, IBAN, OIN) are stored with every file
// written, whatever that answer, so the next file starts from them.  Both
// go through the write gate; their letters are settled with the user
// before the file is written, the folder exactly as typed.  A file
// without a single ticked payment is refused.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/bank/bank_file_details.h"
#include "output/bank/bank_payment_list.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct BankFileOutcome {
    bool written = false;
    std::filesystem::path path;
};

class BankPaymentController {
public:
    using Clock = std::function<DateTime()>;
    // `companyFolder` is the open company's folder; the files go by default
    // into the year folder's "Output".
    BankPaymentController(xbase::Database& db, Prompter& prompter,
                          std::filesystem::path companyFolder, BankFileFormat format,
                          BankPeriodChoice choice, Clock clock);

    // Reads the company record and the list and proposes the file details.
    void load();

    BankFileFormat format() const { return format_; }
    std::string caption() const { return BankListCaption(choice_); }
    const std::vector<BankPaymentRow>& rows() const { return rows_; }
    BankTotals totals() const { return TickedTotals(rows_); }
    BankFileDetails& details() { return details_; }
    const BankFileDetails& details() const { return details_; }
    std::string stamp() const { return BankDateStamp(details_.opened); }
    // Today on the clock the form was opened with: the Paypath payment
    // date, the file dates and the SEPA debit date are measured from it.
    Date today() const;

    // Ticks or unticks a row; a tick on a row failing its test is refused
    // with the reason (a warning) and false is returned.
    bool setTick(int row, bool ticked);
    // The same without a word: the reason a tick is refused is handed back
    // in `refusal`, for the grid to show once it has finished with the tick
    // (sayTickRefused).
    bool setTick(int row, bool ticked, std::string& refusal);
    void sayTickRefused(const std::string& refusal) const;
    // Replaces a row's editable cells (account name, reference, BIC, IBAN)
    // and tests the row again: a ticked row that now fails loses its tick.
    // SEPA account details lose their blanks and take capitals.
    // True when the row is ticked afterwards.
    bool editRow(int row, const BankPaymentRow& edited);

    // The settings check: the message, empty when complete.
    std::string settingsProblem() const { return CheckBankFileSettings(format_, details_); }
    // "Check Data": the problem as a warning, else "Data appears to be
    // complete".
    bool checkData();
    // The Paypath volume serial number as it is left: what is wrong with
    // it is said as a warning (false then); true when nothing is.
    bool leaveVolumeSerial(std::string_view volume);
    // A debit date the bank accepts: after today and at most 30 days on.
    bool debitDateAcceptable(Date date) const;
    // The debit date as accepted on the SEPA page: an unacceptable date is
    // refused with the error box "Payment/Execution Date"; false then.
    bool acceptDebitDate(Date date);

    // The SEPA page's company BIC and IBAN as they are left.  Each returns
    // the field the user is sent back to (with the warning or error already
    // shown), or None when the field may be left.  A blank IBAN may be
    // left; blanks inside an IBAN are ignored.
    enum class SepaField { None, Bic, Iban };
    SepaField leaveBic(std::string_view bic, std::string_view iban);
    SepaField leaveIban(std::string_view bic, std::string_view iban);

    // The folder chooser of a location field, starting at the folder typed;
    // the folder chosen, or nullopt when the user cancelled.
    std::optional<std::string> chooseLocation(std::string_view current);

    // "Finish": writes the file.  False (after telling the user why) when
    // nothing was written.
    BankFileOutcome finish();

private:
    std::filesystem::path targetPath() const;
    // The SEPA page's company details differ from the company record.
    bool companyEdited() const;
    // The typed texts the company record may take (account name, OIN, the
    // file's folder) held to the tables' letters before the file is
    // written (TypedTexts); false when one is refused (said).
    bool settleTypedTexts();
    // Stores the edited company details (SEPA) and, when given, the file
    // location, in one action; false (after an error box) when it failed.
    bool saveCompany(const std::optional<std::string>& location);

    xbase::Database& db_;
    Prompter& prompter_;
    std::filesystem::path companyFolder_;
    BankFileFormat format_;
    BankPeriodChoice choice_;
    Clock clock_;
    std::vector<BankPaymentRow> rows_;
    BankFileDetails details_;
    BankCompanyDetails stored_;  // the company record as loaded or last saved
};

}  // namespace tv

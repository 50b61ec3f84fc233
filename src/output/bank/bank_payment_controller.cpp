/*
 * Drives the bank payment file form without widgets. load reads the company's bank record and the
 * period's rows, then proposes the dates, folder, SEPA reference and file name from one clock
 * reading. The grid changes rows through setTick and editRow, which keep a tick only on a row
 * passing RowTickProblem. The leave and accept methods check fields as they are left and raise
 * their own prompts. finish cleans and re-tests everything, writes the Paypath or SEPA bytes
 * atomically, then saves the folder and any edited SEPA company details. stored_ holds the record
 * as loaded or last saved, and load must run before details_ or rows_ are read.
 */
#include "output/bank/bank_payment_controller.h"

#include <stdexcept>

#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "output/bank/paypath_file.h"
#include "output/bank/sepa_file.h"
#include "output/report/atomic_file.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "rules/pay_periods.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

// Inclusive upper bound, in days after today(), for the SEPA debit date: 30 days on passes, 31
// fails, and today itself fails the strict "after" test.
constexpr int kLastDebitDay = 30;
constexpr const char* kDebitDateMessage =
    "Payment Date must be after today and no more than 30 days from today.";
constexpr const char* kDebitDateCaption = "Payment/Execution Date";
constexpr const char* kBicMismatch = "BIC does not match IBAN";

// Keeps only the last component of a typed name, so "sub/pay.xml" becomes "pay.xml" and the folder
// comes only from the location field.
fs::path FilePart(const std::string& name) {
    return fs::path(name).filename();
}

}  // namespace

BankPaymentController::BankPaymentController(xbase::Database& db, Prompter& prompter,
                                             fs::path companyFolder, BankFileFormat format,
                                             BankPeriodChoice choice, Clock clock)
    : db_(db),
      prompter_(prompter),
      companyFolder_(std::move(companyFolder)),
      format_(format),
      choice_(choice),
      clock_(std::move(clock)) {}

// Reads the clock value taken in load rather than a fresh one, so every proposal and date check in
// one session measures from the same day, even across midnight.
Date BankPaymentController::today() const {
    return details_.opened.date;
}

void BankPaymentController::load() {
    // Resetting details_ clears whatever a previous load left behind; the clock is read once,
    // here, and today() depends on that reading.
    details_ = BankFileDetails{};
    details_.opened = clock_();
    BankCompanyDetails& c = details_.company;
    // Gives sepaMode a value even when the account table has no record; every other company field
    // then stays empty.
    c.sepaMode = SepaTextMode("");
    xbase::Cursor account = db_.cursor(tbl::Account);
    if (account.first()) {
        c.sortCode = TrimBlanks(account.getString(fld::BANKCODE));
        c.accountNo = TrimBlanks(account.getString(fld::ACCODE));
        c.accountName = TrimBlanks(account.getString(fld::ACNAME));
        c.ownerId = TrimBlanks(account.getString(fld::OWNERID));
        c.shortName = TrimBlanks(account.getString(fld::SHORTNAME));
        c.volumeSerial = TrimBlanks(account.getString(fld::VOLNO));
        c.bic = TrimBlanks(account.getString(fld::BIC));
        // The IBAN loses every space, not just the outer ones, as the rows' IBANs do, so the IBAN
        // checks and the stored_ comparison see the compact form.
        c.iban = RemoveSpaces(account.getString(fld::IBAN));
        c.sepaOin = TrimBlanks(account.getString(fld::SEPA_OIN));
        c.sepaMode = SepaTextMode(account.getString(fld::SEPA_ALT));
        c.sepaFileRef = TrimBlanks(account.getString(fld::SEPAFREF));
        c.fileLocation = TrimBlanks(account.getString(fld::PAYPTHLOC));
    }
    // Snapshot of the record as read; companyEdited compares against it, so finish stores company
    // details only when the SEPA page changed them.
    stored_ = c;
    rows_ = LoadBankPayments(db_, format_, choice_, c.sepaMode);

    // An empty stored location falls back to "Output" under the company's year folder, and both
    // formats are offered the same folder.
    const std::string location = c.fileLocation.empty()
                                     ? (YearFolderOf(companyFolder_) / "Output").string()
                                     : c.fileLocation;
    details_.paypathLocation = location;
    details_.sepaLocation = location;
    details_.paymentDate = today();
    // Tomorrow is the earliest debit date that debitDateAcceptable allows.
    details_.debitDate = today().addDays(1);
    details_.sepaFileReference = ProposedSepaFileReference(c.sepaFileRef, details_.opened);
    details_.sepaFileName = ProposedSepaFileName(details_.opened);
}

// Delegates to the silent overload, then shows any refusal; an accepted tick or any untick leaves
// refusal empty, so nothing is shown.
bool BankPaymentController::setTick(int row, bool ticked) {
    std::string refusal;
    const bool taken = setTick(row, ticked, refusal);
    sayTickRefused(refusal);
    return taken;
}

bool BankPaymentController::setTick(int row, bool ticked, std::string& refusal) {
    // at() throws std::out_of_range for a row index outside the list.
    BankPaymentRow& r = rows_.at(static_cast<std::size_t>(row));
    if (ticked) {
        // Only ticking is tested, so unticking always succeeds; a refused tick also clears
        // process, so the row cannot stay ticked.
        if (const auto problem = RowTickProblem(format_, r)) {
            r.process = false;
            refusal = *problem;
            return false;
        }
    }
    r.process = ticked;
    return true;
}

void BankPaymentController::sayTickRefused(const std::string& refusal) const {
    if (!refusal.empty()) prompter_.warning(refusal);
}

bool BankPaymentController::editRow(int row, const BankPaymentRow& edited) {
    BankPaymentRow& r = rows_.at(static_cast<std::size_t>(row));
    r.accountName = edited.accountName;
    r.reference = edited.reference;
    r.bic = edited.bic;
    r.iban = edited.iban;
    // The SEPA account is cleaned before the re-test, so the IBAN is judged in the form the file
    // will carry.
    if (format_ == BankFileFormat::Sepa) CleanSepaAccount(r);
    // Only a ticked row is re-tested and may lose its tick, without a warning; an unticked row
    // that now passes stays unticked until ticked by hand.
    if (r.process && RowTickProblem(format_, r)) r.process = false;
    return r.process;
}

bool BankPaymentController::checkData() {
    const std::string problem = BankSettingsWarning(format_, details_);
    if (!problem.empty()) {
        prompter_.warning(problem);
        return false;
    }
    prompter_.information("Data appears to be complete");
    return true;
}

bool BankPaymentController::leaveVolumeSerial(std::string_view volume) {
    const std::string problem = VolumeSerialProblem(volume);
    if (problem.empty()) return true;
    prompter_.warning(problem);
    return false;
}

bool BankPaymentController::debitDateAcceptable(Date date) const {
    return date > today() && date - today() <= kLastDebitDay;
}

bool BankPaymentController::acceptDebitDate(Date date) {
    if (debitDateAcceptable(date)) return true;
    prompter_.error(kDebitDateMessage, kDebitDateCaption);
    return false;
}

BankPaymentController::SepaField BankPaymentController::leaveBic(std::string_view bic,
                                                                 std::string_view iban) {
    // A blank BIC or a blank IBAN is not compared, so either may be left empty; only two filled
    // values that disagree send the user back to the BIC.
    if (!IsBlankText(bic) && !IsBlankText(iban) && !IBANMatchesBIC(bic, iban)) {
        prompter_.warning(kBicMismatch);
        return SepaField::Bic;
    }
    return SepaField::None;
}

BankPaymentController::SepaField BankPaymentController::leaveIban(std::string_view bic,
                                                                  std::string_view iban) {
    // An invalid IBAN is reported as an error before any BIC comparison; a valid one still goes
    // through leaveBic, which may send the user to the BIC field instead.
    if (!IsValidIBAN(iban)) {
        prompter_.error("Invalid IBAN - please re-enter or leave blank");
        return SepaField::Iban;
    }
    return leaveBic(bic, iban);
}

std::optional<std::string> BankPaymentController::chooseLocation(std::string_view current) {
    const auto chosen = prompter_.folderName("Bank File Location", fs::path(current));
    if (!chosen) return std::nullopt;
    return chosen->string();
}

fs::path BankPaymentController::targetPath() const {
    if (format_ == BankFileFormat::Sepa) {
        fs::path name = FilePart(details_.sepaFileName);
        // A name without a dot gets ".xml" added, so "PAY0103" is written as "PAY0103.xml"; a name
        // containing a dot keeps its own extension.
        if (name.string().find('.') == std::string::npos) name += ".xml";
        return fs::path(details_.sepaLocation) / name;
    }
    // Paypath file names are used as typed, with no extension added.
    return fs::path(details_.paypathLocation) / FilePart(details_.paypathFileName);
}

// Checks run before anything touches the disk: text normalising, letter settling, the settings
// check, an empty selection, the debit date, the per-row tests and the replace question. Each
// failure shows its own prompt and returns the default outcome, with written false and an empty
// path.
BankFileOutcome BankPaymentController::finish() {
    BankFileOutcome outcome;
    const bool sepa = format_ == BankFileFormat::Sepa;
    if (sepa) {
        // Normalised before settleTypedTexts and the settings check, so those checks judge exactly
        // the text that goes into the file.
        details_.sepaFileName = AlnumOnly(details_.sepaFileName);
        details_.sepaFileReference = RemoveSpaces(SepaFileStrictText(details_.sepaFileReference));
        // The narrative keeps its blanks: the one identifier built from
        // it drops them there.
        details_.narrative = TrimBlanks(SepaFileStrictText(details_.narrative));
    }
    // settleTypedTexts has already prompted when it returns false.
    if (!settleTypedTexts()) return outcome;
    const std::string problem = BankSettingsWarning(format_, details_);
    if (!problem.empty()) {
        prompter_.warning(problem);
        return outcome;
    }
    if (totals().count == 0) {
        prompter_.warning("No payments selected");
        return outcome;
    }
    // The date box is checked as it is left; Finish may be pressed without
    // ever leaving it, and a bank refuses a file debited today.
    if (sepa && !acceptDebitDate(details_.debitDate)) return outcome;
    // Rows are tested again as they will be written: edits since loading
    // must not reach the bank unchecked.
    for (BankPaymentRow& r : rows_) {
        if (!r.process) continue;
        if (sepa) {
            // Cleaning changes rows_ in place, so the grid and the file carry the same details;
            // SEPA rows are judged here by SepaRowProblem rather than the tick test.
            CleanSepaAccount(r);
            if (const auto bad = SepaRowProblem(r)) {
                prompter_.warning(*bad);
                return outcome;
            }
        } else if (const auto bad = RowTickProblem(format_, r)) {
            // The employee number is appended because the tick messages do not say which row
            // failed.
            prompter_.warning(*bad + " (employee " + std::to_string(r.empNo) + ")");
            return outcome;
        }
    }
    const fs::path path = targetPath();
    // ec absorbs filesystem errors: if exists() fails, the file is taken as absent and no replace
    // question is asked. A failed create_directories is not reported here either.
    std::error_code ec;
    if (fs::exists(path, ec) &&
        !prompter_.yesNo("The file " + path.string() + " already exists.\r\nReplace it?",
                         "Bank payment file", true))
        return outcome;
    // The SEPA file takes a fresh clock reading for its creation time, while the Paypath header
    // uses today() from load.
    const std::string bytes = sepa ? SepaFileBytes(details_, rows_, clock_())
                                   : PaypathFileBytes(details_, rows_, today());
    std::string why;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    // A write killed part-way left a hidden file of sort codes, accounts
    // and amounts; bank files of other days may have another name.
    const std::string kind = path.extension().string();
    // For ".../pay.xml" the kind is ".xml"; for an extensionless "PAYFILE" it is "PAYFILE".
    RemoveStaleTempFiles(path.parent_path(), kind.empty() ? path.filename().string() : kind);
    if (!WriteFileAtomically(path, bytes, &why)) {
        prompter_.error(
            (sepa ? std::string("Error creating SEPA File") : "Cannot write " + path.string()) +
            "\r\n\r\n" + why);
        return outcome;
    }
    // The file is on disk from here on; a later failure to save the company record shows an error
    // but leaves the outcome written.
    outcome.written = true;
    outcome.path = path;
    if (sepa) {
        prompter_.information("Successfully Created : " + path.filename().string() +
                              "\r\n\r\nFile Location has been Copied to the clipboard." +
                              "\r\n\r\nUse Paste or Ctrl-V to copy this when required.");
    } else {
        prompter_.information("Paypath data output to file " + path.string());
    }
    const std::string location = sepa ? details_.sepaLocation : details_.paypathLocation;
    // The question is asked only when the folder used differs from the record's; &&
    // short-circuits, so otherwise nothing is asked.
    const bool keepLocation = location != details_.company.fileLocation &&
                              prompter_.yesNo("Save this Paypath Location", {}, true);
    // Called even when the folder is not kept, so edited SEPA company details are still stored.
    saveCompany(keepLocation ? std::optional<std::string>(location) : std::nullopt);
    return outcome;
}

bool BankPaymentController::settleTypedTexts() {
    // Finds the declared length of an ACCOUNT field in the catalogue, comparing names without
    // case; a field the catalogue lacks throws std::logic_error.
    const auto width = [](std::string_view field) {
        for (const CatalogueField& f : FindCatalogueTable(tbl::Account)->fields)
            if (SameNameIgnoringCase(f.name, field)) return static_cast<std::size_t>(f.length);
        throw std::logic_error("ACCOUNT has no field " + std::string(field));
    };
    const bool sepa = format_ == BankFileFormat::Sepa;
    TypedTexts typed;
    // Account name and OIN are settled only for SEPA, the only format in which saveCompany stores
    // them, and they are held to the widths of the ACCOUNT columns that take them.
    if (sepa) {
        typed.add(fld::ACNAME, details_.company.accountName, width(fld::ACNAME), "Account Name");
        typed.add(fld::SEPA_OIN, details_.company.sepaOin, width(fld::SEPA_OIN),
                  "Originator Identification Number (OIN)");
    }
    // The folder may be kept as the company's: a letter the tables lack
    // would name another folder, so it is refused, never changed.
    typed.addExact(fld::PAYPTHLOC, sepa ? details_.sepaLocation : details_.paypathLocation,
                   sepa ? "Location" : "Bank File Location");
    // SettleTypedTexts yields true when a text was refused, hence the negation.
    return !SettleTypedTexts(typed, prompter_);
}

bool BankPaymentController::companyEdited() const {
    // Paypath never edits the company details, so nothing counts as edited there.
    if (format_ != BankFileFormat::Sepa) return false;
    const BankCompanyDetails& c = details_.company;
    return c.accountName != stored_.accountName || c.bic != stored_.bic || c.iban != stored_.iban ||
           c.sepaOin != stored_.sepaOin;
}

bool BankPaymentController::saveCompany(const std::optional<std::string>& location) {
    const bool edited = companyEdited();
    // Nothing to store, so no database action is opened.
    if (!edited && !location) return true;
    try {
        // The folder and the details go into one CompanyAction; an exception before commit skips
        // the commit and is reported by the catch.
        CompanyAction action(db_);
        xbase::Cursor account = action.cursor(tbl::Account);
        // No account record to edit: false without a prompt.
        if (!account.first()) return false;
        account.edit();
        if (location) account.setString(fld::PAYPTHLOC, *location);
        if (edited) {
            // The company's bank details as they went into the file.
            const BankCompanyDetails& c = details_.company;
            account.setString(fld::ACNAME, c.accountName);
            account.setString(fld::BIC, c.bic);
            account.setString(fld::IBAN, c.iban);
            account.setString(fld::SEPA_OIN, c.sepaOin);
            action.audit("Edt", "SEPA bank details", details_.sepaFileName, "G");
        }
        account.post();
        action.commit();
    } catch (const std::exception& e) {
        prompter_.error(std::string("The company's bank details and file location were not "
                                    "saved: ") +
                        e.what());
        return false;
    }
    // The in-memory copies change only after the commit succeeds, so after a failed save a later
    // finish sees the same differences and tries again.
    if (location) details_.company.fileLocation = *location;
    if (edited) {
        stored_.accountName = details_.company.accountName;
        stored_.bic = details_.company.bic;
        stored_.iban = details_.company.iban;
        stored_.sepaOin = details_.company.sepaOin;
    }
    return true;
}

}  // namespace tv

#pragma once
// What a bank payment file says besides its rows: the company's bank
// details (from the company record, some edited on the form) and the
// file's own details typed on the form, and the check that they are
// complete before a file is written.  The check gives the message the
// user is shown, empty when everything needed is there.

#include <string>
#include <string_view>

#include "output/bank/bank_payment_list.h"
#include "platform/values/date.h"

namespace tv {

struct BankCompanyDetails {
    std::string sortCode;      // BANKCODE
    std::string accountNo;     // ACCODE
    std::string accountName;   // ACNAME
    std::string ownerId;       // OWNERID
    std::string shortName;     // SHORTNAME
    std::string volumeSerial;  // VOLNO
    std::string bic, iban;     // BIC, IBAN
    std::string sepaOin;       // SEPA_OIN
    std::string sepaMode;      // SEPA_ALT as read by SepaTextMode
    std::string sepaFileRef;   // SEPAFREF
    std::string fileLocation;  // PAYPTHLOC
};

struct BankFileDetails {
    BankCompanyDetails company;
    DateTime opened;  // when the form was opened: the file's stamp
    // Standard 18.
    int fileNumber = 1;
    Date paymentDate;
    std::string narrative;
    std::string paypathFileName = "Bankfl.emt";
    std::string paypathLocation;
    // SEPA.
    std::string sepaFileReference;
    Date debitDate;
    std::string sepaFileName;
    std::string sepaLocation;
};

// The company's SEPA text mode as stored in SEPA_ALT, read the one way the
// settings page shows and stores it: "S" strips the letters outside the
// SEPA set, "L" leaves them, and anything else, blank included, replaces
// them by their plain letters ("R").
std::string SepaTextMode(std::string_view stored);

// The opening stamp "ddmmyyyy-HHmm".
std::string BankDateStamp(const DateTime& opened);
// The file reference proposed for a SEPA file: the company's reference in
// the strict SEPA set, "-" and the stamp, without blanks, at most 35
// characters: the company's part is cut, the stamp is always kept.  With
// no company reference (or none left in the strict set), the stamp alone.
std::string ProposedSepaFileReference(std::string_view companyRef, const DateTime& opened);
// "PAIN001_ddmmyyyy_HHmm".
std::string ProposedSepaFileName(const DateTime& opened);

// The empty text when the details are complete, else the one message to
// show (a later check's message replaces an earlier one's).
std::string CheckBankFileSettings(BankFileFormat format, const BankFileDetails& details);

// The message with where its detail is entered: the box of the form, by
// its label, on the page that holds the file's details, which has no
// title and is named as the clerk reaches it ("the page after the
// payments list (press "Next"), in the box "Narrative""), or, for the
// company's sort code and account number, which the form only shows, the
// box of the company settings.
struct BankSettingsProblem {
    std::string message;  // empty when complete
    std::string place;
};
BankSettingsProblem FindBankSettingsProblem(BankFileFormat format, const BankFileDetails& details);
// What is wrong with a standard-18 volume serial number (cut or filled with
// blanks to 6 characters: a blank, or all zeros); empty when nothing is.
std::string VolumeSerialProblem(std::string_view volumeSerial);
// The warning shown by "Check Data" and "Finish": the message, a blank
// line and "It is entered on " with the place; empty when complete.
std::string BankSettingsWarning(BankFileFormat format, const BankFileDetails& details);

}  // namespace tv

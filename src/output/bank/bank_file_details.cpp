#include "output/bank/bank_file_details.h"

#include <cstdio>

#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

namespace {

constexpr std::size_t kSepaIdLength = 35;

bool DigitsOfLength(std::string_view text, std::size_t n) {
    const std::string t = TrimBlanks(text);
    return t.size() == n && IsAllDigits(t);
}

}  // namespace

std::string BankDateStamp(const DateTime& opened) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d-%02d%02d", opened.date.day(),
                  opened.date.month(), opened.date.year(), opened.hour(), opened.minute());
    return text;
}

std::string ProposedSepaFileReference(std::string_view companyRef, const DateTime& opened) {
    const std::string stamp = "-" + BankDateStamp(opened);
    std::string ref = RemoveSpaces(TrimBlanks(SepaStrictText(companyRef)));
    // The strict set is ASCII, so bytes are characters here.
    if (ref.size() + stamp.size() > kSepaIdLength) ref.resize(kSepaIdLength - stamp.size());
    return ref + stamp;
}

std::string ProposedSepaFileName(const DateTime& opened) {
    std::string stamp = BankDateStamp(opened);
    for (char& c : stamp)
        if (c == '-') c = '_';
    return "PAIN001_" + stamp;
}

std::string CheckBankFileSettings(BankFileFormat format, const BankFileDetails& d) {
    std::string message;
    if (IsBlankText(d.paypathFileName)) message = "Bank File Name must be entered";
    const BankCompanyDetails& c = d.company;
    if (format == BankFileFormat::Sepa) {
        const std::string iban = RemoveSpaces(c.iban);
        if (IsBlankText(d.sepaFileReference))
            message = "File Reference must be entered";
        else if (IsBlankText(d.narrative))
            message = "Narrative must be entered";
        else if (IsBlankText(iban))
            message = "IBAN must be entered";
        else if (!IsValidIBAN(iban))
            message = "Invalid IBAN - please re-enter or leave blank";
        else if (IsBlankText(c.sepaOin))
            message = "SEPA OIN must be entered";
        else if (IsBlankText(d.sepaFileName))
            message = "File name must be entered";
        else if (!IBANMatchesBIC(TrimBlanks(c.bic), iban))
            message = "BIC does not match IBAN";
        return message;
    }
    std::string volume = LeftJustify(c.volumeSerial, 6);
    if (IsBlankText(c.accountNo))
        message = "Bank Account Number must be entered";
    else if (!DigitsOfLength(c.accountNo, 8))
        message = "Company Bank Account Number invalid";
    else if (!DigitsOfLength(c.sortCode, 6))
        message = "Company Bank Sort Code invalid";
    else if (volume.find(' ') != std::string::npos)
        message = "Volume Serial No. cannot contain spaces";
    else if (volume == "000000")
        message = "Volumne Serial No. must not be all zeros";
    return message;
}

}  // namespace tv

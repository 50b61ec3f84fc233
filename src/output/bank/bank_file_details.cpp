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

std::string SepaTextMode(std::string_view stored) {
    const std::string mode = TrimBlanks(stored);
    return mode == "S" || mode == "L" ? mode : "R";
}

std::string BankDateStamp(const DateTime& opened) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d-%02d%02d", opened.date.day(),
                  opened.date.month(), opened.date.year(), opened.hour(), opened.minute());
    return text;
}

std::string ProposedSepaFileReference(std::string_view companyRef, const DateTime& opened) {
    std::string ref = RemoveSpaces(TrimBlanks(SepaFileStrictText(companyRef)));
    // Without a company reference the stamp stands alone, with no "-"
    // before it.
    if (ref.empty()) return BankDateStamp(opened);
    const std::string stamp = "-" + BankDateStamp(opened);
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
    return FindBankSettingsProblem(format, d).message;
}

BankSettingsProblem FindBankSettingsProblem(BankFileFormat format, const BankFileDetails& d) {
    // The wizard's pages carry no title on screen.  Either format has one
    // page of details, the one "Next" shows after the payments list: each
    // place says that and names the box in the words of its label.
    constexpr std::string_view kDetailsPage = "the page after the payments list (press \"Next\")";
    const auto onPage = [&](std::string_view box) {
        return std::string(kDetailsPage) + ", in the box \"" + std::string(box) + "\"";
    };
    // The company's codes, which the details page only shows.
    const auto settings = [&](std::string_view box, std::string_view shownAs) {
        return "Utilities > Settings, page \"PayPath\", in the box \"" + std::string(box) +
               "\" (shown on " + std::string(kDetailsPage) + " as \"" + std::string(shownAs) +
               "\")";
    };
    BankSettingsProblem p;
    if (IsBlankText(d.paypathFileName))
        p = {"Bank File Name must be entered", onPage("Bank File Name")};
    const BankCompanyDetails& c = d.company;
    if (format == BankFileFormat::Sepa) {
        const std::string iban = RemoveSpaces(c.iban);
        if (IsBlankText(d.sepaFileReference))
            p = {"File Reference must be entered", onPage("File Reference")};
        else if (IsBlankText(d.narrative))
            p = {"Narrative must be entered", onPage("Narrative")};
        else if (IsBlankText(iban))
            p = {"IBAN must be entered", onPage("IBAN")};
        else if (!IsValidIBAN(iban))
            p = {"Invalid IBAN - please re-enter or leave blank", onPage("IBAN")};
        else if (IsBlankText(c.sepaOin))
            p = {"SEPA OIN must be entered",
                 onPage("Originator Identification Number (OIN):") +
                     " (the company's \"SEPA OIN\" of Utilities > Settings > PayPath)"};
        else if (IsBlankText(d.sepaFileName))
            p = {"File name must be entered", onPage("Name")};
        else if (!IBANMatchesBIC(TrimBlanks(c.bic), iban))
            p = {"BIC does not match IBAN",
                 std::string(kDetailsPage) + ", in the boxes \"BIC\" and \"IBAN\""};
        return p;
    }
    if (IsBlankText(c.accountNo))
        p = {"Bank Account Number must be entered", settings("Bank Account No", "Account Number")};
    else if (!DigitsOfLength(c.accountNo, 8))
        p = {"Company Bank Account Number invalid", settings("Bank Account No", "Account Number")};
    else if (!DigitsOfLength(c.sortCode, 6))
        p = {"Company Bank Sort Code invalid", settings("Bank Branch Sort Code", "Sort Code")};
    else if (std::string volume = VolumeSerialProblem(c.volumeSerial); !volume.empty())
        p = {std::move(volume), onPage("Volume Serial Number")};
    return p;
}

std::string VolumeSerialProblem(std::string_view volumeSerial) {
    const std::string volume = LeftJustify(volumeSerial, 6);
    if (volume.find(' ') != std::string::npos) return "Volume Serial No. cannot contain spaces";
    if (volume == "000000") return "Volumne Serial No. must not be all zeros";
    return {};
}

std::string BankSettingsWarning(BankFileFormat format, const BankFileDetails& details) {
    const BankSettingsProblem p = FindBankSettingsProblem(format, details);
    if (p.message.empty()) return {};
    return p.message + "\r\n\r\nIt is entered on " + p.place + ".";
}

}  // namespace tv

// The bank payment files against the golden folders tests/golden/sepa/<case>/
// and tests/golden/paypath/<case>/: input.txt (the clock, the company's bank
// details, the file details and the payment rows) beside expected.xml or
// expected.emt, compared byte for byte.  A case is added by adding a
// folder.  With TV_UPDATE_GOLDEN=1 the expected files are written instead.
// Every SEPA file is also validated against the reference schema and its
// IBANs checked by python3-stdnum.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "bank_file_checks.h"
#include "output/bank/paypath_file.h"
#include "output/bank/sepa_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

// The parts between the separators; a separator at the very end gives an
// empty last part, as a row with its last field blank has.
std::vector<std::string> SplitKeepingLastEmpty(const std::string& text, char sep) {
    // Builds the list with getline, splitting on every separator; an empty text gives no parts at
    // all.
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    // getline yields no empty field after a final separator, so "a|b|" would give only a and b;
    // this adds the third, empty part that a row with its last field blank needs.
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

// Turns "k=v|k2=v2" into a map; an empty text gives an empty map.
std::map<std::string, std::string> Assignments(const std::string& text) {
    std::map<std::string, std::string> m;
    for (const std::string& a : SplitKeepingLastEmpty(text, '|')) {
        const auto eq = a.find('=');
        // Only the first "=" splits, so "a=b=c" maps a to "b=c". A part with no "=" becomes a key
        // with an empty value, and a key given twice keeps its last value.
        m[a.substr(0, eq)] = eq == std::string::npos ? "" : a.substr(eq + 1);
    }
    return m;
}

// Holds what one input.txt yields.
struct GoldenInput {
    BankFileDetails details;
    std::vector<BankPaymentRow> rows;
    DateTime now;
};

Date Dtos(const std::string& s) {
    return Date::fromDtos(s).value();
}

GoldenInput ReadInput(const fs::path& file) {
    GoldenInput in;
    std::ifstream f(file);
    // Blank lines and lines starting with '#' are skipped, and keys other than the four below are
    // ignored. A later clock, company or file line overwrites the earlier one, while rows build up
    // in file order.
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto sep = line.find(" = ");
        const std::string key = line.substr(0, sep), value = line.substr(sep + 3);
        // For "20250103 1432", the date comes from the first eight characters, the hours from
        // index 9 and the minutes from index 11, giving 14*3600+32*60 = 52320 seconds.
        if (key == "clock") {
            // "CCYYMMDD HHMM": when the form was opened and the file written.
            in.now = {Dtos(value.substr(0, 8)),
                      std::stoi(value.substr(9, 2)) * 3600 + std::stoi(value.substr(11, 2)) * 60};
            in.details.opened = in.now;
        } else if (key == "company") {
            // m[] inserts an empty value for a missing key, so a company detail left out reads as
            // blank.
            auto m = Assignments(value);
            BankCompanyDetails& c = in.details.company;
            c.sortCode = m["sortCode"];
            c.accountNo = m["accountNo"];
            c.accountName = m["accountName"];
            c.ownerId = m["ownerId"];
            c.volumeSerial = m["volumeSerial"];
            c.bic = m["bic"];
            c.iban = m["iban"];
            c.sepaOin = m["sepaOin"];
            c.sepaMode = m["sepaMode"];
        } else if (key == "file") {
            auto m = Assignments(value);
            // A missing fileNumber is read as an empty value, which makes stoi throw.
            in.details.fileNumber = std::stoi(m["fileNumber"]);
            in.details.paymentDate = Dtos(m["paymentDate"]);
            in.details.debitDate = Dtos(m["debitDate"]);
            in.details.narrative = m["narrative"];
            in.details.sepaFileReference = m["fileReference"];
        } else if (key == "row") {
            // tick|empNo|amount|sortCode|accountNo|accountName|reference|bic|iban
            const auto p = SplitKeepingLastEmpty(value, '|');
            // A wrong field count is reported but reading goes on; a row of fewer than nine fields
            // then throws from at().
            EXPECT_EQ(p.size(), 9u) << line;
            BankPaymentRow r;
            // Only "T" ticks a row; any other text leaves it unticked.
            r.process = p.at(0) == "T";
            r.empNo = std::stoi(p.at(1));
            r.amount = Money::parseOrThrow(p.at(2));
            r.sortCode = p.at(3);
            r.accountNo = p.at(4);
            r.accountName = p.at(5);
            r.reference = p.at(6);
            r.bic = p.at(7);
            r.iban = p.at(8);
            in.rows.push_back(r);
        }
    }
    return in;
}

void Compare(const fs::path& expected, const std::string& bytes) {
    // Any value of the variable, even "0", writes the expected file and skips the comparison.
    if (std::getenv("TV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(expected, std::ios::binary) << bytes;
        return;
    }
    // A missing expected file ends this case and prints the produced bytes so they can be checked
    // by eye.
    ASSERT_TRUE(fs::exists(expected)) << "no " << expected.filename() << "; the file is:\n"
                                      << bytes;
    EXPECT_EQ(bytes, tvtest::ReadBytes(expected));
}

fs::path GoldenDir(const char* format) {
    // The golden folders sit beside the fixtures folder.
    return tvtest::fixturesDir().parent_path() / "golden" / format;
}

TEST(BankFileGolden, EveryPaypathCase) {
    int cases = 0;
    // Every entry is read as a case folder holding input.txt.
    for (const auto& entry : fs::directory_iterator(GoldenDir("paypath"))) {
        SCOPED_TRACE(entry.path().filename().string());
        const GoldenInput in = ReadInput(entry.path() / "input.txt");
        // This file takes only the date of the clock.
        const std::string bytes = PaypathFileBytes(in.details, in.rows, in.now.date);
        Compare(entry.path() / "expected.emt", bytes);
        const tvtest::Std18File read = tvtest::ReadStd18(bytes);
        // The credits must balance the contra record, and the trailer must repeat the credit total
        // and count.
        EXPECT_EQ(read.creditCents, read.contraCents);
        EXPECT_EQ(read.trailerCredit, read.creditCents);
        EXPECT_EQ(read.trailerCredits, read.credits);
        ++cases;
    }
    // Requiring at least two cases makes an empty or misplaced golden folder fail.
    EXPECT_GE(cases, 2);
}

TEST(BankFileGolden, EverySepaCaseMatchesAndValidates) {
    tvtest::TempDir dir;
    int cases = 0;
    const bool haveSchema = fs::exists(tvtest::SepaSchema());
    for (const auto& entry : fs::directory_iterator(GoldenDir("sepa"))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        GoldenInput in = ReadInput(entry.path() / "input.txt");
        // The rows are cleaned before writing, so expected.xml holds the cleaned accounts rather
        // than the input text.
        for (BankPaymentRow& r : in.rows) CleanSepaAccount(r);
        const std::string bytes = SepaFileBytes(in.details, in.rows, in.now);
        Compare(entry.path() / "expected.xml", bytes);
        // A file shorter than three bytes is compared whole.
        ASSERT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
        tvtest::ExpectStdnumIbans(bytes);
        if (haveSchema) {
            // The validator reads a file, so each case's bytes are written under its own name.
            const fs::path file = dir.path() / (name + ".xml");
            std::ofstream(file, std::ios::binary) << bytes;
            const tvtest::ToolResult r = tvtest::ValidateSepa(file);
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        ++cases;
    }
    EXPECT_GE(cases, 3);
    // The skip comes after the loop, so the byte comparisons and IBAN checks still count when the
    // schema is absent.
    if (!haveSchema) GTEST_SKIP() << "skipped: schema validation, no " << tvtest::SepaSchema();
}

}  // namespace

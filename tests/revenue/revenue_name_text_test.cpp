// Names and address lines sent to the revenue service: every Latin letter
// the tables can hold reaches the service as letters, and everything sent
// is written in the characters the contract's name pattern takes.
#include "rules/revenue_name_text.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "platform/values/codepage.h"

namespace {

// The pattern of every name ("firstName", "familyName") in the contract's
// payroll, RPN and expense messages, copied so that the check stands
// without the reference; the test below holds the copy to the contract.
const char* const kNamePattern = R"([A-Za-z0-9áéíóúÁÉÍÓÚ =_^,~!/'@:;£€$#%&"'<>\\.*()\[\]{}+-?|]*)";

bool MeetsPattern(const std::string& pattern, const std::string& text) {
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    EXPECT_TRUE(re.isValid()) << pattern;
    return re.match(QString::fromStdString(text)).hasMatch();
}

bool PlainLetters(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Every character of Windows-1252, the code page of the tables, as UTF-8.
std::vector<std::string> CodePageCharacters() {
    std::vector<std::string> out;
    for (int b = 0x20; b <= 0xFF; ++b)
        out.push_back(tv::Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
    return out;
}

// A Latin letter by the Unicode data that Qt carries: µ (the micro sign)
// is a letter of no script, not a Latin one, and is dropped like a Greek
// letter would be.
bool IsLatinLetter(const std::string& utf8) {
    const QString s = QString::fromStdString(utf8);
    return s.size() == 1 && s[0].isLetter() && s[0].script() == QChar::Script_Latin;
}

void ExpectEveryCodePageLetterKept(const std::string& pattern) {
    int letters = 0;
    std::string all;
    for (const std::string& ch : CodePageCharacters()) {
        const std::string sent = tv::RevenueNameText(ch);
        EXPECT_TRUE(MeetsPattern(pattern, sent)) << ch << " -> " << sent;
        all += ch;
        if (!IsLatinLetter(ch)) continue;
        ++letters;
        EXPECT_TRUE(PlainLetters(sent)) << ch << " -> \"" << sent << "\"";
    }
    // A-Z, a-z, ƒ Š Œ Ž š œ ž Ÿ, ª º and the 62 letters from À to ÿ.
    EXPECT_EQ(letters, 124);
    EXPECT_TRUE(MeetsPattern(pattern, tv::RevenueNameText(all)));
}

TEST(RevenueNameText, EveryLetterOfTheCodePageIsSentAsLettersTheContractTakes) {
    ExpectEveryCodePageLetterKept(kNamePattern);
}

TEST(RevenueNameText, NamesKeepTheirLettersAndMeetThePattern) {
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {
        {"Søren Færch", "Soren Faerch"},
        {"Weiß", "Weiss"},
        {"Muñoz", "Munoz"},
        {"Björk Guðmundsdóttir", "Bjork Gudmundsdottir"},
        {"Seán Ó Briain & Co", "Sean O Briain + Co"},  // the SEPA replacement of "&"
        {"Mª José", "Ma Jose"},
        {"Œdipe Ÿves", "OEdipe Yves"},
        {"Łukasz", "Lukasz"},  // typed from outside the code page
        {"O'Brien-Smith", "O'Brien-Smith"},
        {"Flat 2/3, Straße 5", "Flat 2/3, Strasse 5"},  // an address line
        {"Ωmega €5", "mega 5"},                         // no Latin letter: still dropped
        // The apostrophes and dashes of word processors, which the
        // contract does not take, as the "'" and "-" it does.
        {"O’Brien", "O'Brien"},
        {"D‘Arcy O‚Neill O′Dea", "D'Arcy O'Neill O'Dea"},
        {"Dún Laoghaire–Rathdown", "Dun Laoghaire-Rathdown"},
        {"Ann—Marie Ní‐Bhriain Co‑op −1", "Ann-Marie Ni-Bhriain Co-op -1"},
        // Pasted from a web page: every space a blank, an ellipsis points,
        // an accent typed for an apostrophe "'", a closing mark kept.
        {"Mary\u00A0Anne Máire\u202FRose", "Mary Anne Maire Rose"},
        {"Main St… Upper", "Main St... Upper"},
        {"Teach ‘Cé’", "Teach 'Ce'"},
        {"O´Neill O`Dea", "O'Neill O'Dea"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::RevenueNameText(c.name), c.sent) << c.name;
        EXPECT_TRUE(MeetsPattern(kNamePattern, tv::RevenueNameText(c.name))) << c.name;
    }
}

TEST(RevenueNameText, ThePatternIsTheContractsForEveryNameSent) {
    TV_SKIP_WITHOUT_REFERENCE();
    const nlohmann::json contract = nlohmann::json::parse(tvtest::ReadBytes(
        tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json"));
    std::set<std::string> patterns;
    for (const char* name : {"PayrollName", "RPNName", "EnhancedReportingName"})
        for (const char* field : {"firstName", "familyName"})
            patterns.insert(contract.at("definitions")
                                .at(name)
                                .at("properties")
                                .at(field)
                                .at("pattern")
                                .get<std::string>());
    ASSERT_EQ(patterns, std::set<std::string>{kNamePattern});
    ExpectEveryCodePageLetterKept(*patterns.begin());
}

// A county is written as an address line is and then wholly in capitals:
// an accented capital never reaches the service in small letters.
const struct {
    const char* county;
    const char* sent;
} kCounties[] = {
    {"Dún Laoghaire", "DUN LAOGHAIRE"},
    {"Ciarraí", "CIARRAI"},
    {"  Co. Dhún na nGall ", "CO. DHUN NA NGALL"},
    {"Dublin 6W", "DUBLIN 6W"},
    {"Cill Mhantáin & Loch Garman", "CILL MHANTAIN + LOCH GARMAN"},
    {"Ærø", "AERO"},
    {"Dún Laoghaire–Rathdown", "DUN LAOGHAIRE-RATHDOWN"},
    {"Cill\u00A0Mhantáin", "CILL MHANTAIN"},  // pasted with a no-break space
    {"", ""},
    // Letters that fold to two past the contract's 35 characters: held
    // to them, never sent longer.
    {"Æææææææææææææææææææææææ", "AEAEAEAEAEAEAEAEAEAEAEAEAEAEAEAEAEA"},
    {"Þórshöfn Æðaldalur Œœ ßß", "THORSHOFN AEDALDALUR OEOE SSSS"},
    {"Æææææææææææææææææ æ", "AEAEAEAEAEAEAEAEAEAEAEAEAEAEAEAEAE"},  // no blank at the end
};

TEST(RevenueNameText, CountiesAreSentInCapitalsWithEveryLetter) {
    for (const auto& c : kCounties) EXPECT_EQ(tv::RevenueCountyText(c.county), c.sent) << c.county;
}

// The contract's county of a payslip's and of an expense item's address:
// whatever it asks of the text (length, pattern, list of values), the
// counties as sent meet it.
TEST(RevenueNameText, CountiesSentMeetTheContractsCounty) {
    TV_SKIP_WITHOUT_REFERENCE();
    const nlohmann::json contract = nlohmann::json::parse(tvtest::ReadBytes(
        tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json"));
    for (const char* address : {"Address", "EnhancedReportingAddress"}) {
        SCOPED_TRACE(address);
        const nlohmann::json& county =
            contract.at("definitions").at(address).at("properties").at("county");
        ASSERT_EQ(county.at("type"), "string");
        for (const auto& c : kCounties) {
            const std::string sent = tv::RevenueCountyText(c.county);
            if (county.contains("maxLength")) {
                EXPECT_LE(QString::fromStdString(sent).size(), county["maxLength"].get<int>())
                    << sent;
            }
            if (county.contains("pattern")) {
                EXPECT_TRUE(MeetsPattern(county["pattern"].get<std::string>(), sent)) << sent;
            }
            if (county.contains("enum") && !sent.empty()) {
                EXPECT_NE(std::find(county["enum"].begin(), county["enum"].end(), sent),
                          county["enum"].end())
                    << sent;
            }
        }
    }
}

}  // namespace

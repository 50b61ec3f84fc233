#pragma once
// Outside checks of the bank files the tests write: the SEPA schema through
// xmllint, IBANs through python3-stdnum, and a standard-18 reader written
// here from the record layout (not the writer's code) that takes a file
// apart record by record, checking the records' order, that every byte
// is of the format's character set, and reading each credit's fields.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "output/pdf_tools.h"

namespace tvtest {

inline std::filesystem::path SepaSchema() {
    return referenceDir() / "sepa" / "pain.001.001.03.xsd";
}

// xmllint's verdict on the file against the reference schema.
inline ToolResult ValidateSepa(const std::filesystem::path& xml) {
    return RunTool("xmllint", {"--noout", "--schema", Q(SepaSchema()), Q(xml)});
}

// Every IBAN inside <IBAN> elements, each checked by python3-stdnum.
inline void ExpectStdnumIbans(const std::string& xml) {
    const std::regex element("<IBAN>([^<]*)</IBAN>");
    QStringList args{"-c",
                     "import sys, stdnum.iban\n"
                     "bad = [a for a in sys.argv[1:] if not stdnum.iban.is_valid(a)]\n"
                     "print(' '.join(bad)); sys.exit(1 if bad else 0)"};
    int n = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
         it != std::sregex_iterator(); ++it, ++n)
        args << QString::fromStdString((*it)[1].str());
    ASSERT_GT(n, 0) << "no IBAN in the file";
    const ToolResult r = RunTool("/usr/bin/python3", args);
    EXPECT_EQ(r.exitCode, 0) << "IBANs refused by stdnum: " << r.out << r.err;
}

// One standard-18 record as read back.
struct Std18Record {
    std::string label;  // "VOL1", "HDR1", "UHL1", "UTL1", or "99"/"17" for credit/contra
    std::string line;
};
// The fields of a credit record (bytes as in the file, blanks kept).
struct Std18Credit {
    std::string sortCode, account;          // the employee's
    std::string fromSortCode, fromAccount;  // the company's
    long long cents = 0;
    std::string fromName, reference, toName;  // 18 each
};
struct Std18File {
    std::vector<Std18Record> records;
    std::vector<Std18Credit> creditRecords;
    long long creditCents = 0;  // sum of the credit records
    int credits = 0;
    long long contraCents = 0;
    long long trailerDebit = 0, trailerCredit = 0;
    int trailerDebits = 0, trailerCredits = 0;
};

// The standard-18 character set that a bank's import takes: capital
// letters, digits, the blank and . & / -.
inline bool IsStd18Byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '&' ||
           c == '/' || c == '-';
}

// Reads a standard-18 file; adds a failure for any line that is not a
// record of the layout or holds a byte outside the character set.
inline Std18File ReadStd18(const std::string& bytes) {
    Std18File f;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CRLF at byte " << at;
            break;
        }
        const std::string line = bytes.substr(at, end - at);
        for (std::size_t i = 0; i < line.size(); ++i)
            EXPECT_TRUE(IsStd18Byte(line[i]))
                << "byte 0x" << std::hex << int(static_cast<unsigned char>(line[i])) << std::dec
                << " at position " << i + 1 << " of the line at byte " << at
                << " is outside the standard-18 set: " << line;
        at = end + 2;
        const std::string head = line.substr(0, 4);
        if (head == "VOL1" || head == "HDR1" || head == "UHL1" || head == "UTL1") {
            EXPECT_EQ(line.size(), 80u) << head;
            f.records.push_back({head, line});
            if (head == "UTL1") {
                f.trailerDebit = std::stoll(line.substr(4, 13));
                f.trailerCredit = std::stoll(line.substr(17, 13));
                f.trailerDebits = std::stoi(line.substr(30, 7));
                f.trailerCredits = std::stoi(line.substr(37, 7));
            }
            continue;
        }
        EXPECT_EQ(line.size(), 100u) << line;
        if (line.size() != 100u) continue;
        const std::string code = line.substr(15, 2);
        EXPECT_TRUE(line[14] == '0' && (code == "99" || code == "17")) << line;
        const long long cents = std::stoll(line.substr(35, 11));
        if (code == "99") {
            f.creditCents += cents;
            ++f.credits;
            f.creditRecords.push_back({line.substr(0, 6), line.substr(6, 8), line.substr(17, 6),
                                       line.substr(23, 8), cents, line.substr(46, 18),
                                       line.substr(64, 18), line.substr(82, 18)});
        } else {
            f.contraCents += cents;
        }
        f.records.push_back({code, line});
    }
    // The labels around the credits, the contra after them, in this order.
    std::string order;
    for (const Std18Record& r : f.records) order += (r.label == "99" ? "C" : r.label) + " ";
    const std::string expected = "VOL1 HDR1 UHL1 " + [&] {
        std::string credits;
        for (int i = 0; i < f.credits; ++i) credits += "C ";
        return credits;
    }() + "17 UTL1 ";
    EXPECT_EQ(order, expected);
    return f;
}

}  // namespace tvtest

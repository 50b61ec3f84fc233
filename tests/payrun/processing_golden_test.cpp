// Every money and number field of every PAYMENT row a run writes for a
// generated company, against the golden folders
// tests/golden/processing/<case>/: input.txt (the employees of each pay
// interval and the runs that pay them) beside expected.txt (the rows in
// record order).  The generator is deterministic, so the rows pin the
// payments to the cent across changes to the engine and the writer.  A
// case is added by adding a folder; with TV_UPDATE_GOLDEN=1 the expected
// rows are written instead of compared.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "payrun/period_processing.h"
#include "period_processing_fixture.h"
#include "platform/values/text.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

struct RunSpec {
    char interval = 'W';
    int count = 0, firstEmpNo = 0, week = 0, month = 0;
    std::string payDate;
    int perGroup = 1;
};

std::vector<RunSpec> ReadSpecs(const fs::path& input) {
    std::vector<RunSpec> specs;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        RunSpec r;
        s >> r.interval >> r.count >> r.firstEmpNo >> r.week >> r.month >> r.payDate >> r.perGroup;
        EXPECT_FALSE(s.fail()) << line;
        specs.push_back(r);
    }
    return specs;
}

// Employees that differ in pay, tax basis, credits and deductions, so that
// the rows cover emergency tax, the higher rate, USC bands and both PRSI
// subclasses.
void AddEmployees(tvtest::DemoPayRun& demo, const RunSpec& r) {
    auto emp = demo.db().cursor("EMPLOYEE");
    auto ded = demo.db().cursor("DEDUCTION");
    const int periodsPerYear = r.interval == 'W' ? 52 : r.interval == 'F' ? 26 : 12;
    for (int i = 0; i < r.count; ++i) {
        const int empNo = r.firstEmpNo + i;
        emp.append();
        emp.setInt("EMPNO", empNo);
        emp.setString("FNAME", "Golden");
        emp.setString("LNAME", "Employee " + std::to_string(empNo));
        emp.setString("RSINO", "1234567T");
        emp.setString("PAYPERIOD", std::string(1, r.interval));
        emp.setString("TAXBASIS", i % 10 == 3 ? "E" : "C");
        emp.setMoney("ATAXCREDIT", Money::fromEuros(2000 + (i % 9) * 250));
        emp.setMoney("ACUTOFF1", Money::fromEuros(44000 - (i % 4) * 4000));
        emp.setMoney("USCRATE1", Money::parseOrThrow("0.5"));
        emp.setMoney("USCRATE2", Money::fromEuros(2));
        emp.setMoney("USCRATE3", Money::fromEuros(3));
        emp.setMoney("USCRATE4", Money::fromEuros(8));
        emp.setMoney("AUCUTOF1", Money::fromEuros(12012));
        emp.setMoney("AUCUTOF2", Money::fromEuros(27382));
        emp.setMoney("AUCUTOF3", Money::fromEuros(70044));
        emp.setString("EXTFMUSC", "N");
        emp.setString("EXT_PRSI", "N");
        emp.post();
        if (i % 3 != 0) {
            ded.append();
            ded.setInt("EMPNO", empNo);
            ded.setBool("PENACTIVE", true);
            ded.setBool("PENNOTAX", i % 2 == 0);
            ded.setMoney("PENSION", Money::fromEuros(5 * (i % 7 + 1)));
            ded.setBool("HEALTHACT", i % 4 == 1);
            ded.setMoney("HEALTHINS", Money::parseOrThrow("12.50"));
            ded.post();
        }
        // From about 130 a week to about 2,300: under the PRSI threshold,
        // across the credit, and well into the higher rate.
        const long cents = 700000L + 231234L * (i % 53);
        const Money basic = Money::fromCents(cents / periodsPerYear);
        std::vector<tvtest::PayLine> lines = {{"Basic Pay", "1", basic.toString()}};
        if (i % 4 == 2)
            lines.push_back({"Overtime", "3", Money::fromCents(4550 + 125 * i).toString()});
        demo.addSheet(r.week, empNo, "01", lines);
        if (i % 15 == 7) demo.addSheet(r.week, empNo, "02", {{"Overtime", "2", "87.25"}});
    }
}

// Every numeric field of the PAYMENT rows that is not zero, one row a line.
std::string PaymentRows(tv::xbase::Database& db) {
    std::string out;
    auto pay = db.cursor("PAYMENT");
    const auto& fields = pay.table().structure();
    for (bool ok = pay.first(); ok; ok = pay.next()) {
        out += pay.getString("PayNdx");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != 'N') continue;
            const std::string value = tv::TrimBlanksA(pay.getRaw(static_cast<int>(i)));
            // A zero is left out: a field that turns non-zero still shows.
            if (value.find_first_not_of("0.-") == std::string::npos) continue;
            out += ' ' + fields[i].name + '=' + value;
        }
        out += '\n';
    }
    return out;
}

TEST(ProcessingGolden, PaymentsOfEveryCaseToTheCent) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "processing";
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        tvtest::DemoPayRun demo;
        const std::vector<RunSpec> specs = ReadSpecs(entry.path() / "input.txt");
        ASSERT_FALSE(specs.empty());
        {
            auto tx = demo.db().beginTransaction();
            for (const RunSpec& r : specs) AddEmployees(demo, r);
            tx.commit();
        }
        for (const RunSpec& r : specs) {
            const int interval = r.interval == 'W' ? 0 : r.interval == 'F' ? 1 : 2;
            const tv::PayRun run{interval, r.week, r.month, tv::Date::fromDtos(r.payDate).value()};
            tv::ProcessOptions options;
            options.sheetsPerWriteGroup = r.perGroup;
            // The first run pays the main sheets; the second, the second
            // sheets beside them.
            const int seconds = (r.count + 7) / 15;
            const tv::PeriodOutcome first = tv::ProcessPayPeriod(demo.db(), run, {}, options);
            EXPECT_EQ(first.processedCount(), r.count);
            EXPECT_EQ(first.failedCount(), 0);
            const tv::PeriodOutcome second = tv::ProcessPayPeriod(demo.db(), run, {}, options);
            EXPECT_EQ(second.processedCount(), seconds);
        }
        const std::string rows = PaymentRows(demo.db());
        const fs::path expected = entry.path() / "expected.txt";
        if (update) {
            std::ofstream(expected, std::ios::binary) << rows;
        } else {
            ASSERT_TRUE(fs::exists(expected)) << "no expected.txt; the rows are:\n" << rows;
            EXPECT_EQ(rows, tvtest::ReadBytes(expected));
        }
        ++cases;
    }
    EXPECT_GE(cases, 1);
}

}  // namespace

// The request bodies the RPN exchanges write, against the golden folders
// tests/golden/<format>/<case>/: input.json beside expected.json.  A case
// is added by adding a folder.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "common/test_support.h"
#include "revenue/rpn/rpn_lookup.h"

namespace {

// The golden folders sit one level above the fixtures folder, so a format "x" resolves to
// fixturesDir()/../golden/x, with one subfolder per case.
std::filesystem::path GoldenDir(const std::string& format) {
    return tvtest::fixturesDir().parent_path() / "golden" / format;
}

TEST(RpnGolden, NewEmployeeNotificationBodies) {
    // Counts only the folders whose body was actually compared, so a folder that lacks
    // expected.json does not count toward the minimum checked at the end.
    int cases = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(GoldenDir("new_employee_notification"))) {
        // Puts the case folder's name on every failure reported in this iteration, so a mismatch
        // points at the folder to open.
        SCOPED_TRACE(entry.path().filename().string());
        const QJsonObject input =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(tvtest::ReadBytes(entry.path() / "input.json")))
                .object();
        std::vector<tv::RpnEmployeeRow> rows;
        // Absent keys read as false or as an empty string through Qt's QJsonValue defaults, so an
        // input.json may leave out fields a case does not need.
        for (const QJsonValue& v : input["employees"].toArray()) {
            const QJsonObject e = v.toObject();
            tv::RpnEmployeeRow row;
            row.selected = e["selected"].toBool();
            row.ppsn = e["ppsn"].toString().toStdString();
            row.employmentId = e["employmentId"].toString().toStdString();
            row.firstName = e["firstName"].toString().toStdString();
            row.lastName = e["lastName"].toString().toStdString();
            row.startDate = e["startDate"].toString().toStdString();
            rows.push_back(row);
        }
        const std::string body =
            tv::BuildNewEmployeesBody(input["requestId"].toString().toStdString(), rows);
        const auto expected = entry.path() / "expected.json";
        // A new folder holding only input.json fails but prints the body it produced, so
        // expected.json can be written from that output once the output has been checked by eye.
        if (!std::filesystem::exists(expected)) {
            ADD_FAILURE() << "no expected.json; the body is:\n" << body;
            continue;
        }
        // The comparison is byte for byte: key order, spacing and line ends in expected.json must
        // match the built body exactly.
        EXPECT_EQ(body, tvtest::ReadBytes(expected));
        ++cases;
    }
    // Requiring at least two compared cases keeps an empty or misnamed golden folder from passing
    // with nothing checked.
    EXPECT_GE(cases, 2);
}

}  // namespace

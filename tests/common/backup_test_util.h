#pragma once
// A fake company for the backup tests: a company folder holding every
// catalogue table file, and services that record what backup and restore
// ask of the data module.  The fake's ACCOUNT file is a line of text
// "VERSION=...;EMPREGNO=...;LIVE=CCYYMMDD HHMMSS" that readStagedCompany
// parses from the staged copy, so a restore's checks read what the archive
// really holds.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "company/backup.h"
#include "data/catalogue.h"

namespace tvtest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    // Opened in binary mode, so the bytes come back exactly as written, with no newline
    // translation.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const fs::path& p, const std::string& data) {
    // std::ofstream truncates by default, so each call replaces the file's whole content.
    std::ofstream out(p, std::ios::binary);
    out << data;
}

inline std::string AccountText(const std::string& version, const std::string& regNo,
                               const std::string& live) {
    // Carries no ANON field, so readStagedCompany reports anonymised as false for any folder made
    // from this text.
    return "VERSION=" + version + ";EMPREGNO=" + regNo + ";LIVE=" + live;
}

// Every file of a folder (not below it) with its content.
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    // Only regular files directly in the folder are kept, keyed by file name alone. The Temp and
    // ROSTEST subfolders never appear in a snapshot.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().filename().string()] = ReadAll(e.path());
    return out;
}

// Fills `folder` with a company: every catalogue table file with content
// naming it, ACCOUNT as above, and the files a backup must leave out.
inline std::vector<std::string> MakeCompanyFolder(const fs::path& folder,
                                                  const std::string& accountText,
                                                  const std::string& tag = "old") {
    fs::create_directories(folder / "Temp");
    fs::create_directories(folder / "ROSTEST");
    std::vector<std::string> names;
    for (const tv::CatalogueTable& t : tv::CompanyCatalogue()) {
        const std::string base(t.name);
        names.push_back(base + ".DBF");
        bool memo = false;
        // A table gets an .FPT file when any field has type 'M'. It gets a .CDX file when it has
        // tags.
        for (const auto& f : t.fields) memo = memo || f.type == 'M';
        if (memo) names.push_back(base + ".FPT");
        if (!t.tags.empty()) names.push_back(base + ".CDX");
    }
    // Each file holds the tag and its own name, so a test can tell an old copy from a restored one
    // by content.
    for (const std::string& n : names) WriteAll(folder / n, tag + " " + n);
    // Written after the loop, so it replaces any catalogue file of the same name with the
    // parseable account line.
    WriteAll(folder / "ACCOUNT.DBF", accountText);
    WriteAll(folder / "OptSettings.ini", "[ROS]\r\nPIT3Data=1\r\n");
    WriteAll(folder / "TVYLock.txt", "");
    WriteAll(folder / "Temp" / "RPT1.DBF", "report temp");
    WriteAll(folder / "ROSTEST" / "TEST.DBF", "ros test");
    return names;
}

class FakeCompany : public tv::CompanyBackupServices {
public:
    struct Audit {
        std::string type, description, detail, kind;
    };

    explicit FakeCompany(const fs::path& root)
        : company(root / "2025" / "001"), anon(root / "anon"), year(root / "2025") {
        fs::create_directories(company);
        account.coName = "Murphy Bakery Ltd";
        account.empRegNo = "1234567T";
        // 10 * 3600 seconds of day is 10:00:00 on 28 March 2025.
        lastLive = tv::DateTime{tv::Date::fromYmd(2025, 3, 28), 10 * 3600};
    }

    fs::path company, anon, year;
    tv::BackupAccountInfo account;
    tv::DateTime lastLive;
    std::vector<std::string> calls;
    std::vector<Audit> audits;
    // What fixRestoredVersion says of the restored tables.
    bool restoredUpdateDue = false;

    fs::path companyFolder() override { return company; }
    fs::path anonymisedFolder() override { return anon; }
    fs::path yearFolder() override { return year; }
    tv::BackupAccountInfo readAccount() override {
        // Recorded in calls because tests check the order of data-module calls. The folder getters
        // and lastLiveSubmissionDate are not recorded.
        calls.push_back("readAccount");
        return account;
    }
    tv::DateTime lastLiveSubmissionDate() override { return lastLive; }
    void closeCompanyFiles() override { calls.push_back("closeCompanyFiles"); }
    void closeAnonymisedFiles() override { calls.push_back("closeAnonymisedFiles"); }
    tv::StagedCompanyInfo readStagedCompany(const fs::path& folder) override {
        calls.push_back("readStagedCompany");
        stagedFolders.push_back(folder);
        tv::StagedCompanyInfo info;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::string n = e.path().filename().string();
            for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Matched case-insensitively, so ACCOUNT.DBF and account.dbf in a staged folder are
            // read alike.
            if (n != "account.dbf") continue;
            const std::string text = ReadAll(e.path());
            auto field = [&](const std::string& key) {
                const auto p = text.find(key + "=");
                if (p == std::string::npos) return std::string();
                const auto start = p + key.size() + 1;
                // Takes the text after "KEY=" up to the next ';'. When no ';' follows, npos -
                // start runs the substring to the end of the text, which is how the trailing LIVE
                // value is read.
                return text.substr(start, text.find(';', start) - start);
            };
            info.hasAccount = !field("VERSION").empty();
            info.version = field("VERSION");
            info.empRegNo = field("EMPREGNO");
            info.anonymised = field("ANON") == "Y";
            const std::string live = field("LIVE");
            // LIVE must be exactly 15 characters, "CCYYMMDD HHMMSS". "20250328 100000" gives that
            // date and 10*3600 + 0 + 0 = 36000 seconds. Any other length leaves lastLiveSubmission
            // at its default.
            if (live.size() == 15) {
                info.lastLiveSubmission.date = *tv::Date::fromDtos(live.substr(0, 8));
                info.lastLiveSubmission.secondsOfDay = std::stoi(live.substr(9, 2)) * 3600 +
                                                       std::stoi(live.substr(11, 2)) * 60 +
                                                       std::stoi(live.substr(13, 2));
            }
        }
        return info;
    }
    void writeAudit(std::string_view type, std::string_view description, std::string_view detail,
                    std::string_view kind) override {
        audits.push_back(
            {std::string(type), std::string(description), std::string(detail), std::string(kind)});
    }
    void deleteRosOptions() override {
        calls.push_back("deleteRosOptions");
        // Removes the file on disk, so a test can see that restore dropped the ROS options.
        fs::remove(company / "OptSettings.ini");
    }
    bool fixRestoredVersion() override {
        calls.push_back("fixRestoredVersion");
        // Returns whatever the test set in restoredUpdateDue, letting a test drive the restore
        // down either branch.
        return restoredUpdateDue;
    }

    // Counts how many times a service name appears in calls. A repeated call shows up as a count
    // above one.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    std::vector<fs::path> stagedFolders;
};

}  // namespace tvtest

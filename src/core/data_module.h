#pragma once
// The one data module of the program: the engine settings, the database of
// the open company's folder ("PayrollData") and the two further databases
// for last year's data and for anonymised copies.  It is created before
// the main window and lives for the whole process.

#include "platform/xbase/xbase.h"

#include <filesystem>

namespace tv {

class TMainDataModule {
public:
    TMainDataModule();
    TMainDataModule(const TMainDataModule&) = delete;
    TMainDataModule& operator=(const TMainDataModule&) = delete;

    // Every company table of the open company, by alias.
    xbase::Database& PayrollData() { return payrollData_; }
    // The previous edition's company folder during a year import.
    xbase::Database& LastYearsData() { return lastYearsData_; }
    // The folder of an anonymised copy.
    xbase::Database& AnonData() { return anonData_; }

    // Points the company database at a folder (closing its open tables)
    // and makes it the data path that every unit reads.  An empty path
    // means that no company is open.
    void SetDataPath(const std::filesystem::path& folder);

    // Closes every open table file of the company database; the data path
    // stays.
    void CloseFiles();

private:
    xbase::Database payrollData_;
    xbase::Database lastYearsData_;
    xbase::Database anonData_;
};

// The process's data module.
TMainDataModule& MainDataModule();

}  // namespace tv

#pragma once
// Where the files a clerk saves from a report start: the year folder's
// "Output", as for the bank files and payslips, never the folder the
// program was started from.

#include <filesystem>

namespace tv {

std::filesystem::path ReportOutputFolder();

}  // namespace tv

/*
 * Builds the folder a report's saved files start in: the year folder's "Output".
 */
#include "ui/report/report_output_folder.h"

#include "data/data_root.h"

namespace tv {

std::filesystem::path ReportOutputFolder() {
    return YearFolder() / "Output";
}

}  // namespace tv

#include "data/data_path.h"

#include "data/company_session.h"

namespace tv {

std::filesystem::path NormalisedDataPath(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::filesystem::path folder = std::filesystem::absolute(path).lexically_normal();
    // "/data/001" and "/data/001/" name the same folder; keep one form.
    if (folder.has_filename()) folder += std::filesystem::path::preferred_separator;
    return folder;
}

std::filesystem::path CurrentDataPath() {
    return CurrentSession().DataPath();
}

void SetCurrentDataPath(const std::filesystem::path& path) {
    CurrentSession().SetDataPath(path);
}

}  // namespace tv

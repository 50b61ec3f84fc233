#include "data/data_path.h"

namespace tv {

namespace {
std::filesystem::path& DataPathHolder() {
    static std::filesystem::path path;
    return path;
}
}  // namespace

std::filesystem::path CurrentDataPath() {
    return DataPathHolder();
}

void SetCurrentDataPath(const std::filesystem::path& path) {
    if (path.empty()) {
        DataPathHolder().clear();
        return;
    }
    std::filesystem::path folder = std::filesystem::absolute(path).lexically_normal();
    // "/data/001" and "/data/001/" name the same folder; keep one form.
    if (folder.has_filename()) folder += std::filesystem::path::preferred_separator;
    DataPathHolder() = folder;
}

}  // namespace tv

#include "data/data_path.h"

namespace tv {

std::filesystem::path NormalisedDataPath(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::filesystem::path folder = std::filesystem::absolute(path).lexically_normal();
    // "/data/001" and "/data/001/" name the same folder; keep one form.
    if (folder.has_filename()) folder += std::filesystem::path::preferred_separator;
    return folder;
}

}  // namespace tv

#pragma once
// The data path: the folder of the open company, where its table files
// and "OptSettings.ini" live (CompanySession::DataPath).

#include <filesystem>

namespace tv {

// `path` as an absolute, normalised path that ends with a separator
// ("/data/2025/001/"); a relative path is taken from the current folder.
// Empty for an empty path.
std::filesystem::path NormalisedDataPath(const std::filesystem::path& path);

}  // namespace tv

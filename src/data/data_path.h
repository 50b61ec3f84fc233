#pragma once
// The data path: the folder of the open company, where its table files
// and "OptSettings.ini" live.  The data module sets it when a company is
// opened or created (and, for a while, during backup and restore); every
// unit that needs a company file builds its path from here.

#include <filesystem>

namespace tv {

// The open company's folder as an absolute, normalised path that ends with
// a separator ("/data/2025/001/"), so that names are joined with
// operator/ and the last characters name the company folder.  Empty when
// no company is open.
std::filesystem::path CurrentDataPath();

// Sets the data path.  A relative path is taken from the current folder;
// an empty path means that no company is open.
void SetCurrentDataPath(const std::filesystem::path& path);

}  // namespace tv

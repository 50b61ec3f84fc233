#include "core/data_module.h"

#include "core/data_path.h"

namespace tv {

TMainDataModule::TMainDataModule() = default;

void TMainDataModule::SetDataPath(const std::filesystem::path& folder) {
    SetCurrentDataPath(folder);
    payrollData_.setFolder(CurrentDataPath());
}

void TMainDataModule::CloseFiles() { payrollData_.closeAll(); }

TMainDataModule& MainDataModule() {
    static TMainDataModule module;
    return module;
}

}  // namespace tv

#pragma once
// The progress window of the structure update, reindex and pack.

#include <QDialog>
#include <cstdint>
#include <string_view>

#include "data/table_update.h"

class QLabel;
class QProgressBar;

namespace tv {

// The progress window "Updating System Files".
class TTableUpdateForm : public QDialog, public TableUpdateProgress {
    Q_OBJECT
public:
    explicit TTableUpdateForm(QWidget* parent = nullptr);

    void BeginPass(int mode, int tableCount) override;
    void TableStarted(int number, int count, const CatalogueTable& table) override;
    void SetStatus(std::string_view text) override;
    void SetRecordRange(std::uint32_t maximum) override;
    void SetRecordPosition(std::uint32_t position) override;

    QLabel* lblFileName = nullptr;     // the current table's name
    QLabel* lblDescription = nullptr;  // its catalogue description
    QLabel* lblCounter = nullptr;      // "File 3/37"
    QLabel* lblStatus = nullptr;
    QProgressBar* pbTables = nullptr;
    QProgressBar* pbRecords = nullptr;

private:
    void paintNow();
    int tableBarHeight_ = 0;
    std::uint32_t recordStep_ = 1;
};

// Installs the window as the one UpdateSystemFiles shows.
void InstallTableUpdateWindow();

}  // namespace tv

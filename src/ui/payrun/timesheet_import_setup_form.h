#pragma once
// The import set-up dialog TfrmImpTSMap ("Setup Time Sheet Import") and the
// small option dialog TfrmTSOptions ("Setup Import Time Sheets") asked
// first when no complete set-up exists.  The set-up's state, saving and the
// template are payrun/timesheet_import_setup.h's; the dialog shows them.

#include <QDialog>
#include <memory>

#include "payrun/timesheet_import_setup.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tv {

class TfrmTSOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTSOptions(QWidget* parent = nullptr);
    // 1 or 2 for the chosen item.
    int choice() const;

    QRadioButton* rbTimeRecording = nullptr;
    QRadioButton* rbTemplate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// AskTimeSheetImportOption: 1 or 2 after OK, 0 after Cancel.
int AskTimeSheetImportOption(QWidget* parent = nullptr);

class TfrmImpTSMap : public QDialog {
    Q_OBJECT
public:
    // `askOption` replaces the option dialog (tests); empty: the dialog.
    TfrmImpTSMap(xbase::Database& db, QWidget* parent = nullptr,
                 std::function<int()> askOption = {});
    ~TfrmImpTSMap() override;

    // LoadImportSetup: false when the dialog is not to open.
    bool LoadImportSetup();
    // ShowImportPreview: the preview grid and the mapping grid.
    void ShowImportPreview();
    void btnLoadFileClick();
    void btnUpdateClick();
    void btnCreateSampleClick();

    TimeSheetImportSetupController& controller() { return *controller_; }

    QSpinBox* edtHeadLine = nullptr;
    QRadioButton* rbEmpNo = nullptr;
    QRadioButton* rbExternalId = nullptr;
    QPushButton* btnLoadFile = nullptr;
    QComboBox* edtKeyTSField = nullptr;
    QComboBox* edtTSName = nullptr;
    QPushButton* btnCreateSample = nullptr;
    QTableWidget* sgTextFile = nullptr;
    QTableWidget* grdMap = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnClose = nullptr;
    // The help line: the focused control's hint and a help picture, shown
    // while there is a hint.
    QLabel* lblHelp = nullptr;
    QLabel* imgHelp = nullptr;

private:
    // The application-wide focus watch of the help line: dropped before the
    // dialog's own destructor hides it and moves the focus.
    QMetaObject::Connection focusWatch_;
    // The dialog's areas, built top to bottom in tab order.
    QGridLayout* buildFileArea();
    void buildGrids();
    QHBoxLayout* buildBottomLine();
    void wireControls();
    void pullFromControls();
    void pushToControls();
    void fillMapGrid();
    void showPayRates();

    std::unique_ptr<TimeSheetImportSetupController> controller_;
    bool filling_ = false;
};

// ShowTimeSheetImportSetup: the set-up dialog of the company, when
// LoadImportSetup lets it open.
void ShowTimeSheetImportSetup(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv

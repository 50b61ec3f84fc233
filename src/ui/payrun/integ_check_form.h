#pragma once
// The time-sheet integrity check dialog TfrmIntegCheck ("Integrity Check")
// and its printed list ("Integrity Check Report", landscape A4, shown in a
// print preview).  The check, the correction and their messages are
// payrun/integrity_check.h's; the dialog shows the list of sheets found.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

#include "payrun/integrity_check.h"

class QLabel;
class QPainter;
class QPushButton;
class QTableView;

namespace tv {

// The list of inconsistent sheets (memErrors).
class SheetErrorsModel : public QAbstractTableModel {
public:
    explicit SheetErrorsModel(const std::vector<SheetError>& rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent), rows_(rows) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const std::vector<SheetError>& rows_;
};

class TfrmIntegCheck : public QDialog {
    Q_OBJECT
public:
    TfrmIntegCheck(xbase::Database& db, QWidget* parent = nullptr);
    ~TfrmIntegCheck() override;

    // "&Start": every unprocessed sheet.
    void btnStartClick();
    // The automatic run: true when errors were found (and reported).
    bool StartCheckAndClose();
    // "&Print": the report in a print preview.
    void btnPrintClick();

    const SheetCheckResult& found() const { return found_; }

    QLabel* lblOperatingSystem = nullptr;
    QLabel* lblCpuVendor = nullptr;
    QTableView* grdErrors = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // The findings in the list, the window widened for them to show whole.
    void showFindings();

    xbase::Database& db_;
    SheetCheckResult found_;
    SheetErrorsModel* model_ = nullptr;
};

// ShowIntegrityCheck: mode "D" shows the dialog; any other mode runs the
// check at once and shows the dialog only when errors were found.
void ShowIntegrityCheck(xbase::Database& db, const std::string& mode, QWidget* parent = nullptr);

// The report's pages drawn by `painter` on pages of `pageSize` pixels;
// `newPage` starts the next page (false when it cannot).
void PaintIntegrityReport(QPainter& painter, QSize pageSize, const std::function<bool()>& newPage,
                          const std::string& osText, const std::vector<SheetError>& rows,
                          const QDateTime& printed);
// The same pages as images (A4 landscape at 96 dots per inch).
std::vector<QImage> IntegrityReportPages(const std::string& osText,
                                         const std::vector<SheetError>& rows,
                                         const QDateTime& printed);
// PrintIntegrityReport: the report in Qt's print preview.
void PrintIntegrityReport(const std::string& osText, const std::vector<SheetError>& rows,
                          QWidget* parent = nullptr);

}  // namespace tv

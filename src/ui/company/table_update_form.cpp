#include "ui/company/table_update_form.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tv {

// ---- TTableUpdateForm -------------------------------------------------------------

TTableUpdateForm::TTableUpdateForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TableUpdateForm"));
    setWindowTitle(QStringLiteral("Updating System Files"));
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("File Name : "), this), 0, 0);
    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    grid->addWidget(lblFileName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description :"), this), 1, 0);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    grid->addWidget(lblDescription, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    lblCounter = new QLabel(this);
    lblCounter->setObjectName(QStringLiteral("lblCounter"));
    layout->addWidget(lblCounter);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);

    pbTables = new QProgressBar(this);
    pbTables->setObjectName(QStringLiteral("pbTables"));
    pbTables->setTextVisible(false);
    layout->addWidget(pbTables);
    pbRecords = new QProgressBar(this);
    pbRecords->setObjectName(QStringLiteral("pbRecords"));
    pbRecords->setTextVisible(false);
    layout->addWidget(pbRecords);

    tableBarHeight_ = pbTables->sizeHint().height();
    resize(420, sizeHint().height());
}

void TTableUpdateForm::BeginPass(int mode, int tableCount) {
    const bool tablesOnly = mode == kReindexTables || mode == kPackTables;
    setWindowTitle(mode == kReindexTables ? QStringLiteral("Reindexing Company Files")
                   : mode == kPackTables  ? QStringLiteral("Compacting Company Files")
                                          : QStringLiteral("Updating System Files"));
    pbTables->setFixedHeight(tablesOnly ? 2 * tableBarHeight_ : tableBarHeight_);
    pbRecords->setVisible(!tablesOnly);
    pbTables->setRange(1, std::max(tableCount, 1));
    pbTables->setValue(1);
    lblCounter->setText(QStringLiteral("File 0/%1").arg(tableCount));
    lblFileName->clear();
    lblDescription->clear();
    lblStatus->clear();
    show();
    paintNow();
}

void TTableUpdateForm::TableStarted(int number, int count, const CatalogueTable& table) {
    lblCounter->setText(QStringLiteral("File %1/%2").arg(number).arg(count));
    lblFileName->setText(QString::fromUtf8(table.name.data(), qsizetype(table.name.size())));
    lblDescription->setText(
        QString::fromUtf8(table.description.data(), qsizetype(table.description.size())));
    pbTables->setValue(number);
    paintNow();
}

void TTableUpdateForm::SetStatus(std::string_view text) {
    lblStatus->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    paintNow();
}

void TTableUpdateForm::SetRecordRange(std::uint32_t maximum) {
    const int top = int(std::min<std::uint32_t>(std::max<std::uint32_t>(maximum, 1), 0x7FFFFFFF));
    pbRecords->setRange(1, top);
    pbRecords->setValue(1);
    recordStep_ = std::max<std::uint32_t>(1, std::uint32_t(top) / 100);
}

void TTableUpdateForm::SetRecordPosition(std::uint32_t position) {
    const int value = int(std::min<std::uint32_t>(position, std::uint32_t(pbRecords->maximum())));
    pbRecords->setValue(value);
    // Repainting every record of a large table would cost more than the
    // copy; a step of one per cent keeps the bar moving.
    if (position % recordStep_ == 0 || value == pbRecords->maximum()) paintNow();
}

void TTableUpdateForm::paintNow() {
    if (!isVisible()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void InstallTableUpdateWindow() {
    SetTableUpdateWindowFactory([]() -> std::unique_ptr<TableUpdateProgress> {
        return std::make_unique<TTableUpdateForm>();
    });
}

}  // namespace tv

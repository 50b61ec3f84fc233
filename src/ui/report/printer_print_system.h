#pragma once
// The report engine's print system over a QPrinter: a job prints through
// a PrinterPageSink, and the print file is the printer's output file name
// (the print system then writes the job into that file instead of sending
// it to the printer).  A print file named without a folder goes to the
// year folder's "Output" (or the folder given).

#include <QPrinter>
#include <filesystem>
#include <memory>

#include "output/report/print_system.h"
#include "ui/report/printer_page_sink.h"
#include "ui/report/report_output_folder.h"

namespace tv {

class PrinterPrintSystem : public PrintSystem {
public:
    explicit PrinterPrintSystem(QPrinter& printer,
                                std::filesystem::path folder = ReportOutputFolder());
    ~PrinterPrintSystem() override;
    QString outputFile() const override { return printer_.outputFileName(); }
    void setOutputFile(const QString& file) override;
    PageSink& startJob(const QString& title) override;

private:
    QPrinter& printer_;
    std::filesystem::path folder_;
    std::unique_ptr<PrinterPageSink> job_;
};

}  // namespace tv

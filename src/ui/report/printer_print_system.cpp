#include "ui/report/printer_print_system.h"

namespace tv {

PrinterPrintSystem::PrinterPrintSystem(QPrinter& printer, std::filesystem::path folder)
    : printer_(printer), folder_(std::move(folder)) {}

PrinterPrintSystem::~PrinterPrintSystem() = default;

void PrinterPrintSystem::setOutputFile(const QString& file) {
    // Never relative to the folder the program happened to start in.
    const std::filesystem::path path = file.toStdString();
    printer_.setOutputFileName(file.isEmpty() || path.is_absolute()
                                   ? file
                                   : QString::fromStdString((folder_ / path).string()));
}

PageSink& PrinterPrintSystem::startJob(const QString& title) {
    job_.reset();  // a job before this one has ended
    if (!title.isEmpty()) printer_.setDocName(title);
    job_ = std::make_unique<PrinterPageSink>(printer_);
    return *job_;
}

}  // namespace tv

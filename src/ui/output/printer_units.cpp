#include "ui/output/printer_units.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

#include "output/report_temp.h"

namespace tv {

int PrinterToScreenUnits(int length) {
    QPrinter printer(QPrinter::HighResolution);
    const int printerDpi = printer.logicalDpiX();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenDpi = screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
    return PrinterToScreenUnits(length, printerDpi, screenDpi);
}

}  // namespace tv

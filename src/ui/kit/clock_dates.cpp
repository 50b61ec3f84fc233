#include "ui/kit/clock_dates.h"

#include "platform/values/clock.h"
#include "rules/tax_year_date.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

QDateTime ToQDateTime(const DateTime& at) {
    if (at.date.isBlank()) return {};
    return QDateTime(ToQDate(at.date), QTime(at.hour(), at.minute(), at.second()));
}

QDateTime ClockQDateTime() {
    return ToQDateTime(ClockNow());
}

QLabel* NewTaxYearDateNote(Date taken, QWidget* parent) {
    return NewTaxYearDateNote(taken, kCurrentPeriodTaken, parent);
}

QLabel* NewTaxYearDateNote(Date taken, std::string_view takenAs, QWidget* parent) {
    auto* note = new QLabel(parent);
    note->setObjectName("lblDateNote");
    SetTaxYearDateNote(note, taken, takenAs);
    return note;
}

void SetTaxYearDateNote(QLabel* note, Date taken, std::string_view takenAs) {
    // Two lines of their own, so that no form has to work out the height
    // of a wrapped label.
    QString text = Q(TaxYearDateNote(taken, takenAs));
    text.replace(QStringLiteral(": "), QStringLiteral(":\n"));
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

}  // namespace tv

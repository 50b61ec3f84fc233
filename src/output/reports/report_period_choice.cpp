/*
 * Decides whether a stored payment falls in the periods picked for a report, and words those
 * periods for a heading. The fortnight test works from the tax week, while the heading prints the
 * separate fortnight number.
 */
#include "output/reports/report_period_choice.h"

#include <QStringList>

namespace tv {

PaymentWeekSpan FortnightWeeks(int taxWeek) {
    // Week 5 gives the span 5 to 6, week 6 gives the same span, and week 53 gives just 53.
    const int last = taxWeek % 2 == 1 && taxWeek != 53 ? taxWeek + 1 : taxWeek;
    return {last == 53 ? 53 : last - 1, last};
}

bool PaymentInPeriod(const ReportPeriodChoice& choice, char payType, int week, int month) {
    if (choice.weekly && payType == 'W' && week == choice.week) return true;
    if (choice.fortnightly && payType == 'F') {
        const PaymentWeekSpan span = FortnightWeeks(choice.week);
        if (week >= span.first && week <= span.last) return true;
    }
    return choice.monthly && payType == 'M' && month == choice.month;
}

QString PeriodHeading(const ReportPeriodChoice& choice, const QString& weekWord) {
    QStringList parts;
    if (choice.weekly) parts << weekWord + QString::number(choice.week);
    if (choice.fortnightly)
        parts << QStringLiteral("Fortnight No: ") + QString::number(choice.fortnight);
    if (choice.monthly) parts << QStringLiteral("Month No: ") + QString::number(choice.month);
    return parts.join(QStringLiteral("; "));
}

}  // namespace tv

#include "common/tab_round.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tvtest {

std::vector<QWidget*> TabRound(QWidget* start, bool forward, const std::set<std::string>& ctrlIn) {
    std::vector<QWidget*> round;
    start->setFocus();
    QWidget* at = start;
    for (int i = 0; i < 80; ++i) {
        Qt::KeyboardModifiers held = forward ? Qt::NoModifier : Qt::ShiftModifier;
        if (ctrlIn.count(at->objectName().toStdString())) held |= Qt::ControlModifier;
        QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, held);
        at = QApplication::focusWidget();
        if (!at || at == start) break;
        round.push_back(at);
    }
    return round;
}

std::vector<std::string> FocusNames(const std::vector<QWidget*>& widgets) {
    std::vector<std::string> names;
    names.reserve(widgets.size());
    for (const QWidget* w : widgets) names.push_back(w->objectName().toStdString());
    return names;
}

std::vector<std::string> TabRoundFaults(QWidget* start) {
    std::vector<std::string> faults;
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
        return text;
    };
    // Each round, and whether it came back to where it started.
    const auto walk = [&](bool forward) {
        std::vector<QWidget*> r = TabRound(start, forward);
        if (QApplication::focusWidget() != start)
            faults.push_back(std::string(forward ? "Tab" : "Shift+Tab") + " never came back to " +
                             start->objectName().toStdString() + ": " + joined(FocusNames(r)));
        return r;
    };
    const std::vector<QWidget*> round = walk(true);
    const std::vector<QWidget*> back = walk(false);
    std::set<const QWidget*> seen;
    for (const QWidget* w : round)
        if (!seen.insert(w).second)
            faults.push_back("Tab stops twice on " + w->objectName().toStdString());
    const std::vector<QWidget*> backwards(back.rbegin(), back.rend());
    if (backwards != round)
        faults.push_back("Shift+Tab goes " + joined(FocusNames(back)) + ", Tab goes " +
                         joined(FocusNames(round)));
    return faults;
}

}  // namespace tvtest

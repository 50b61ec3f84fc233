#include "common/tab_round.h"

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <map>

namespace tvtest {

namespace {

// Stops whose middles lie closer than this stand on one row (a label
// stretched to a tall row's height stands beside, not above, the boxes).
constexpr int kRowSlack = 8;

QRect OnWindow(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The innermost layout under `layout` that holds `w` as an item.
const QLayout* HoldingLayout(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return layout;
        if (const QLayout* inner = item->layout())
            if (const QLayout* found = HoldingLayout(inner, w)) return found;
    }
    return nullptr;
}

// What a stop is read with: its outermost group box, panel or tab widget
// on the window, else the layout that holds it there.
const QObject* BlockOf(const QWidget* stop, const QWidget* window) {
    const QWidget* outermost = nullptr;
    for (const QWidget* w = stop->parentWidget(); w && w != window; w = w->parentWidget())
        outermost = w;
    if (outermost) return outermost;
    if (const QLayout* top = window->layout())
        if (const QLayout* holder = HoldingLayout(top, stop)) return holder;
    return stop;
}

// `items` top to bottom in rows, each row left to right, by `rect`.
template <typename T, typename Rect>
void SortReading(std::vector<T>& items, Rect rect) {
    const auto middle = [&](const T& x) { return rect(x).center().y(); };
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return middle(a) < middle(b); });
    auto row = items.begin();
    while (row != items.end()) {
        const int first = middle(*row);
        auto end = std::find_if(row, items.end(),
                                [&](const T& x) { return middle(x) >= first + kRowSlack; });
        std::stable_sort(row, end,
                         [&](const T& a, const T& b) { return rect(a).left() < rect(b).left(); });
        row = end;
    }
}

}  // namespace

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

namespace tvtest {

std::vector<QWidget*> VisualOrder(QWidget* window, const std::vector<QWidget*>& round) {
    struct Block {
        const QObject* key;
        QRect first;  // where its top-left stop stands
        std::vector<QWidget*> stops;
    };
    std::vector<Block> blocks;
    std::map<const QObject*, std::size_t> index;
    for (QWidget* stop : round) {
        const QObject* key = BlockOf(stop, window);
        auto [at, added] = index.emplace(key, blocks.size());
        if (added) blocks.push_back({key, {}, {}});
        blocks[at->second].stops.push_back(stop);
    }
    const auto where = [window](QWidget* w) { return OnWindow(w, window); };
    for (Block& b : blocks) {
        SortReading(b.stops, where);
        b.first = where(b.stops.front());
    }
    SortReading(blocks, [](const Block& b) { return b.first; });
    std::vector<QWidget*> order;
    for (const Block& b : blocks) order.insert(order.end(), b.stops.begin(), b.stops.end());
    return order;
}

std::vector<std::string> VisualOrderFaults(QWidget* window, QWidget* start) {
    std::vector<QWidget*> round = TabRound(start, true);
    round.insert(round.begin(), start);
    const std::vector<QWidget*> visual = VisualOrder(window, round);
    // The round is a circle: it is in order when it is the visual order
    // begun at another stop.
    const auto first = std::find(round.begin(), round.end(), visual.front());
    std::vector<QWidget*> turned(first, round.end());
    turned.insert(turned.end(), round.begin(), first);
    if (turned == visual) return {};
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
        return text;
    };
    return {"Tab goes " + joined(FocusNames(turned)) + ", the eye goes " +
            joined(FocusNames(visual))};
}

}  // namespace tvtest

#include "common/box_caption.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <vector>

namespace tvtest {

namespace {

QString Clean(QString text) {
    text = text.trimmed();
    if (text.endsWith(':')) text.chop(1);
    return text.trimmed();
}

QString LabelText(QLayoutItem* item) {
    if (!item) return {};
    const auto* label = qobject_cast<const QLabel*>(item->widget());
    return label ? Clean(label->text()) : QString();
}

// The layouts from `layout` down to the one holding `target` (a widget or
// a layout), each with the index of the item that leads to it.
bool PathTo(QLayout* layout, const QObject* target, std::vector<std::pair<QLayout*, int>>& path) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == target || item->layout() == target) {
            path.emplace_back(layout, i);
            return true;
        }
        if (QLayout* inner = item->layout()) {
            path.emplace_back(layout, i);
            if (PathTo(inner, target, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// The caption from the nearest form or grid layout holding the item;
// `found` false when none of the layouts is one.
QStringList FromLayouts(const std::vector<std::pair<QLayout*, int>>& path, bool& found) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (auto* form = qobject_cast<QFormLayout*>(it->first)) {
            found = true;
            int row = -1;
            QFormLayout::ItemRole role{};
            form->getItemPosition(it->second, &row, &role);
            if (role == QFormLayout::SpanningRole) return {};
            // A row with no label (or an empty one) continues the rows above
            // it up to the nearest label; a spanning row ends the run.
            for (int r = row; r >= 0; --r) {
                if (QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole)) {
                    if (const QString text = LabelText(label); !text.isEmpty()) return {text};
                } else if (form->itemAt(r, QFormLayout::SpanningRole)) {
                    break;
                }
            }
            return {};
        }
        if (auto* grid = qobject_cast<QGridLayout*>(it->first)) {
            found = true;
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            grid->getItemPosition(it->second, &row, &col, &rowSpan, &colSpan);
            QStringList parts;
            if (col > 0) {
                if (const QString t = LabelText(grid->itemAtPosition(row, 0)); !t.isEmpty())
                    parts << t;
            }
            if (row > 0) {
                if (const QString t = LabelText(grid->itemAtPosition(0, col)); !t.isEmpty())
                    parts << t;
            }
            return parts;
        }
    }
    found = false;
    return {};
}

}  // namespace

QStringList BoxCaption(const QWidget* box) {
    const QWidget* item = box;
    for (QWidget* parent = box->parentWidget(); parent; parent = parent->parentWidget()) {
        std::vector<std::pair<QLayout*, int>> path;
        if (parent->layout() && PathTo(parent->layout(), item, path)) {
            bool found = false;
            const QStringList parts = FromLayouts(path, found);
            if (!parts.isEmpty()) return parts;
            if (found) break;
        }
        item = parent;
    }
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(w);
            group && !Clean(group->title()).isEmpty())
            return {Clean(group->title())};
    return {};
}

bool NamesBox(const QString& text, const QWidget* box) {
    const QStringList parts = BoxCaption(box);
    if (parts.isEmpty()) return false;
    for (const QString& p : parts)
        if (!text.contains(p)) return false;
    return true;
}

}  // namespace tvtest

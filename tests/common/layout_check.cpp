#include "common/layout_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

namespace tvtest {

namespace {

// Room the window manager's frame takes from the title: the icon at the
// left and the three buttons at the right.
constexpr int kTitleChrome = 130;

std::string Name(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty()) name += " '" + w->objectName().toStdString() + "'";
    return name;
}

QString Plain(const QString& text) {
    QString plain = text;
    plain.remove(QRegularExpression("&(?!&)"));  // mnemonics
    return plain;
}

int WidestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

void Cut(std::vector<std::string>& faults, const QWidget* w, const QString& text, int needs,
         int has) {
    faults.push_back(Name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(needs) +
                     " px, has " + std::to_string(has));
}

// Inside the content of a scroll area (its viewport or below), where being
// larger than the parent is what scrolling is for.
bool Scrolled(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (p == area->viewport()) return true;
    return false;
}

void CheckLabel(std::vector<std::string>& faults, const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    if (label->wordWrap()) {
        const int needs = label->heightForWidth(label->width());
        if (needs > label->height())
            faults.push_back(Name(label) + " \"" + label->text().toStdString() + "\" needs " +
                             std::to_string(needs) + " px of height, has " +
                             std::to_string(label->height()));
        return;
    }
    QString text = label->text();
    if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    } else if (label->buddy()) {
        text = Plain(text);  // "&" marks the buddy's shortcut and is not drawn
    }
    const int needs = WidestLine(label->fontMetrics(), text) + std::max(0, label->indent());
    if (needs > room.width()) Cut(faults, label, text, needs, room.width());
}

void CheckButton(std::vector<std::string>& faults, const QAbstractButton* button) {
    const QString text = Plain(button->text());
    if (text.isEmpty()) return;
    int needs = 0;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        needs = button->sizeHint().width();
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // The text and icon against the room the style leaves inside the
        // button's frame.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
        int iconRoom = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
        if (push->menu())
            iconRoom += push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push);
        const int room =
            push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        const int textNeeds = WidestLine(push->fontMetrics(), text) + iconRoom;
        if (textNeeds > room) Cut(faults, push, text, textNeeds, room);
        return;
    } else {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        needs = WidestLine(button->fontMetrics(), text) + margin;
        // An icon takes room beside the text, except above or below it.
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const bool iconBeside =
            !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle &&
             button->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, button) ==
                 Qt::ToolButtonTextBesideIcon);
        if (!button->icon().isNull() && iconBeside) needs += button->iconSize().width() + 4;
    }
    if (needs > button->width()) Cut(faults, button, text, needs, button->width());
}

void CheckGroup(std::vector<std::string>& faults, const QGroupBox* group) {
    const QString title = Plain(group->title());
    if (title.isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    const int indicator =
        group->isCheckable()
            ? group->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, group) + 6
            : 0;
    const int needs = group->fontMetrics().horizontalAdvance(title) + indicator + 16;
    if (needs > group->width()) Cut(faults, group, title, needs, group->width());
}

void CheckColumnTitles(std::vector<std::string>& faults, const QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal || header->isHidden()) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics fm(header->font());
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        const QString title = model->headerData(section, Qt::Horizontal).toString();
        if (title.isEmpty()) continue;
        const int needs = WidestLine(fm, title) + 2 * margin;
        const int has = header->sectionSize(section);
        if (needs > has)
            faults.push_back(Name(header->parentWidget()) + " column \"" + title.toStdString() +
                             "\" needs " + std::to_string(needs) + " px, has " +
                             std::to_string(has));
    }
}

}  // namespace

std::vector<std::string> LayoutFaults(QWidget& window, QSize screen) {
    std::vector<std::string> faults;
    if (!window.isVisible()) window.show();
    QApplication::processEvents();

    const QSize size = window.frameGeometry().size().expandedTo(window.size());
    if (size.width() > screen.width() || size.height() > screen.height())
        faults.push_back(Name(&window) + " is " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()) + ", larger than the " +
                         std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                         " screen");
    const QString title = window.windowTitle();
    if (!title.isEmpty()) {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int needs = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleChrome;
        if (needs > window.width())
            faults.push_back("window title \"" + title.toStdString() + "\" needs " +
                             std::to_string(needs) + " px, has " + std::to_string(window.width()));
    }

    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&window)) continue;
        QWidget* parent = w->parentWidget();
        if (!Scrolled(w, &window) && !qobject_cast<QAbstractScrollArea*>(parent) &&
            !parent->rect().contains(w->geometry()) && !w->geometry().isEmpty())
            faults.push_back(Name(w) + " lies outside " + Name(parent) + ": " +
                             std::to_string(w->x()) + "," + std::to_string(w->y()) + " " +
                             std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                             " in " + std::to_string(parent->width()) + "x" +
                             std::to_string(parent->height()));
        if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(faults, label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckButton(faults, button);
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            CheckGroup(faults, group);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            CheckColumnTitles(faults, header);
    }
    return faults;
}

namespace {

// What of `grid`'s shown columns is cut; with `inView`, also what is not in
// view without scrolling sideways.
std::vector<std::string> ColumnFaults(const QTableView& grid, bool inView) {
    std::vector<std::string> faults;
    const QAbstractItemModel* model = grid.model();
    if (!model) return faults;
    const std::string name = Name(&grid);
    if (inView && grid.horizontalScrollBar()->maximum() > 0)
        faults.push_back(name + " scrolls sideways by " +
                         std::to_string(grid.horizontalScrollBar()->maximum()) + " px");
    const QHeaderView* titles = grid.horizontalHeader();
    const int titleMargin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    // The view keeps a margin of the style's focus frame and one pixel at
    // each side of a cell's text.
    const int cellMargin =
        grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const QFontMetrics cellFont(grid.font());
    for (int c = 0; c < titles->count(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const std::string column = name + " column \"" + title.toStdString() + "\"";
        const int has = titles->sectionSize(c);
        if (inView && titles->sectionViewportPosition(c) + has > grid.viewport()->width())
            faults.push_back(column + " runs past the list's right edge");
        const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        const QFont titleFont = font.isValid() ? font.value<QFont>() : titles->font();
        if (const int needs = WidestLine(QFontMetrics(titleFont), title) + 2 * titleMargin;
            needs > has)
            faults.push_back(column + (titleFont.bold() ? " (bold)" : "") + " needs " +
                             std::to_string(needs) + " px, has " + std::to_string(has));
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (const int needs = cellFont.horizontalAdvance(text) + 2 * cellMargin; needs > has) {
                // A list that wraps its texts shows one whole where the
                // row is tall enough for its lines and no word is wider
                // than the column.
                if (grid.wordWrap()) {
                    const QRect lines = cellFont.boundingRect(
                        QRect(0, 0, has - 2 * cellMargin, 1 << 20), Qt::TextWordWrap, text);
                    const int room = grid.rowHeight(r) - (grid.showGrid() ? 1 : 0);
                    if (lines.width() <= has - 2 * cellMargin && lines.height() <= room) continue;
                }
                faults.push_back(column + " row " + std::to_string(r) + " \"" + text.toStdString() +
                                 "\" needs " + std::to_string(needs) + " px, has " +
                                 std::to_string(has));
            }
        }
    }
    return faults;
}

}  // namespace

std::vector<std::string> CutColumnFaults(const QTableView& grid) {
    return ColumnFaults(grid, true);
}

std::vector<std::string> CutTextFaults(const QTableView& grid) {
    return ColumnFaults(grid, false);
}

void SaveCheckedPng(QWidget& window, const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    window.show();
    QApplication::processEvents();
    EXPECT_THAT(LayoutFaults(window), ::testing::IsEmpty()) << name;
    ASSERT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

}  // namespace tvtest

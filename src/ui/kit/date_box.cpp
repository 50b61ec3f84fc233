#include "ui/kit/date_box.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStackedWidget>

#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

const QString kShown = QStringLiteral("dd/MM/yyyy");

int FullYear(int year, int digits) {
    if (digits == 4) return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

// A small calendar drawn in the palette's text colour: a page with a
// binding strip and a grid of days.
QIcon CalendarIcon(const QColor& ink) {
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(ink);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(1, 2, 14, 3, ink);
    for (int y = 7; y <= 12; y += 3)
        for (int x = 3; x <= 12; x += 3) p.fillRect(x, y, 2, 2, ink);
    return QIcon(pix);
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText("DD/MM/YYYY");
    // Room for the date and the calendar button, no more.
    setMinimumWidth(fontMetrics().horizontalAdvance("00/00/00000") + 36);
    auto* pick =
        addAction(CalendarIcon(palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    pick->setToolTip("Choose the date from a calendar (Alt+Down)");
    connect(pick, &QAction::triggered, this, &DateBox::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Typing again over a flagged date: the flag stays until the new
        // text is read, but the reason no longer describes what is shown.
        if (isFlagged()) setToolTip(why_ + "\n(being corrected)");
    });
}

std::optional<QDate> DateBox::parse(const QString& typed) {
    const QString text = typed.trimmed();
    int d = 0, m = 0, y = 0, digits = 0;
    static const QRegularExpression separated(QStringLiteral(
        "^(\\d{1,2})\\s*[/.\\-\\s]\\s*(\\d{1,2})\\s*[/.\\-\\s]\\s*(\\d{2}|\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch match = separated.match(text);
    if (!match.hasMatch()) match = packed.match(text);
    if (!match.hasMatch()) return std::nullopt;
    d = match.captured(1).toInt();
    m = match.captured(2).toInt();
    digits = static_cast<int>(match.captured(3).size());
    y = FullYear(match.captured(3).toInt(), digits);
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

void DateBox::setDate(QDate date) {
    if (!date.isValid()) date = QDate();
    setText(date.isValid() ? date.toString(kShown) : QString());
    accept(date, false);
}

void DateBox::setDateRange(QDate first, QDate last) {
    first_ = first;
    last_ = last;
}

std::optional<QDate> DateBox::dateOf(const QString& typed, QString* why) const {
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return std::optional<QDate>();
    };
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        if (!blankAllowed_) return refuse("A date is needed here (DD/MM/YYYY).");
        return QDate();
    }
    const std::optional<QDate> date = parse(text);
    if (!date) return refuse("'" + text + "' is not a valid date (DD/MM/YYYY).");
    if ((first_.isValid() && *date < first_) || (last_.isValid() && *date > last_))
        return refuse(date->toString(kShown) + " is outside " +
                      (first_.isValid() ? first_.toString(kShown) : QString("any date")) + " to " +
                      (last_.isValid() ? last_.toString(kShown) : QString("any date")) + ".");
    return date;
}

bool DateBox::commit() {
    QString why;
    const std::optional<QDate> date = dateOf(text(), &why);
    if (!date) {
        flag(why);
        return false;
    }
    if (date->isValid()) {
        const QString shown = date->toString(kShown);
        if (text() != shown) setText(shown);
    }
    accept(*date, true);
    return true;
}

void DateBox::showCalendar() {
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(objectName() + "Calendar");
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        const auto pick = [this](QDate date) {
            calendar_->hide();
            setText(date.toString(kShown));
            accept(date, true);
            setFocus();
        };
        connect(calendar_, &QCalendarWidget::clicked, this, pick);
        connect(calendar_, &QCalendarWidget::activated, this, pick);
    }
    calendar_->setDateRange(first_.isValid() ? first_ : QDate(1900, 1, 1),
                            last_.isValid() ? last_ : QDate(2099, 12, 31));
    calendar_->setSelectedDate(date_.isValid() ? date_ : ToQDate(ClockToday()));
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::accept(QDate date, bool byUser) {
    unflag();
    if (date == date_) return;
    date_ = date;
    emit dateChanged(date_);
    if (byUser) emit dateEdited(date_);
}

void DateBox::flag(const QString& why) {
    if (!isFlagged()) {
        plainTip_ = toolTip();
        QPalette tinted = palette();
        tinted.setColor(QPalette::Base, QColor(255, 214, 214));
        setPalette(tinted);
    }
    why_ = why;
    setToolTip(why);
    emit flagged(why);
}

void DateBox::unflag() {
    if (!isFlagged()) return;
    why_.clear();
    setToolTip(plainTip_);
    setPalette(QPalette());
}

namespace {

// Whether the box can be reached: enabled, and neither it nor a group
// around it hidden (a page of a stack or tab set not on show counts as
// reachable: it is shown for the box).
bool InUse(const QWidget* box, const QWidget* form) {
    if (!box->isEnabled()) return false;
    for (const QWidget* w = box; w && w != form; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget())) return false;
    return true;
}

}  // namespace

bool TakeTypedDate(DateBox* box) {
    if (box->commit()) return true;
    ShowPagesHolding(box);
    CurrentPrompter().warning(ToUtf8(box->flagReason()));
    box->setFocus();
    box->selectAll();
    return false;
}

bool RefuseIfDateNotTaken(QWidget* form) {
    for (DateBox* box : form->findChildren<DateBox*>())
        if (InUse(box, form) && !TakeTypedDate(box)) return true;
    return false;
}

}  // namespace tv

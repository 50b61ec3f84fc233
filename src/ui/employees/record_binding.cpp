#include "ui/employees/record_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "employees/employee_checks.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

// A box takes no more characters than its field stores, so that what is
// shown is what a save keeps (never a silent cut); a tighter limit of the
// box's own stays.
void LimitToField(QLineEdit* edit, int width) {
    if (edit && width > 0 && width < edit->maxLength()) edit->setMaxLength(width);
}

std::string ToStd(const QString& s) {
    return s.toStdString();
}

}  // namespace

std::string NotADateMessage(const QString& text) {
    return "'" + TrimBlanks(ToStd(text)) + "' is not a valid date (DD/MM/YYYY)";
}

void SilenceControls(QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) w->blockSignals(true);
}

QString DateText(const RecordBuffer& buffer, std::string_view field) {
    return QString::fromStdString(buffer.date(field).toDmy());
}

RecordBinding::RecordBinding(RecordBuffer& buffer, std::function<bool(std::string_view)> leave,
                             QObject* parent)
    : QObject(parent), buffer_(buffer), leave_(std::move(leave)) {}

void RecordBinding::store(std::string_view field, const std::string& value) {
    if (pushing_ || !buffer_.loaded()) return;
    buffer_.set(field, value);
    if (changed_) changed_(field);
}

void RecordBinding::storeNumber(std::string_view field, Money value) {
    if (pushing_ || !buffer_.loaded()) return;
    buffer_.setNumber(field, value);
    if (changed_) changed_(field);
}

void RecordBinding::holdUnreadable(std::string_view field, const QString& typed, std::string why) {
    if (pushing_ || !buffer_.loaded()) return;
    buffer_.holdUnreadable(field, ToStd(typed), std::move(why));
}

QWidget* RecordBinding::box(std::string_view field) const {
    const QString name = QString::fromUtf8(field.data(), static_cast<int>(field.size()));
    for (const Bound& b : bound_)
        if (b.kind != Bound::Shown && b.kind != Bound::ShownDate && b.kind != Bound::ShownNumber &&
            QString::fromStdString(b.field).compare(name, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

bool RecordBinding::leave(std::string_view field) {
    if (pushing_ || !buffer_.loaded()) return true;
    // A code box's text its field cannot hold (the number and date boxes
    // refuse theirs before they get here).
    if (const auto* typed = buffer_.unreadable(field)) {
        CurrentPrompter().warning(typed->why);
        return false;
    }
    if (!leave_) return true;
    if (!leave_(field)) return false;
    push();
    return true;
}

QLineEdit* RecordBinding::text(std::string_view field, bool upperCase) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    const std::string name(field);
    GuardedConnect(edit, &QLineEdit::textEdited, this,
                   [this, edit, name, upperCase](const QString& t) {
                       if (upperCase && t != t.toUpper()) {
                           const int at = edit->cursorPosition();
                           edit->setText(t.toUpper());
                           edit->setCursorPosition(at);
                       }
                       store(name, ToStd(edit->text()));
                   });
    ConnectBoxLeft(edit, this, [this, edit, name] { return leave(name); });
    bound_.push_back({edit, name, Bound::Text, {}, {}});
    return edit;
}

QLineEdit* RecordBinding::code(std::string_view field, int typed) {
    QLineEdit* edit = text(field, true);
    edit->setMaxLength(typed);
    bound_.back().withoutBlanks = true;
    const std::string name(field);
    // After text()'s own handler, which stored the text as typed.  What
    // the field cannot hold even without its blanks is held as typed and
    // refused as the box is left and by a save, never cut.
    GuardedConnect(edit, &QLineEdit::textEdited, this, [this, edit, name] {
        const std::string shown = ToStd(edit->text());
        if (auto problem = CheckCodeFitsField(name, shown, buffer_.textWidth(name)))
            return holdUnreadable(name, edit->text(), std::move(problem->text));
        store(name, RemoveSpaces(shown));
    });
    return edit;
}

QLineEdit* RecordBinding::number(std::string_view field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    edit->setAlignment(Qt::AlignRight);
    const std::string name(field);
    // The buffer holds the number as the table will, or the text when it
    // is no number or one the field cannot hold: never an earlier value the
    // box no longer shows.
    GuardedConnect(edit, &QLineEdit::textEdited, this, [this, edit, name](const QString& t) {
        if (t.trimmed().isEmpty()) return storeNumber(name, Money());
        // Read as the field keeps it, rounded once from what was typed.
        limitToField(edit, name);
        const auto m = BoxNumberFromText(edit, t);
        if (!m) return holdUnreadable(name, t, NotANumberBoxMessage(edit, t));
        if (std::string why = NumberBoxRefusal(edit, *m); !why.empty())
            return holdUnreadable(name, t, std::move(why));
        storeNumber(name, *m);
    });
    ConnectBoxLeft(edit, this, [this, edit, name] { return ReadAmountBox(edit) && leave(name); });
    bound_.push_back({edit, name, Bound::Number, {}, {}});
    return edit;
}

DateBox* RecordBinding::date(std::string_view field) {
    auto* edit = new DateBox;
    edit->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    edit->setBlankAllowed(true);
    const std::string name(field);
    // The box reads what was typed when it is left and announces an
    // accepted date (or blank) first.  The buffer follows the typing as
    // well, with the date the text reads as or the text that is no date,
    // so that a save before the box is left keeps what it shows.
    GuardedConnect(edit, &DateBox::dateChanged, this, [this, name](QDate d) {
        store(name, d.isValid() ? FromQDate(d).toDtos() : std::string());
    });
    GuardedConnect(edit, &QLineEdit::textEdited, this, [this, edit, name](const QString& t) {
        if (const auto d = edit->dateOf(t))
            store(name, d->isValid() ? FromQDate(*d).toDtos() : std::string());
        else
            holdUnreadable(name, t, NotADateMessage(t));
    });
    ConnectBoxLeft(edit, this, [this, edit, name] {
        if (edit->isFlagged()) {
            CurrentPrompter().warning(NotADateMessage(edit->text()));
            return false;
        }
        return leave(name);
    });
    bound_.push_back({edit, name, Bound::Date, {}, {}});
    return edit;
}

QComboBox* RecordBinding::choice(std::string_view field, const ChoiceList& items, bool editable) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    box->setEditable(editable);
    for (const auto& [shown, code] : items) box->addItem(shown, code);
    const std::string name(field);
    GuardedConnect(box, &QComboBox::currentIndexChanged, this, [this, box, name](int index) {
        if (index >= 0) store(name, ToStd(box->itemData(index).toString()));
    });
    if (editable)
        GuardedConnect(box, &QComboBox::editTextChanged, this, [this, box, name](const QString& t) {
            const int index = box->findText(t);
            store(name, ToStd(index >= 0 ? box->itemData(index).toString() : t));
        });
    bound_.push_back({box, name, Bound::Choice, {}, {}});
    return box;
}

QCheckBox* RecordBinding::flag(std::string_view field, const QString& caption, const char* on,
                               const char* off) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    const std::string name(field);
    const std::string onText(on), offText(off);
    GuardedConnect(box, &QCheckBox::toggled, this, [this, name, onText, offText](bool checked) {
        store(name, checked ? onText : offText);
    });
    bound_.push_back({box, name, Bound::Flag, QString(on), QString(off)});
    return box;
}

QLineEdit* RecordBinding::shown(std::string_view field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(field.data(), static_cast<int>(field.size())));
    edit->setReadOnly(true);
    // Drawn as a display, not a box to type in, and passed over by Tab; a
    // click still reaches it for copying.
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette look = edit->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Window));
    edit->setPalette(look);
    bound_.push_back({edit, std::string(field), Bound::Shown, {}, {}});
    return edit;
}

QLineEdit* RecordBinding::shownDate(std::string_view field) {
    QLineEdit* edit = shown(field);
    bound_.back().kind = Bound::ShownDate;
    return edit;
}

QLineEdit* RecordBinding::shownNumber(std::string_view field) {
    QLineEdit* edit = shown(field);
    bound_.back().kind = Bound::ShownNumber;
    // Figures line up on the right, as in the boxes they are worked out from.
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void RecordBinding::limitToField(QLineEdit* edit, const std::string& field) const {
    if (buffer_.loaded())
        LimitToNumberField(
            edit, EmployeeFieldLabel(field), buffer_.numberSize(field),
            EmployeeFieldNoneBelowZero(field) ? BelowZero::Refused : BelowZero::Allowed);
}

QString RecordBinding::numberText(const std::string& field) const {
    if (!buffer_.loaded()) return QString();
    // Two places at least, as money reads; a field of more shows them all.
    return NumberBoxText(buffer_.money(field), std::max(2, buffer_.numberSize(field).decimals));
}

void RecordBinding::push() {
    push(false);
}

void RecordBinding::pushShown() {
    push(true);
}

void RecordBinding::push(bool displaysOnly) {
    pushing_ = true;
    for (const Bound& b : bound_) {
        if (displaysOnly && b.kind != Bound::Shown && b.kind != Bound::ShownDate &&
            b.kind != Bound::ShownNumber)
            continue;
        const QString value =
            buffer_.loaded() ? QString::fromStdString(buffer_.get(b.field)) : QString();
        switch (b.kind) {
            case Bound::Text:
            case Bound::Shown: {
                auto* e = static_cast<QLineEdit*>(b.widget);
                if (b.kind == Bound::Text && !b.withoutBlanks)
                    LimitToField(e, buffer_.textWidth(b.field));
                const auto* typed = b.kind == Bound::Text && buffer_.loaded()
                                        ? buffer_.unreadable(b.field)
                                        : nullptr;
                const QString shown = typed ? QString::fromStdString(typed->text) : value;
                if (e->text() != shown) e->setText(shown);
                break;
            }
            case Bound::ShownNumber:
                static_cast<QLineEdit*>(b.widget)->setText(numberText(b.field));
                break;
            case Bound::Number: {
                auto* e = static_cast<QLineEdit*>(b.widget);
                limitToField(e, b.field);
                const auto* typed = buffer_.loaded() ? buffer_.unreadable(b.field) : nullptr;
                const QString shown =
                    typed ? QString::fromStdString(typed->text) : numberText(b.field);
                if (!e->hasFocus() || e->text() != shown) e->setText(shown);
                break;
            }
            case Bound::Date: {
                auto* box = static_cast<DateBox*>(b.widget);
                const auto* typed = buffer_.loaded() ? buffer_.unreadable(b.field) : nullptr;
                if (!typed)
                    box->setDate(buffer_.loaded() ? ToQDate(buffer_.date(b.field)) : QDate());
                else if (box->text() != QString::fromStdString(typed->text))
                    box->setText(QString::fromStdString(typed->text));
                break;
            }
            case Bound::ShownDate:
                static_cast<QLineEdit*>(b.widget)->setText(
                    buffer_.loaded() ? DateText(buffer_, b.field) : QString());
                break;
            case Bound::Choice: {
                auto* box = static_cast<QComboBox*>(b.widget);
                if (box->isEditable()) LimitToField(box->lineEdit(), buffer_.textWidth(b.field));
                const int index = box->findData(value.trimmed());
                if (index >= 0 || !box->isEditable())
                    box->setCurrentIndex(index);
                else
                    box->setEditText(value);
                break;
            }
            case Bound::Flag:
                static_cast<QCheckBox*>(b.widget)->setChecked(value == b.on);
                break;
        }
    }
    pushing_ = false;
}

void RecordBinding::setEnabled(bool enabled) {
    for (const Bound& b : bound_)
        if (b.kind != Bound::Shown && b.kind != Bound::ShownDate && b.kind != Bound::ShownNumber)
            b.widget->setEnabled(enabled);
}

}  // namespace tv

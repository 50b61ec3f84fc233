#include "ui/kit/amount_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/prompts.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

std::string NotAnAmountMessage(const QString& text) {
    return "'" + ToUtf8(text.trimmed()) + "' is not a valid number";
}

namespace {

// The text a reader refused, kept on the box until a reader takes one,
// and why it was refused.
constexpr const char* kRefusedText = "tvRefusedText";
constexpr const char* kRefusedWhy = "tvRefusedWhy";
// The number field the box feeds: how messages name the box, the field's
// width and places.
constexpr const char* kFieldLabel = "tvNumberFieldLabel";
constexpr const char* kFieldWidth = "tvNumberFieldWidth";
constexpr const char* kFieldPlaces = "tvNumberFieldPlaces";
// Set on a box whose value has no meaning below zero.
constexpr const char* kFieldNoneBelowZero = "tvNumberFieldNoneBelowZero";
// The text a reader took and what the box's field keeps of it.
constexpr const char* kReadText = "tvReadText";
constexpr const char* kKeptText = "tvKeptText";

// Set while a refusal is being told and the focus brought back: a box left
// on that account (its editingFinished) refuses quietly instead of telling
// again.
bool refusing = false;

void FocusQuietly(QLineEdit* box) {
    refusing = true;
    box->setFocus();
    box->selectAll();
    refusing = false;
}

// Tells once that the box's text is refused for `why` and keeps the focus
// there.
void Refuse(QLineEdit* box, const std::string& why) {
    box->setProperty(kRefusedText, box->text());
    box->setProperty(kRefusedWhy, Q(why));
    if (refusing) return;
    refusing = true;
    try {
        CurrentPrompter().warning(why);
    } catch (...) {
        refusing = false;
        throw;
    }
    refusing = false;
    FocusQuietly(box);
    // The focus may be on its way elsewhere (the box was left): it is
    // brought back once that move is over.
    QTimer::singleShot(0, box, [b = QPointer<QLineEdit>(box)] {
        if (b) FocusQuietly(b);
    });
}

// The places of the field the box feeds; nothing for a box that feeds none.
std::optional<int> FieldPlaces(const QLineEdit* box) {
    const QVariant places = box->property(kFieldPlaces);
    if (!places.isValid()) return std::nullopt;
    return places.toInt();
}

// Text written as a plain number, however many digits it has: a sign,
// digits (thousands grouped by commas or not), a point and places.
bool IsPlainNumber(const QString& text) {
    static const QRegularExpression kPlain(R"(^[+-]?(\d*|\d{1,3}(,\d{3})+)(\.\d*)?$)");
    const QString t = text.trimmed();
    return t.contains(QRegularExpression("\\d")) && kPlain.match(t).hasMatch();
}

// What the box read, once it is checked against the box's field: the
// text refused (and said, `notANumber`) when it is no number, or one the
// field cannot hold.
std::optional<Money> ReadBox(QLineEdit* box, std::optional<Money> read,
                             const std::string& notANumber) {
    if (!read) {
        Refuse(box, notANumber);
        return std::nullopt;
    }
    if (const std::string why = NumberBoxRefusal(box, *read); !why.empty()) {
        Refuse(box, why);
        return std::nullopt;
    }
    box->setProperty(kRefusedText, QVariant());
    return read;
}

// A box that feeds a field notes, as its text is read, what the field will
// keep of it, for ShowKeptNumber once the box's check is over.
void NoteKept(QLineEdit* box, const QString& kept) {
    if (!FieldPlaces(box)) return;
    box->setProperty(kReadText, box->text());
    box->setProperty(kKeptText, kept);
}

}  // namespace

void LimitToNumberField(QLineEdit* box, const std::string& label, NumberFieldSize size,
                        BelowZero below) {
    box->setProperty(kFieldLabel, Q(label));
    box->setProperty(kFieldWidth, size.width);
    box->setProperty(kFieldPlaces, size.decimals);
    box->setProperty(kFieldNoneBelowZero, below == BelowZero::Refused);
}

std::string NumberBoxRefusal(const QLineEdit* box, Money value) {
    const QVariant width = box->property(kFieldWidth);
    if (!width.isValid()) return {};
    const std::string label = ToUtf8(box->property(kFieldLabel).toString());
    const NumberFieldSize size{width.toInt(), box->property(kFieldPlaces).toInt()};
    if (box->property(kFieldNoneBelowZero).toBool())
        if (std::string why = BelowZeroRefusal(label, value, size.decimals); !why.empty())
            return why;
    return NumberFieldRefusal(label, value, size);
}

std::optional<Money> BoxNumberFromText(const QLineEdit* box, const QString& text) {
    if (text.trimmed().isEmpty()) return Money();
    const std::optional<int> places = FieldPlaces(box);
    return places ? StoredNumberFromText(ToUtf8(text.trimmed()), *places) : MoneyFromText(text);
}

std::string NotANumberBoxMessage(const QLineEdit* box, const QString& text) {
    if (FieldPlaces(box) && IsPlainNumber(text)) {
        // More digits than any amount has: too large (or too small) for
        // every field.
        const Money huge = Money::fromEuros(100'000'000'000'000);
        Money value = text.trimmed().startsWith('-') ? -huge : huge;
        if (const std::optional<Money> read = MoneyFromText(text)) value = *read;
        if (std::string why = NumberBoxRefusal(box, value); !why.empty()) return why;
    }
    return NotAnAmountMessage(text);
}

QString NumberBoxText(Money value, int decimals) {
    return Q(StoredNumberText(value, decimals));
}

void ShowKeptNumber(QLineEdit* box) {
    const QVariant kept = box->property(kKeptText);
    const QVariant read = box->property(kReadText);
    box->setProperty(kKeptText, QVariant());
    box->setProperty(kReadText, QVariant());
    if (kept.isValid() && box->text() == read.toString() && box->text() != kept.toString())
        box->setText(kept.toString());
}

bool ShowsRefusedText(const QLineEdit* box) {
    const QVariant refused = box->property(kRefusedText);
    return refused.isValid() && refused.toString() == box->text();
}

bool RefuseIfRefusedTextShown(QWidget* form) {
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        if (!ShowsRefusedText(box)) continue;
        Refuse(box, ToUtf8(box->property(kRefusedWhy).toString()));
        return true;
    }
    return false;
}

std::optional<Money> ReadAmountBox(QLineEdit* box) {
    const QString text = box->text();
    const std::optional<Money> read =
        ReadBox(box, BoxNumberFromText(box, text), NotANumberBoxMessage(box, text));
    if (read) NoteKept(box, NumberBoxText(*read, std::max(2, FieldPlaces(box).value_or(2))));
    return read;
}

std::optional<Money> ReadAmountBox(QLineEdit* box,
                                   std::optional<Money> (*parse)(const QString& text)) {
    return ReadBox(box, parse(box->text()), NotAnAmountMessage(box->text()));
}

std::optional<std::string> RateFromText(const QString& text, int width, int decimals) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return RateFromText("0", width, decimals);
    static const QRegularExpression kRate(R"(^([+-]?)(\d*)(?:\.(\d*))?$)");
    const QRegularExpressionMatch m = kRate.match(t);
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2);
    QString places = m.captured(3);
    if (whole.isEmpty() && places.isEmpty()) return std::nullopt;
    // Places beyond the field's are rounded once, from the text as typed,
    // an exact half away from zero, as the table stores a number.
    if (places.size() > decimals) {
        const bool up = places.at(decimals) >= '5';
        places.truncate(decimals);
        if (up) {
            QString digits = whole + places;
            int at = int(digits.size()) - 1;
            for (; at >= 0 && digits.at(at) == '9'; --at) digits[at] = '0';
            if (at < 0)
                digits.prepend('1');
            else
                digits[at] = QChar(digits.at(at).unicode() + 1);
            whole = digits.left(digits.size() - places.size());
            places = digits.right(places.size());
        }
    }
    while (places.endsWith('0')) places.chop(1);
    while (whole.size() > 1 && whole.startsWith('0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = "0";
    const bool negative = m.captured(1) == "-" && (whole != "0" || !places.isEmpty());
    // Sign, whole digits, point and places within the field's width.
    if ((negative ? 1 : 0) + whole.size() + (decimals > 0 ? decimals + 1 : 0) > width)
        return std::nullopt;
    // Written with all the field's places, as a stored rate reads.
    QString plain = (negative ? "-" : "") + whole;
    if (decimals > 0) plain += "." + places.leftJustified(decimals, '0');
    return ToUtf8(plain);
}

std::optional<std::string> ReadRateBox(QLineEdit* box, int width, int decimals) {
    const std::optional<std::string> rate = RateFromText(box->text(), width, decimals);
    if (rate) {
        box->setProperty(kRefusedText, QVariant());
        return rate;
    }
    // A plain number too large for the field is said as such.
    Refuse(box, NotANumberBoxMessage(box, box->text()));
    return std::nullopt;
}

std::optional<int> CountFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    static const QRegularExpression kCount(R"(^[+-]?\d{1,9}$)");
    if (!kCount.match(t).hasMatch()) return std::nullopt;
    return t.toInt();
}

std::optional<int> ReadCountBox(QLineEdit* box) {
    const std::optional<int> count = CountFromText(box->text());
    const auto read =
        ReadBox(box, count ? std::optional<Money>(Money::fromEuros(*count)) : std::nullopt,
                NotANumberBoxMessage(box, box->text()));
    if (!read) return std::nullopt;
    NoteKept(box, QString::number(*count));
    return count;
}

std::optional<int> ReadWholeCountBox(QLineEdit* box) {
    const QString text = box->text();
    std::optional<int> count = CountFromText(text);
    if (!count && IsPlainNumber(text)) {
        // A number the field holds: whole, or said to be no whole number.
        // One it cannot hold is said to be too large (or small) below.
        const std::optional<Money> read = MoneyFromText(text);
        if (read && NumberBoxRefusal(box, *read).empty()) {
            const std::int64_t units = read->units();
            if (units % Money::kScale != 0) {
                Refuse(box, ToUtf8(box->property(kFieldLabel).toString()) +
                                " must be a whole number, not '" + ToUtf8(text.trimmed()) + "'");
                return std::nullopt;
            }
            if (units / Money::kScale <= std::numeric_limits<int>::max() &&
                units / Money::kScale >= std::numeric_limits<int>::min())
                count = static_cast<int>(units / Money::kScale);
        }
    }
    const auto read =
        ReadBox(box, count ? std::optional<Money>(Money::fromEuros(*count)) : std::nullopt,
                NotANumberBoxMessage(box, text));
    if (!read) return std::nullopt;
    NoteKept(box, QString::number(*count));
    return count;
}

}  // namespace tv

#include "ui/kit/amount_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>
#include <QWidget>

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

// What the box read, once it is checked against the box's field: the
// text refused (and said) when it is no number or one the field cannot
// hold.
std::optional<Money> ReadBox(QLineEdit* box, std::optional<Money> read) {
    if (!read) {
        Refuse(box, NotAnAmountMessage(box->text()));
        return std::nullopt;
    }
    if (const std::string why = NumberBoxRefusal(box, *read); !why.empty()) {
        Refuse(box, why);
        return std::nullopt;
    }
    box->setProperty(kRefusedText, QVariant());
    return read;
}

}  // namespace

void LimitToNumberField(QLineEdit* box, const std::string& label, NumberFieldSize size) {
    box->setProperty(kFieldLabel, Q(label));
    box->setProperty(kFieldWidth, size.width);
    box->setProperty(kFieldPlaces, size.decimals);
}

std::string NumberBoxRefusal(const QLineEdit* box, Money value) {
    const QVariant width = box->property(kFieldWidth);
    if (!width.isValid()) return {};
    return NumberFieldRefusal(ToUtf8(box->property(kFieldLabel).toString()), value,
                              {width.toInt(), box->property(kFieldPlaces).toInt()});
}

QString NumberBoxText(Money value, int decimals) {
    return Q(StoredNumberText(value, decimals));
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
    return ReadBox(box,
                   text.trimmed().isEmpty() ? std::optional<Money>(Money()) : MoneyFromText(text));
}

std::optional<Money> ReadAmountBox(QLineEdit* box,
                                   std::optional<Money> (*parse)(const QString& text)) {
    return ReadBox(box, parse(box->text()));
}

std::optional<std::string> RateFromText(const QString& text, int width, int decimals) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::string("0");
    static const QRegularExpression kRate(R"(^([+-]?)(\d*)(?:\.(\d*))?$)");
    const QRegularExpressionMatch m = kRate.match(t);
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2);
    QString places = m.captured(3);
    if (whole.isEmpty() && places.isEmpty()) return std::nullopt;
    while (places.endsWith('0')) places.chop(1);
    while (whole.size() > 1 && whole.startsWith('0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = "0";
    const bool negative = m.captured(1) == "-" && (whole != "0" || !places.isEmpty());
    if (places.size() > decimals) return std::nullopt;
    // Sign, whole digits, point and places within the field's width.
    if ((negative ? 1 : 0) + whole.size() + (decimals > 0 ? decimals + 1 : 0) > width)
        return std::nullopt;
    QString plain = (negative ? "-" : "") + whole;
    if (!places.isEmpty()) plain += "." + places;
    return ToUtf8(plain);
}

std::optional<std::string> ReadRateBox(QLineEdit* box, int width, int decimals) {
    const std::optional<std::string> rate = RateFromText(box->text(), width, decimals);
    if (rate) {
        box->setProperty(kRefusedText, QVariant());
        return rate;
    }
    // A plain number too large for the field is said as such.
    const std::optional<Money> number = MoneyFromText(box->text());
    const std::string tooLarge = number ? NumberBoxRefusal(box, *number) : std::string();
    Refuse(box, tooLarge.empty() ? NotAnAmountMessage(box->text()) : tooLarge);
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
        ReadBox(box, count ? std::optional<Money>(Money::fromEuros(*count)) : std::nullopt);
    return read ? count : std::nullopt;
}

}  // namespace tv

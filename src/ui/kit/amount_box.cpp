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

// The text a reader refused, kept on the box until a reader takes one.
constexpr const char* kRefusedText = "tvRefusedText";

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

// Tells once that the box's text is refused and keeps the focus there.
void Refuse(QLineEdit* box) {
    box->setProperty(kRefusedText, box->text());
    if (refusing) return;
    refusing = true;
    try {
        CurrentPrompter().warning(NotAnAmountMessage(box->text()));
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

template <typename T>
std::optional<T> ReadBox(QLineEdit* box, std::optional<T> read) {
    if (read)
        box->setProperty(kRefusedText, QVariant());
    else
        Refuse(box);
    return read;
}

}  // namespace

bool ShowsRefusedText(const QLineEdit* box) {
    const QVariant refused = box->property(kRefusedText);
    return refused.isValid() && refused.toString() == box->text();
}

bool RefuseIfRefusedTextShown(QWidget* form) {
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        if (!ShowsRefusedText(box)) continue;
        Refuse(box);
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
    return ReadBox(box, RateFromText(box->text(), width, decimals));
}

std::optional<int> CountFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    static const QRegularExpression kCount(R"(^[+-]?\d{1,9}$)");
    if (!kCount.match(t).hasMatch()) return std::nullopt;
    return t.toInt();
}

std::optional<int> ReadCountBox(QLineEdit* box) {
    return ReadBox(box, CountFromText(box->text()));
}

}  // namespace tv

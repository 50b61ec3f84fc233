#include "ui/kit/amount_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "platform/prompts.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

std::string NotAnAmountMessage(const QString& text) {
    return "'" + ToUtf8(text.trimmed()) + "' is not a valid number";
}

namespace {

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

}  // namespace

std::optional<Money> ReadAmountBox(QLineEdit* box) {
    const QString text = box->text();
    if (text.trimmed().isEmpty()) return Money();
    if (auto m = MoneyFromText(text)) return m;
    if (refusing) return std::nullopt;
    refusing = true;
    try {
        CurrentPrompter().warning(NotAnAmountMessage(text));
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
    return std::nullopt;
}

}  // namespace tv

#include "common/widget_typing.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace tvtest {

void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void retypeText(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->del();
    typeText(edit, text);
}

}  // namespace tvtest

#pragma once
// Typing into widgets in form tests.  QTest::keyClicks aborts the whole
// test program on non-ASCII text ("Seán"), so every form test types
// through this.  Part of the widget test support (tv_testsupport_ui).

#include <QString>

class QLineEdit;
class QWidget;

namespace tvtest {

// Types text into a widget one key event per character.
void typeText(QWidget* widget, const QString& text);
// Gives the box the focus, selects and deletes what it holds and types
// `text` in its place.
void retypeText(QLineEdit* edit, const QString& text);

}  // namespace tvtest

#pragma once
// Typing into widgets in form tests.  QTest::keyClicks aborts the whole
// test program on non-ASCII text ("Seán"), so every form test types
// through this.  Part of the widget test support (tv_testsupport_ui).

#include <QString>

class QWidget;

namespace tvtest {

// Types text into a widget one key event per character.
void typeText(QWidget* widget, const QString& text);

}  // namespace tvtest

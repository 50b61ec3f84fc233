#pragma once
// What a clerk reads as the caption of a box on a form, worked out from
// the rendered form alone, so that a test can check a message names the
// box as the form shows it.  Part of the widget test support.
//
// In a form layout it is the label of the box's row; a row with an empty
// label continues the nearest labelled row above (the lines of an
// address).  In a grid it is the label that starts the box's row and the
// heading above its column.  A box with neither (a row spanning its form,
// a grid without labels) is captioned by the title of its group box.

#include <QStringList>

class QWidget;

namespace tvtest {

// The caption's parts, trimmed and without a closing colon; empty when
// the form shows none.
QStringList BoxCaption(const QWidget* box);

// Whether `text` names the box: it holds every part of its caption as
// the form spells it (a field name in capitals does not).
bool NamesBox(const QString& text, const QWidget* box);

}  // namespace tvtest

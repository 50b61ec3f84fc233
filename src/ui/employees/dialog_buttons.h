#pragma once
// The push buttons of the employee dialogs: named for tests and the
// focus, never the default of Enter (Enter moves between controls here),
// added to a row and wired to their action.

#include <functional>

class QBoxLayout;
class QObject;
class QPushButton;

namespace tv {

QPushButton* AddButton(QBoxLayout* row, const char* text, const char* name, QObject* context,
                       std::function<void()> action);

}  // namespace tv

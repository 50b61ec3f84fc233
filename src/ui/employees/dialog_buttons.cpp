#include "ui/employees/dialog_buttons.h"

#include <QBoxLayout>
#include <QPushButton>

#include "ui/kit/guarded_connect.h"

namespace tv {

QPushButton* AddButton(QBoxLayout* row, const char* text, const char* name, QObject* context,
                       std::function<void()> action) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    GuardedConnect(button, &QPushButton::clicked, context, std::move(action));
    row->addWidget(button);
    return button;
}

}  // namespace tv

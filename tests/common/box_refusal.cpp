#include "common/box_refusal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "common/widget_typing.h"
#include "platform/prompts.h"

namespace tvtest {

namespace {

std::string NameOf(const QWidget* w) {
    return w ? w->objectName().toStdString() : std::string("nothing");
}

}  // namespace

std::vector<std::string> RefusalFaults(QWidget* form, const RefusedBox& box,
                                       tv::ScriptedPrompter& prompter, QAbstractButton* button,
                                       const std::function<std::string()>& harm) {
    std::vector<std::string> faults;
    auto* edit = form->findChild<QLineEdit*>(box.name);
    if (!edit) return {std::string("no box ") + box.name};
    struct Way {
        const char* name;
        int key;  // 0: the click on the button
        Qt::KeyboardModifiers modifiers;
    };
    const Way ways[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                        {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                        {"Tab", Qt::Key_Tab, Qt::NoModifier},
                        {"click", 0, Qt::NoModifier}};
    for (const Way& way : ways) {
        if (way.key == 0 && !button) continue;
        const std::string where = std::string(box.name) + " by " + way.name + ": ";
        QApplication::setActiveWindow(form->window());
        if (!QTest::qWaitForWindowActive(form->window())) {
            faults.push_back(where + "the form is not the active window");
            continue;
        }
        edit->setFocus();
        QApplication::processEvents();
        if (!edit->hasFocus()) {
            faults.push_back(where + "the box cannot take the focus");
            continue;
        }
        // Typed afresh, so that the box counts as edited.
        edit->clear();
        typeText(edit, box.typed);
        const std::size_t before = prompter.shown().size();
        prompter.answerDefault();
        if (way.key)
            QTest::keyClick(edit, static_cast<Qt::Key>(way.key), way.modifiers);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        std::vector<std::string> shown;
        for (std::size_t i = before; i < prompter.shown().size(); ++i)
            shown.push_back(prompter.shown()[i].text);
        if (shown != std::vector<std::string>{box.message}) {
            std::string said;
            for (const std::string& s : shown) said += "\n  \"" + s + "\"";
            faults.push_back(where + std::to_string(shown.size()) + " message(s) instead of \"" +
                             box.message + "\" once:" + said);
        }
        if (QApplication::focusWidget() != edit)
            faults.push_back(where + "the focus is on " + NameOf(QApplication::focusWidget()));
        if (box.keepsText && edit->text() != box.typed)
            faults.push_back(where + "the box holds \"" + edit->text().toStdString() + "\"");
        if (harm)
            if (const std::string done = harm(); !done.empty()) faults.push_back(where + done);
    }
    return faults;
}

}  // namespace tvtest

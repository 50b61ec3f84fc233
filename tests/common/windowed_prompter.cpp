#include "common/windowed_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace tvtest {

tv::PromptButton WindowedPrompter::showMessage(const tv::Prompt& prompt) {
    mostAtOnce_ = std::max(mostAtOnce_, ++open_);
    QWidget* form = QApplication::activeWindow();
    QWidget box;
    box.setWindowTitle(QString::fromStdString(prompt.caption));
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(QString::fromStdString(prompt.text));
    text->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(text);
    box.show();
    QApplication::setActiveWindow(&box);
    text->setFocus();
    (void)QTest::qWaitForWindowActive(&box);
    const tv::PromptButton answer = tv::ScriptedPrompter::showMessage(prompt);
    box.hide();
    if (form) {
        QApplication::setActiveWindow(form);
        (void)QTest::qWaitForWindowActive(form);
    }
    --open_;
    return answer;
}

std::vector<std::string> WindowedPrompter::saidBy(const std::function<void()>& act) {
    const std::size_t from = shown().size();
    act();
    QApplication::processEvents();
    QApplication::processEvents();
    std::vector<std::string> texts;
    for (std::size_t i = from; i < shown().size(); ++i) texts.push_back(shown()[i].text);
    return texts;
}

}  // namespace tvtest

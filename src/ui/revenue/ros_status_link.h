#pragma once
// The "ROS Status" link of the revenue forms, to which the failure messages
// of an exchange point the clerk: a click, Enter or Space opens the
// service-status page.  It is one stop of the keyboard's round each way.
// A label's own link navigation would make the link two stops for Tab
// (the label, then its link) and keep Shift+Tab going round its one link;
// this link leaves that to the form and shows the focus with a frame.

#include <QLabel>
#include <functional>

class QKeyEvent;
class QPaintEvent;

namespace tv {

class RosStatusLink : public QLabel {
public:
    // "lblROSStatus"; hidden when `open` is empty.
    explicit RosStatusLink(std::function<void()> open, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tv

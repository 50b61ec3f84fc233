#pragma once
// The "ROS Status" link of the revenue forms, to which the failure messages
// of an exchange point the clerk: it opens the service-status page, as any
// link of the program opens (a click, Return, Enter or Space).

#include <functional>

#include "ui/kit/link_label.h"

namespace tv {

class RosStatusLink : public LinkLabel {
public:
    // "lblROSStatus"; hidden when `open` is empty.
    explicit RosStatusLink(std::function<void()> open, QWidget* parent = nullptr);
};

}  // namespace tv

/*
 * Gives the "ROS Status" link its caption and object name.
 */
#include "ui/revenue/ros_status_link.h"

namespace tv {

RosStatusLink::RosStatusLink(std::function<void()> open, QWidget* parent)
    : LinkLabel("ROS Status", std::move(open), parent) {
    setObjectName("lblROSStatus");
}

}  // namespace tv

#include "platform/status_display.h"

namespace tv {

namespace {

class SilentStatusDisplay final : public StatusDisplay {
public:
    void showMessage(std::string_view) override {}
    void beginBusy() override {}
    void endBusy() override {}
};

SilentStatusDisplay g_silent;
StatusDisplay* g_current = &g_silent;

}  // namespace

void StatusDisplay::runAside(const std::function<void()>& work, std::string_view) {
    work();
}

StatusDisplay& CurrentStatusDisplay() {
    return *g_current;
}

StatusDisplay* SetCurrentStatusDisplay(StatusDisplay* display) {
    StatusDisplay* previous = g_current == &g_silent ? nullptr : g_current;
    g_current = display ? display : &g_silent;
    return previous;
}

}  // namespace tv

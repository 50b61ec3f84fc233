#include "common/test_support.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tvtest {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            base / ("tvtest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

StandInTools::StandInTools() : path_("PATH", bin_.path().string()) {}

void StandInTools::tool(const std::string& name, const std::string& script) {
    const std::filesystem::path file = bin_ / name;
    std::ofstream(file) << "#!/bin/sh\n" << script;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

struct TimerTickWatch::Clock {
    QElapsedTimer elapsed;
    QTimer tick;
    qint64 last = 0;
    TimerTicks seen;
    void gapTo(qint64 now) {
        seen.longestGapMs = std::max<long long>(seen.longestGapMs, now - last);
        last = now;
    }
};

TimerTickWatch::TimerTickWatch(std::function<void()> onTick) : clock_(std::make_unique<Clock>()) {
    clock_->elapsed.start();
    QObject::connect(&clock_->tick, &QTimer::timeout, [c = clock_.get(), onTick] {
        ++c->seen.count;
        c->gapTo(c->elapsed.elapsed());
        if (onTick) onTick();
    });
    clock_->tick.start(20);
}

TimerTickWatch::~TimerTickWatch() = default;

TimerTicks TimerTickWatch::stop() {
    if (clock_->tick.isActive()) {
        clock_->tick.stop();
        clock_->gapTo(clock_->elapsed.elapsed());
    }
    return clock_->seen;
}

TimerTicks TimerTicksWhile(const std::function<bool()>& pending, int limitMs) {
    TimerTickWatch watch;
    QElapsedTimer clock;
    clock.start();
    // Waiting for events rather than spinning leaves the processor to the
    // threads under test; the timer wakes the wait every 20 ms.
    while (pending() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return watch.stop();
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    return parts;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        out[std::filesystem::relative(e.path(), folder).string()] =
            e.is_regular_file() ? ReadBytes(e.path()) : "<folder>";
    return out;
}

std::filesystem::path referenceDir() {
    return TV_REFERENCE_DIR_PATH;
}
std::filesystem::path fixturesDir() {
    return TV_TEST_FIXTURES_PATH;
}

}  // namespace tvtest

#pragma once
// Shared helpers for every test program, widget-free: temporary folders,
// environment overrides, status-line recording, file contents and the
// fixture and reference folders.  Widget helpers are in widget_typing.h.

#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status_display.h"

namespace tvtest {

// A fresh folder of this test's own, removed when the object goes.  Tests
// run in parallel, so no two may share a fixed path.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for its lifetime and puts the old value
// (or its absence) back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// A folder of stand-in programs (the desktop's xdg-email, xdg-mime, ...),
// made the whole PATH while the object lives.  Each is a /bin/sh script
// that finds only its fellows on the PATH.
class StandInTools {
public:
    StandInTools();
    void tool(const std::string& name, const std::string& script);
    // A file beside the tools (for what a script notes).
    std::filesystem::path operator/(const std::string& name) const { return bin_ / name; }

private:
    TempDir bin_;
    ScopedEnv path_;
};

// Records what feature code shows on the status line while it is in scope.
class RecordingStatusDisplay final : public tv::StatusDisplay {
public:
    RecordingStatusDisplay() : previous_(tv::SetCurrentStatusDisplay(this)) {}
    ~RecordingStatusDisplay() override { tv::SetCurrentStatusDisplay(previous_); }
    RecordingStatusDisplay(const RecordingStatusDisplay&) = delete;
    RecordingStatusDisplay& operator=(const RecordingStatusDisplay&) = delete;

    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void beginBusy() override { ++busyDepth; }
    void endBusy() override { --busyDepth; }

    std::vector<std::string> messages;
    int busyDepth = 0;

private:
    tv::StatusDisplay* previous_;
};

// What a 20 ms timer saw of the event loop while a test waited: how often
// it ticked, and the longest time the loop went without a tick (from the
// start of the wait to the first tick, between ticks, and from the last
// tick to the end).  A thread held by a blocking read shows the read as
// one gap as long as the read; a loaded machine stalls a loop that
// answers for a few hundred milliseconds at most.  So a test asserts the
// longest gap against the read's time limit (which it makes several
// seconds long), never a count or a rate that a slow machine misses.
struct TimerTicks {
    int count = 0;
    long long longestGapMs = 0;
};
// Runs the event loop while `pending` holds, for `limitMs` at most.
TimerTicks TimerTicksWhile(const std::function<bool()>& pending, int limitMs);

// The same timer for a test whose own step runs the event loop (a click
// whose handler waits in a loop of its own): it ticks from construction to
// stop(), calling `onTick` each time.
class TimerTickWatch {
public:
    explicit TimerTickWatch(std::function<void()> onTick = {});
    ~TimerTickWatch();
    TimerTickWatch(const TimerTickWatch&) = delete;
    TimerTickWatch& operator=(const TimerTickWatch&) = delete;
    // Stops the timer; what it saw, the gap up to now included.
    TimerTicks stop();

private:
    struct Clock;
    std::unique_ptr<Clock> clock_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);
// Writes `bytes` as the whole content of a file, as they are.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// Copies a folder with everything below it to `to`, which is emptied
// first, so a test can start again from the same copy.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);
// Every file and folder below `folder`, by relative path, with the bytes
// of each file ("<folder>" for a folder).
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);

// The parts of `text` between the separators; a separator at the very end
// gives no empty part after it.
std::vector<std::string> Split(const std::string& text, char sep);
// The text with ASCII letters in small letters; other bytes as they are.
std::string LowerAscii(std::string_view text);

// Folder of the outside reference material (schemas, published examples).
std::filesystem::path referenceDir();
// Skips the calling test, saying why, when the outside reference material
// is not beside the project (a clone on its own passes without it).
#define TV_SKIP_WITHOUT_REFERENCE()                                                     \
    do {                                                                                \
        if (!std::filesystem::is_directory(tvtest::referenceDir()))                     \
            GTEST_SKIP() << "skipped: the outside reference " << tvtest::referenceDir() \
                         << " is not beside the project";                               \
    } while (false)
// Folder of this project's own test fixtures.
std::filesystem::path fixturesDir();

}  // namespace tvtest

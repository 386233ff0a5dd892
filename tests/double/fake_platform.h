#pragma once

// An in-memory backend: windows built from the real definitions, every operation recorded in
// order, a failing status injectable into any one of them, and a scripted clock.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/faces.h"
#include "platform/layer.h"
#include "platform/layout.h"
#include "platform/tick_schedule.h"

namespace fake {

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second, int millis = 0);

class FakeBackend;
class FakeForm;

class FakeWindow final : public platform::Window {
  public:
    FakeWindow(FakeBackend& backend, const platform::WindowDef& definition);

    // What the user sees.
    std::string text(std::string_view control) const;
    bool visible(std::string_view control) const;
    int timesShown = 0;
    // Where it is, in pixels at kBaseDpi: the outer window (no frame in memory) and a control.
    platform::Rect frame() const;
    platform::Rect pixels(std::string_view control) const;
    // Names of the controls that the keyboard focus visits, in order (a hidden one it passes).
    std::vector<std::string> focusOrder() const;
    // The size a label's font is drawn at, fitted as the layer says.
    double points(std::string_view label) const;
    // How often a label's caption was written, each write told to assistive technology.
    int captionWrites(std::string_view label) const;

    FakeForm* form = nullptr;

  private:
    friend class FakeBackend;
    struct State;
    template <class Base>
    class Recorded;
    class RecordedTextBox;
    class RecordedLabel;
    State& state(std::string_view name);

    FakeBackend& backend_;
    std::map<std::string, State, std::less<>> controls_;
    platform::Point position_;
};

class FakeBackend final : public platform::Backend {
  public:
    FakeBackend();  // installs itself
    ~FakeBackend() override;

    // Recorded operations, e.g. "readNow", "Text2.setText 05.01.04", "Text3.getText".
    std::vector<std::string> log;
    bool recording = true;  // off for long runs
    std::vector<std::string> reports;
    std::optional<int> endStatus;  // set when the run has ended
    // The resources the program carries; a test takes one away to see it missing.
    std::set<std::string, std::less<>> icons{"clockface", "grid"};
    std::set<std::string, std::less<>> pictures{"aboutpicture"};
    // Faces installed in memory; the first one is the default face.
    std::vector<std::string> faces{"Fake Sans"};
    // The work area of the screen, in pixels.
    platform::Rect workArea{0, 0, 1024, 768};

    // The occurrence-th next call of an operation ("Text3.getText", "Form2.show") fails.
    void failOn(std::string operation, platform::Status status = platform::kFail,
                int occurrence = 1);

    // Builds and shows the start-up window as main does.
    FakeWindow& start(const platform::WindowDef& definition);
    // The window of that name on screen, or nullptr.
    FakeWindow* window(std::string_view name);
    // The window of that name as it was when the run ended it, or nullptr.
    FakeWindow* endedWindow(std::string_view name);
    std::size_t openWindows() const { return windows_.size(); }
    std::vector<FakeWindow*> shownWindows() const;

    // The wall clock this backend's timers go by. A tick moves it on to the time its timer was
    // armed for, and `late` past it, unless it is held still; a test may also set it.
    std::chrono::system_clock::time_point wallClock = localTime(2026, 12, 18, 10, 20, 16, 437);
    bool wallClockRuns = true;
    // The wall clock at every tick delivered.
    std::vector<std::chrono::system_clock::time_point> tickTimes;
    // The wait a timer has armed for its next tick; none for a stopped timer or no timer.
    std::optional<std::chrono::nanoseconds> armedWait(std::string_view window,
                                                      std::string_view timer = "Timer1");

    // Events, as the event loop delivers them. A timer that has no tick armed does not tick.
    void tick(std::string_view window, std::string_view timer = "Timer1",
              std::chrono::nanoseconds late = {});
    void click(std::string_view window, std::string_view control);
    void type(std::string_view window, std::string_view box, std::string_view text);
    void close(std::string_view window);  // through the frame: no program code runs
    // The size a stand-in face of that size takes for a text, in pixels at kBaseDpi: half an em
    // a character, lines of 1.2 em.
    static bool fits(std::string_view text, double points, int width, int height);

    // The backend side.
    std::unique_ptr<platform::Form> createForm(const platform::WindowDef& definition) override;
    void endRun(int exitStatus) override;
    void stopTimers() override;
    void showError(std::string_view title, const std::string& message) override;
    std::vector<std::string> titles;  // of the reports, in order

    // Records the operation; the failing status if one was injected into it, else kOk.
    platform::Status perform(const std::string& operation, const std::string& detail = {});
    FakeWindow& build(FakeForm& form, const platform::WindowDef& definition);
    void destroy(FakeWindow& window);

  private:
    struct Failure {
        std::string operation;
        platform::Status status;
        int remaining;
    };
    std::vector<Failure> failures_;
    std::vector<std::unique_ptr<FakeWindow>> windows_;
    std::vector<std::unique_ptr<FakeWindow>> ended_;
    std::vector<std::unique_ptr<FakeWindow>> destroyed_;  // kept: a handler may still hold one
    std::unique_ptr<platform::Form> startup_;
};

class FakeForm final : public platform::Form {
  public:
    FakeForm(FakeBackend& backend, const platform::WindowDef& definition)
        : Form(definition), backend_(backend) {}
    ~FakeForm() override;

    FakeWindow* window = nullptr;

  protected:
    platform::Status open() override;

  private:
    FakeBackend& backend_;
};

// Scripted readings of the system clock, in order; once they run out, the last one repeats. Each
// reading is recorded as "readNow" in the log given.
class ScriptedClock {
  public:
    explicit ScriptedClock(std::vector<std::string>* log = nullptr);
    ~ScriptedClock();
    void push(std::chrono::system_clock::time_point instant) { readings_.push_back(instant); }
    // A local wall-clock time, in the process's time zone.
    void push(int year, int month, int day, int hour, int minute, int second, int millis = 0);
    int reads = 0;

  private:
    std::deque<std::chrono::system_clock::time_point> readings_;
    std::optional<std::chrono::system_clock::time_point> last_;
    std::vector<std::string>* log_;
};

#ifndef _WIN32
// The process in another time zone, named as in the tz database, for as long as this lives.
class TimeZone {
  public:
    explicit TimeZone(const char* zone);
    ~TimeZone();
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::optional<std::string> saved_;
};
#endif

}  // namespace fake

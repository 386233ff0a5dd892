/*
 * Keeps windows, their controls and the program's operations in memory, so that tests can drive
 * the program without a screen. A control's operation asks ready() first, which goes through
 * FakeBackend::perform(); there it is logged and may meet an injected failure before any text in
 * State is read or changed. User events take the other way: click(), tick() and type() find a
 * window by name and deliver the event to it. The backend owns the windows, while a form and its
 * window only point at each other, so whichever goes first must clear the other's pointer. A
 * closed or ended window is moved to another list rather than freed, so that pointers to it stay
 * good.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "timetext/timetext.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fake {

using platform::ControlKind;
using platform::Status;

// What the user sees of a control, and a timer's schedule.
struct FakeWindow::State {
    // Refers to the entry in the window definition, which therefore has to outlive the window.
    const platform::ControlDef& definition;
    std::string text;
    // A timer's schedule and the one-shot wait it has armed; none once it is stopped.
    std::optional<platform::TickSchedule> schedule;
    std::optional<std::chrono::nanoseconds> armed;
    // Raised by writeCaption() alone: the caption taken from the definition does not count, while
    // writing the same text again does.
    int captionWrites = 0;
};

// Every operation is recorded, and fails if a failure was injected into it.
template <class Base>
class FakeWindow::Recorded : public Base {
  public:
    // The State lives in a std::map, whose entries do not move as more are added, so the reference
    // kept here stays good while the window exists.
    Recorded(FakeWindow& window, State& state) : Base(window, state.definition), state_(state) {}

  protected:
    Status ready(std::string_view operation, std::string_view argument) const override {
        const auto& window = static_cast<const FakeWindow&>(this->window());
        // Answered before perform(), so an operation on a closing window is neither logged nor
        // counted towards an injected failure.
        if (window.closing()) return platform::kDisconnected;
        // Makes the key that failOn() matches, such as "Text3.getText". The argument is passed
        // apart from it, for the log only, so a failure hits the operation whatever text is
        // written.
        return window.backend_.perform(std::string(this->name()) + "." + std::string(operation),
                                       std::string(argument));
    }
    State& state_;
};

class FakeWindow::RecordedTextBox final : public Recorded<platform::TextBox> {
  public:
    using Recorded::Recorded;

  protected:
    Status readText(std::string& text) const override {
        text = state_.text;
        return platform::kOk;
    }
    Status writeText(std::string_view text) override {
        // Only stores the text; no change event is raised from here.
        state_.text = text;
        return platform::kOk;
    }
};

class FakeWindow::RecordedLabel final : public Recorded<platform::Label> {
  public:
    using Recorded::Recorded;

  protected:
    Status readCaption(std::string& caption) const override {
        caption = state_.text;
        return platform::kOk;
    }
    Status writeCaption(std::string_view caption) override {
        state_.text = caption;
        ++state_.captionWrites;
        return platform::kOk;
    }
};

FakeWindow::FakeWindow(FakeBackend& backend, const platform::WindowDef& definition)
    : Window(definition), backend_(backend) {
    for (const platform::ControlDef& control : definition.controls) {
        // Every control gets a State, also one of a kind that gets no object below, because
        // pixels(), visible() and the other look-ups go by this map.
        State& made = controls_
                          .emplace(std::string(control.name),
                                   State{control, std::string(control.text), {}, {}})
                          .first->second;
        // A timer that does not run fails this test and matches neither kind below, so it keeps no
        // schedule and no armed wait, and tick() passes it by.
        if (control.kind == ControlKind::Timer && platform::timerRuns(control.intervalMs)) {
            made.schedule.emplace(std::chrono::milliseconds(control.intervalMs));
            // The first wait is reckoned from the wall clock as it reads now, so a test that wants
            // another starting time sets wallClock before the window is built.
            made.armed = made.schedule->first(backend_.wallClock);
        } else if (control.kind == ControlKind::TextBox) {
            add(std::make_unique<RecordedTextBox>(*this, made));
        } else if (control.kind == ControlKind::Label) {
            add(std::make_unique<RecordedLabel>(*this, made));
        }
    }
    if (definition.startPosition == platform::StartPosition::CenterScreen) {
        // Only the width and height matter here; the position in this rectangle is still the
        // default, which any other start position keeps.
        const platform::Rect outer = frame();
        position_ = platform::centredIn(backend.workArea, outer.width, outer.height);
    }
}

platform::Rect FakeWindow::frame() const {
    // The position is in pixels already, only the size is converted: a client width of 1440 twips,
    // one inch, makes 96 pixels.
    return {position_.x, position_.y, platform::twipsToPixels(definition().clientWidth, 96),
            platform::twipsToPixels(definition().clientHeight, 96)};
}

platform::Rect FakeWindow::pixels(std::string_view name) const {
    // The name must be that of a control in this window, here and in the other look-ups by name
    // that use the found entry directly.
    return platform::toPixels(controls_.find(name)->second.definition.twips, platform::kBaseDpi);
}

std::vector<std::string> FakeWindow::focusOrder() const {
    std::vector<std::string> order;
    for (const platform::ControlDef* control : platform::inTabOrder(definition().controls)) {
        // Three things keep a control out: a negative tab index, being hidden in the definition,
        // or a kind that takes no focus.
        if (control->tabIndex >= 0 && control->visible && platform::takesFocus(control->kind)) {
            order.emplace_back(control->name);
        }
    }
    return order;
}

double FakeWindow::points(std::string_view name) const {
    const State& label = controls_.find(name)->second;
    // The label's definition must name a font, since the pointer is followed at once.
    const platform::Font& font = *label.definition.font;
    const auto installed = [&](std::string_view face, int) {
        return std::find(backend_.faces.begin(), backend_.faces.end(), face) !=
               backend_.faces.end();
    };
    // The first face serves as the default, so the list of faces must not be empty.
    const std::string face = platform::chooseTypeface(font, installed, backend_.faces.front());
    if (!platform::standsIn(font, face)) return font.points;
    const platform::Rect box = pixels(name);
    return platform::fittingPoints(font.points, [&](double points) {
        // Measures the caption as it is now, not the one in the definition, so the answer can
        // change after a caption is written.
        return FakeBackend::fits(label.text, points, box.width, box.height);
    });
}

FakeWindow::State& FakeWindow::state(std::string_view name) {
    return controls_.find(name)->second;
}

std::string FakeWindow::text(std::string_view name) const {
    return controls_.find(name)->second.text;
}

int FakeWindow::captionWrites(std::string_view name) const {
    return controls_.find(name)->second.captionWrites;
}

bool FakeWindow::visible(std::string_view name) const {
    return controls_.find(name)->second.definition.visible;
}

FakeBackend::FakeBackend() {
    platform::installBackend(this);
}

FakeBackend::~FakeBackend() {
    for (auto& window : windows_) {
        // A form that outlives this backend would otherwise reach into a freed window from its own
        // destructor.
        if (window->form) window->form->window = nullptr;
    }
    platform::installBackend(nullptr);
}

void FakeBackend::failOn(std::string operation, Status status, int occurrence) {
    failures_.push_back({std::move(operation), status, occurrence});
}

Status FakeBackend::perform(const std::string& operation, const std::string& detail) {
    // Logged before the failures are looked at, so a failing operation appears in the log too.
    // With recording off, injected failures still count and fire.
    if (recording) log.push_back(detail.empty() ? operation : operation + " " + detail);
    for (auto failure = failures_.begin(); failure != failures_.end(); ++failure) {
        // The count goes down only when the name matches. With an occurrence of 2, the first
        // matching call takes it from 2 to 1 and succeeds, and the second takes it to 0 and fails.
        if (failure->operation == operation && --failure->remaining == 0) {
            // Copied out first, because erasing destroys the entry. Once erased, the failure does
            // not fire again.
            const Status status = failure->status;
            failures_.erase(failure);
            return status;
        }
    }
    return platform::kOk;
}

FakeWindow& FakeBackend::start(const platform::WindowDef& definition) {
    platform::showStartupWindow(definition, startup_);
    FakeWindow* shown = window(definition.name);
    // Also reached when an injected failure stopped the window from showing; a test of that case
    // calls showStartupWindow() itself.
    if (!shown) throw std::logic_error("start-up window not shown");
    return *shown;
}

FakeWindow* FakeBackend::window(std::string_view name) {
    for (auto& window : windows_) {
        if (window->name() == name) return window.get();
    }
    return nullptr;
}

std::vector<FakeWindow*> FakeBackend::shownWindows() const {
    std::vector<FakeWindow*> shown;
    for (const auto& window : windows_) shown.push_back(window.get());
    return shown;
}

FakeWindow* FakeBackend::endedWindow(std::string_view name) {
    for (auto& window : ended_) {
        if (window->name() == name) return window.get();
    }
    return nullptr;
}

FakeWindow& FakeBackend::build(FakeForm& form, const platform::WindowDef& definition) {
    windows_.push_back(std::make_unique<FakeWindow>(*this, definition));
    windows_.back()->form = &form;
    // The reference stays good as the list grows: only the owning pointers move, not the windows.
    return *windows_.back();
}

bool FakeBackend::fits(std::string_view text, double points, int width, int height) {
    // From points to pixels, 72 points to the inch: at 96 pixels to the inch, 9 points give an em
    // of 12 pixels.
    const double em = points * platform::kBaseDpi / 72.0;
    // Counts characters of UTF-8, not bytes, by leaving out continuation bytes, whose top two bits
    // are 10. An accented letter of two bytes counts once.
    const auto characters = static_cast<double>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    const double perLine = std::floor(width / (em / 2));
    // A box narrower than one character holds nothing, and the division below would be by zero.
    if (perLine < 1) return false;
    // With an em of 12 and a width of 100, a line holds 16 characters, so 20 characters need 2
    // lines or 28.8 pixels: a height of 29 is enough, 28 is not.
    return std::ceil(characters / perLine) * em * 1.2 <= height;
}

void FakeBackend::destroy(FakeWindow& window) {
    if (window.form) window.form->window = nullptr;
    window.form = nullptr;
    // From here on ready() answers kDisconnected to a handler that still holds the window.
    window.beginClosing();
    for (auto& held : windows_) {
        // Leaves a null pointer in the list, to be erased after the loop so that the iteration is
        // not disturbed.
        if (held.get() == &window) destroyed_.push_back(std::move(held));
    }
    std::erase_if(windows_, [](const auto& held) { return held == nullptr; });
    // A status set earlier is kept.
    if (windows_.empty() && !endStatus) endStatus = 0;  // the last window closed
}

void FakeBackend::tick(std::string_view name, std::string_view timer,
                       std::chrono::nanoseconds late) {
    FakeWindow* shown = window(name);
    // Without a window there is no map to search, so a default iterator stands in; the tests below
    // look at the window first and never compare it.
    const auto found = shown ? shown->controls_.find(timer) : decltype(shown->controls_.end()){};
    // A timer of 0 ms never ticks.
    if (!shown || found == shown->controls_.end() || !found->second.armed) return;
    // Stays valid through the delivery even if the handler closes the window or ends the run, as
    // both keep the window object.
    FakeWindow::State& control = found->second;
    // A wait of 1 s delivered 20 ms late moves the clock on by 1.02 s. With the clock held still,
    // the tick comes without any time passing.
    if (wallClockRuns) wallClock += *control.armed + late;
    // Cleared before the handler runs, so that armedWait() answers none during the tick.
    control.armed.reset();
    tickTimes.push_back(wallClock);
    shown->deliver(timer, platform::Event::Tick);
    // Armed again after the tick, from the clock as it reads then, unless the tick ended it all.
    if (!endStatus && !shown->closing()) control.armed = control.schedule->next(wallClock);
}

std::optional<std::chrono::nanoseconds> FakeBackend::armedWait(std::string_view name,
                                                               std::string_view timer) {
    FakeWindow* shown = window(name);
    const auto found = shown ? shown->controls_.find(timer) : decltype(shown->controls_.end()){};
    if (!shown || found == shown->controls_.end()) return std::nullopt;
    return found->second.armed;
}

void FakeBackend::click(std::string_view name, std::string_view control) {
    if (FakeWindow* shown = window(name)) {
        shown->deliver(control, platform::Event::Click);
    }
}

void FakeBackend::type(std::string_view name, std::string_view box, std::string_view text) {
    // The user's edit, not an operation of the program: stored as it is, then the change event.
    FakeWindow* shown = window(name);
    if (!shown || platform::runEnded()) return;
    // Must come before state(), which does not check the name.
    shown->textBox(box);  // a text box of that name, or a run-time error
    // Goes round writeText() and ready(), so the edit leaves no log entry and uses up no injected
    // failure.
    shown->state(box).text = text;
    shown->deliver(box, platform::Event::Change);
}

void FakeBackend::close(std::string_view name) {
    if (FakeWindow* shown = window(name)) destroy(*shown);
}

std::unique_ptr<platform::Form> FakeBackend::createForm(const platform::WindowDef& definition) {
    // Written to the log directly, not through perform(), so failOn() cannot make a creation fail.
    log.push_back(std::string(definition.name) + ".create");
    return std::make_unique<FakeForm>(*this, definition);
}

void FakeBackend::stopTimers() {
    for (const auto& window : windows_) {
        // Only the armed wait goes, the schedule stays; tick() returns early for a timer without a
        // wait.
        for (auto& [name, control] : window->controls_) control.armed.reset();
    }
}

void FakeBackend::showError(std::string_view title, const std::string& message) {
    titles.emplace_back(title);
    reports.push_back(message);
}

void FakeBackend::endRun(int status) {
    log.push_back("endRun " + std::to_string(status));
    endStatus = status;
    // Gone from the screen, kept to be looked at.
    for (auto& window : windows_) {
        if (window->form) window->form->window = nullptr;
        window->form = nullptr;
        ended_.push_back(std::move(window));
    }
    // What is left are the null pointers that the moves left behind.
    windows_.clear();
}

FakeForm::~FakeForm() {
    // The window stays on its list without a form; destroy() and endRun() allow for that.
    if (window) window->form = nullptr;
}

Status FakeForm::open() {
    // Asked on every show, before anything is built, so an injected failure leaves no new window
    // behind.
    const Status status = backend_.perform(std::string(definition().name) + ".show");
    if (status.failed()) return status;
    // Showing a form again keeps its window, with the texts in it, and only raises the count.
    if (!window) {
        const Status found =
            platform::resourcesFound(definition(), [this](platform::Resource kind, auto name) {
                return (kind == platform::Resource::Icon ? backend_.icons : backend_.pictures)
                    .contains(name);
            });
        // A missing icon or picture fails the show before the window exists.
        if (found.failed()) return found;
        window = &backend_.build(*this, definition());
    }
    ++window->timesShown;
    return status;
}

ScriptedClock::ScriptedClock(std::vector<std::string>* log) : log_(log) {
    // The source captures this object, so the clock must stay where it is until its destructor
    // takes the source out again.
    timetext::setClockSource([this] {
        ++reads;
        if (log_) log_->push_back("readNow");
        // With readings A and B pushed, successive reads give A, B, B, B.
        if (!readings_.empty()) {
            last_ = readings_.front();
            readings_.pop_front();
        }
        // Nothing was pushed before the first read, which is a mistake in the test rather than a
        // state of the program.
        if (!last_) throw std::logic_error("the scripted clock has no reading");
        return *last_;
    });
}

ScriptedClock::~ScriptedClock() {
    timetext::setClockSource(nullptr);
}

void ScriptedClock::push(int year, int month, int day, int hour, int minute, int second,
                         int millis) {
    push(localTime(year, month, day, hour, minute, second, millis));
}

// In the zone that readNow reads in: on Windows its own, which TZ does not set; the C runtime's
// mktime would follow TZ.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second, int millis) {
#ifdef _WIN32
    // The 0 is the day of the week, which the conversion ignores.
    const SYSTEMTIME local{
        static_cast<WORD>(year),   static_cast<WORD>(month), 0,
        static_cast<WORD>(day),    static_cast<WORD>(hour),  static_cast<WORD>(minute),
        static_cast<WORD>(second), static_cast<WORD>(millis)};
    SYSTEMTIME universal{};
    FILETIME time{};
    // A null zone means the one currently active in Windows.
    TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
    SystemTimeToFileTime(&universal, &time);
    // 100 ns steps since 1601.
    const long long ticks =
        (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Shifts the count from 1601 to the epoch of system_clock, then casts to its unit, which
    // differs between standard libraries.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<long long, std::ratio<1, 10000000>>(ticks -
                                                                      116444736000000000LL)));
#else
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: December 2026 is year 126, month 11.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime find out whether daylight saving time applies on that date; a 0 would put summer
    // times off by the saving.
    local.tm_isdst = -1;
    // mktime works in whole seconds, so the milliseconds are added afterwards.
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
           std::chrono::milliseconds(millis);
#endif
}

#ifndef _WIN32
TimeZone::TimeZone(const char* zone) {
    // Copied into a string before setenv, which may invalidate the pointer that getenv gave.
    if (const char* before = std::getenv("TZ")) saved_ = before;
    setenv("TZ", zone, 1);
    tzset();
}

TimeZone::~TimeZone() {
    if (saved_) {
        setenv("TZ", saved_->c_str(), 1);
    } else {
        // A variable that was not set is removed again, as an empty TZ does not mean the same as
        // none.
        unsetenv("TZ");
    }
    tzset();
}
#endif

}  // namespace fake

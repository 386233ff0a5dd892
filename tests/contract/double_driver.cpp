// The contract on the in-memory double: virtual time, timers ticked as it passes.
#include <map>

#include "double/fake_platform.h"
#include "driver.h"
#include "platform/layer.h"

namespace contract {

namespace {

using namespace platform;

// The form must have its window already: the pointer is dereferenced unchecked, where window()
// hands back the same pointer for the caller to test. The cast holds only for forms this driver's
// own backend made.
fake::FakeWindow& fakeOf(Form& form) {
    return *static_cast<fake::FakeForm&>(form).window;
}

// Time here is the member now_, which stands still except inside run(). Queries read the fake
// window's state or its definition at once, so a test sees the effect of a timer only after
// running the clock past it.
class DoubleDriver final : public Driver {
  public:
    Backend& backend() override { return backend_; }
    Window* window(Form& form) override { return static_cast<fake::FakeForm&>(form).window; }
    std::size_t openWindows() override { return backend_.openWindows(); }

    // The condition is tested before each step, so one that holds already lets no time pass. From
    // now() at 5, run(10) makes ten steps and stops at 15 unless the condition holds sooner.
    void run(int ms, const std::function<bool()>& until) override {
        const double end = now_ + ms;
        while (now_ < end && !until()) {
            now_ += 1;
            for (fake::FakeWindow* window : backend_.shownWindows()) {
                // A tick may run handlers that change which windows exist, so a window is ticked
                // only while the backend still finds that same one under its name.
                if (backend_.window(window->name()) == window) tickDue(*window);
            }
        }
    }
    double now() override { return now_; }

    double dpi(Form&) override { return kBaseDpi; }
    Rect clientArea(Form& form) override {
        const Rect frame = fakeOf(form).frame();
        // The double's frame has no border or caption bar, so the client area is the frame's size
        // moved to the origin.
        return {0, 0, frame.width, frame.height};
    }
    Rect frame(Form& form) override { return fakeOf(form).frame(); }
    Rect workArea() override { return backend_.workArea; }
    Rect control(Form& form, std::string_view name) override { return fakeOf(form).pixels(name); }

    std::string title(Form& form) override {
        return std::string(fakeOf(form).definition().caption);
    }
    std::vector<std::string> menu(Form& form) override {
        std::vector<std::string> captions;
        for (const MenuItemDef& item : fakeOf(form).definition().menu) {
            captions.emplace_back(item.caption);
        }
        return captions;
    }
    std::string shown(Form& form, std::string_view name) override {
        return fakeOf(form).text(name);
    }
    std::vector<std::string> focusOrder(Form& form) override { return fakeOf(form).focusOrder(); }
    double points(Form& form, std::string_view label) override {
        return fakeOf(form).points(label);
    }
    int captionsTold(Form& form, std::string_view label) override {
        return fakeOf(form).captionWrites(label);
    }
    bool ticking(Form& form) override {
        for (const ControlDef& control : fakeOf(form).definition().controls) {
            if (control.kind == ControlKind::Timer &&
                backend_.armedWait(fakeOf(form).name(), control.name)) {
                return true;
            }
        }
        return false;
    }

    // As the backend's own click does, on this very window.
    void click(Form& form, std::string_view name) override {
        fake::FakeWindow& window = fakeOf(form);
        deliver(findHandler(window.definition(), name, Event::Click), window);
    }
    void close(Form& form) override { backend_.close(fakeOf(form).name()); }

  private:
    // Timers run from the window's creation, which the driver first sees in run().
    void tickDue(fake::FakeWindow& window) {
        // run() has moved the clock before this first sight, hence the step back by one. A window
        // made at 0 is first seen at 1 and entered as 0. try_emplace leaves an existing entry
        // alone, so the age keeps counting from there.
        const auto entry = created_.try_emplace(&window, now_ - 1).first;
        for (const ControlDef& control : window.definition().controls) {
            // The interval is a divisor below, so a timer that timerRuns turns down must be
            // skipped before that.
            if (control.kind != ControlKind::Timer || !timerRuns(control.intervalMs)) continue;
            const double age = now_ - entry->second;
            // Ages are whole milliseconds from 1 up, so the cast loses nothing and no timer ticks
            // at age 0. An interval of 250 ticks at ages 250, 500 and so on.
            if (static_cast<long>(age) % control.intervalMs == 0) {
                backend_.tick(window.name(), control.name);
            }
        }
    }

    fake::FakeBackend backend_;
    std::map<const fake::FakeWindow*, double> created_;
    double now_ = 0;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<DoubleDriver>();
}

}  // namespace contract

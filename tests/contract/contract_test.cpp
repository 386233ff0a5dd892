// One contract for every backend, written against the layer's interfaces: each backend's driver
// file links this table into a test program of its own (in memory, Qt offscreen, Windows under
// Wine). What only one toolkit can get wrong stays in that backend's own tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "driver.h"
#include "platform/layer.h"
#include "platform/layout.h"
#include "program_state.h"

namespace {

using namespace platform;
using testing::ElementsAre;

// Handlers are plain functions that get nothing but their Window, so what they need of the running
// test is reached through these pointers. SetUp sets them and TearDown clears them; the fixture
// owns what they point to.
contract::Driver* driver = nullptr;
std::vector<std::unique_ptr<Form>>* shownForms = nullptr;
// Points into the fixture's vector, whose elements may move when it grows, so show sets it anew
// after adding a form. It is therefore the form shown last, and a handler that uses it must belong
// to that one.
std::unique_ptr<Form>* current = nullptr;  // the form whose handler runs, for close

// The backend under test, with its error reports and the end of its run noted on the way.
class Recorder final : public Backend {
  public:
    // Keeps a reference only: the driver owns the real backend and has to live as long as calls
    // are passed on to it.
    explicit Recorder(Backend& real) : real_(real) {}
    std::unique_ptr<Form> createForm(const WindowDef& definition) override {
        return real_.createForm(definition);
    }
    void stopTimers() override { real_.stopTimers(); }
    // Noted instead of shown: the box itself is each backend's own test. Whether a window still
    // ticks under it is noted too.
    void showError(std::string_view title, const std::string& message) override {
        titles.emplace_back(title);
        reports.push_back(message);
        bool ticking = false;
        for (const auto& form : *shownForms) {
            // A form without a window, not shown or closed already, has no timer to ask about, so
            // the window is checked first.
            ticking = ticking || (driver->window(*form) && driver->ticking(*form));
        }
        tickingUnderTheBox.push_back(ticking);
    }
    // The status is noted before the call is passed on, so it is kept however the real backend
    // leaves this function.
    void endRun(int exitStatus) override {
        endStatus = exitStatus;
        real_.endRun(exitStatus);
    }
    std::vector<std::string> titles;
    std::vector<std::string> reports;
    std::vector<bool> tickingUnderTheBox;
    std::optional<int> endStatus;

  private:
    Backend& real_;
};

// What the handlers of the tests' own windows saw.
struct Seen {
    int changes = 0;
    std::vector<std::string> textsInChange;
    std::vector<std::string> clicks;
    std::vector<double> ticks;            // driver time of each
    std::vector<std::string> afterClose;  // the error each operation raised
    bool ranOnAfterTheEnd = false;
};
// Shared by all tests of the program, so SetUp empties it before each one.
Seen seen;

// The run-time error an operation raised, as the user would be told it; empty if none.
template <class Operation>
std::string errorOf(Operation&& operation) {
    // Only a RuntimeError becomes text. Any other exception passes through and fails the test, so
    // it cannot be mistaken for an expected error.
    try {
        operation();
    } catch (const RuntimeError& error) {
        return describe(error);
    }
    return {};
}

// Reads the field from inside the handler, which shows that the new text is in place before the
// change is delivered.
void noteChange(Window& window) {
    ++seen.changes;
    std::string text;
    window.textBox("Box").getText(text);
    seen.textsInChange.push_back(text);
}
// Notes the window's name, not the control's: a click on the label of a BoxWindow is seen as
// "Boxes".
void noteClick(Window& window) {
    seen.clicks.push_back(std::string(window.name()));
}
void noteMenu(Window&) {
    seen.clicks.push_back("menu");
}
void noteTick(Window&) {
    seen.ticks.push_back(driver->now());
}
// No control is touched: check raises the error for this status itself, with the object and
// interface the report has to name.
void failOperation(Window&) {
    check(Status{0x80070005u}, "Box", "TextBox");
}
void throwStd(Window&) {
    throw std::out_of_range("index");
}
// An int has no std::exception base, so a handler for standard exceptions alone would let it
// through.
void throwForeign(Window&) {
    throw 42;
}
// The Window reference outlives the window the user sees. Operations on it must then raise an
// error, and each is wrapped by itself so that the first failure does not keep the others from
// running. The braces evaluate them in the order written.
void closeThenUse(Window& window) {
    driver->close(**current);  // the user closes it while the handler runs
    std::string text;
    seen.afterClose = {errorOf([&] { window.textBox("Box").setText("after"); }),
                       errorOf([&] { window.textBox("Box").getText(text); }),
                       errorOf([&] { window.label("Note").setCaption("after"); })};
}
void closeThenClickAgain(Window& window) {
    // Noted before the check below, so a second arrival leaves a second entry for the test to
    // find.
    seen.clicks.push_back("closing");
    if (seen.clicks.size() > 1) return;  // reached again: no endless round of it
    driver->close(**current);
    // Events that were on their way when the window closed.
    window.deliver("Note", Event::Click);
    window.deliver("Box", Event::Change);
}
// quitProgram must not come back to its caller; the flag stays false only if nothing after it
// runs.
void endHere(Window&) {
    quitProgram();
    seen.ranOnAfterTheEnd = true;
}

// 15 twips are a pixel at 96 dpi, so the box lies at 8, 8 and is 100 by 25 pixels. Note takes no
// tab index.
constexpr ControlDef boxControls[] = {
    {.name = "Box", .kind = ControlKind::TextBox, .twips = {120, 120, 1500, 375}, .tabIndex = 0},
    {.name = "Note", .kind = ControlKind::Label, .twips = {120, 600, 1500, 375}, .text = "note"},
};
constexpr MenuItemDef boxMenu[] = {{.name = "Item", .caption = "Item"}};

// A definition is constant data, so the handler and the interval are template arguments: each
// combination gets a window definition of its own. The parts are static because the definition
// refers to them instead of holding them. Without an interval the timer is there but never ticks.
template <Handler onNoteClick, int interval = 0>
struct BoxWindow {
    static constexpr ControlDef controls[] = {
        boxControls[0],
        boxControls[1],
        {.name = "Timer1", .kind = ControlKind::Timer, .intervalMs = interval}};
    // Box has a change handler but none for a click, which the click test relies on.
    static constexpr Binding bindings[] = {
        {"Box", Event::Change, noteChange},
        {"Note", Event::Click, onNoteClick},
        {"Item", Event::Click, noteMenu},
        {"Timer1", Event::Tick, noteTick},
    };
    static constexpr WindowDef definition{.name = "Boxes",
                                          .caption = "Boxes",
                                          .clientWidth = 2000,
                                          .clientHeight = 1200,
                                          .controls = controls,
                                          .menu = boxMenu,
                                          .bindings = bindings};
    // Checked while compiling, for each combination a test uses, so a wrong name in a binding
    // never gets as far as a run.
    static_assert(bindingsAreValid(definition));
};

// The order of setting up matters: the driver makes the real backend, the recorder wraps it, and
// only when that is installed can the program's state and its forms be made. TearDown goes the
// other way, forms first.
class Contract : public testing::Test {
  protected:
    void SetUp() override {
        seen = {};
        own = contract::makeDriver();
        driver = own.get();
        recorder = std::make_unique<Recorder>(driver->backend());
        installBackend(recorder.get());
        program.emplace();
        shownForms = &forms;
        clock.push(2026, 12, 18, 10, 20, 16);  // no quarter-minute mark: the clock runs on
    }
    void TearDown() override {
        // Forms are destroyed while the backend that made their windows is still alive.
        forms.clear();
        program.reset();  // before the backend its forms were made by
        own.reset();
        installBackend(nullptr);
        driver = nullptr;
        current = nullptr;
        shownForms = nullptr;
    }

    // The reference returned stays good when further forms are shown, because the vector moves
    // only the pointers and not the forms. A show that fails is recorded as a failure; a missing
    // window throws, since the tests use it without asking again.
    Form& show(const WindowDef& definition) {
        forms.push_back(createForm(definition));
        EXPECT_EQ(errorOf([&] { forms.back()->show(); }), "") << definition.name;
        current = &forms.back();
        if (!driver->window(*forms.back())) throw std::logic_error("window not built");
        return *forms.back();
    }
    // The condition is never true, so the whole time passes: for tests that must give unwanted
    // events the chance to arrive.
    void runFor(int ms) {
        driver->run(ms, [] { return false; });
    }

    std::unique_ptr<contract::Driver> own;
    std::unique_ptr<Recorder> recorder;
    std::vector<std::unique_ptr<Form>> forms;
    std::optional<ProgramState> program;
    fake::ScriptedClock clock;
};

// Where each window and control lies, in pixels at 96 dpi (15 twips a pixel), as the user sees
// it: stated here, not computed the way a backend computes it.
struct Placed {
    std::string_view name;
    Rect pixels;
};
// The first row is the window itself, of which only the size of the client area is compared; the
// controls follow.
constexpr Placed form1Layout[] = {{"Form1", {0, 0, 180, 120}},
                                  {"Text1", {8, 40, 81, 25}},
                                  {"Text2", {8, 8, 81, 25}},
                                  {"Text3", {104, 16, 49, 25}}};
constexpr Placed form2Layout[] = {{"Form2", {0, 0, 296, 154}},
                                  {"Image1", {8, 24, 60, 70}},
                                  {"Label2", {80, 72, 89, 33}},
                                  {"Label1", {80, 8, 201, 65}}};

// The same rectangle at another dpi, to the nearest pixel.
Rect atDpi(const Rect& pixels, double dpi) {
    const auto scaled = [dpi](int value) {
        return static_cast<int>(std::lround(value * dpi / 96));
    };
    return {scaled(pixels.left), scaled(pixels.top), scaled(pixels.width), scaled(pixels.height)};
}

TEST_F(Contract, BuildsEachWindowFromItsDefinition) {
    for (const auto& [definition, layout] :
         {std::pair{&clockwindow::form1(), std::span<const Placed>(form1Layout)},
          std::pair{&about::form2(), std::span<const Placed>(form2Layout)}}) {
        SCOPED_TRACE(std::string(definition->name));
        // The form shown first stays open while the second is built, so this also covers two
        // windows at a time.
        Form& form = show(*definition);
        const double dpi = driver->dpi(form);
        const Rect client = driver->clientArea(form);
        const Rect expectedClient = atDpi(layout[0].pixels, dpi);
        EXPECT_EQ(client.width, expectedClient.width);
        EXPECT_EQ(client.height, expectedClient.height);
        EXPECT_EQ(driver->title(form), definition->caption);

        std::vector<std::string> menu;
        for (const MenuItemDef& item : definition->menu) menu.emplace_back(item.caption);
        EXPECT_EQ(driver->menu(form), menu);

        std::vector<std::string> focus;
        for (const ControlDef* control : inTabOrder(definition->controls)) {
            // A tab index alone does not put a control into the focus order: it must be visible
            // and of a kind that takes the focus.
            if (control->tabIndex >= 0 && control->visible && takesFocus(control->kind)) {
                focus.emplace_back(control->name);
            }
        }
        EXPECT_EQ(driver->focusOrder(form), focus);

        for (const Placed& placed : layout.subspan(1)) {
            SCOPED_TRACE(std::string(placed.name));
            const Rect expected = atDpi(placed.pixels, dpi);
            const Rect got = driver->control(form, placed.name);
            EXPECT_EQ((std::tuple{got.left, got.top, got.width, got.height}),
                      (std::tuple{expected.left, expected.top, expected.width, expected.height}));
        }
        // Nothing has run yet, so the fields and labels still show the texts of the definition.
        for (const ControlDef& control : definition->controls) {
            if (control.kind == ControlKind::TextBox || control.kind == ControlKind::Label) {
                EXPECT_EQ(driver->shown(form, control.name), control.text) << control.name;
            }
        }
    }
}

TEST_F(Contract, SettingATextDeliversTheChangeOnceWithTheNewTextInPlace) {
    Form& form = show(BoxWindow<noteClick>::definition);
    Window& window = *driver->window(form);
    window.textBox("Box").setText("12:00:00");
    // Counted before the event loop gets to run: the change is delivered within setText, not
    // queued.
    EXPECT_EQ(seen.changes, 1);
    window.textBox("Box").setText("12:00:00");  // unchanged: delivered again
    // Leaves time for a change that the toolkit might send on its own besides the delivered one;
    // the count must still be 2.
    runFor(50);
    EXPECT_EQ(seen.changes, 2);
    EXPECT_THAT(seen.textsInChange, ElementsAre("12:00:00", "12:00:00"));
    std::string text;
    window.textBox("Box").getText(text);
    EXPECT_EQ(text, "12:00:00");
    EXPECT_EQ(driver->shown(form, "Box"), "12:00:00");
    // Letters outside ASCII have to come back unchanged, whatever encoding the toolkit uses
    // inside.
    window.textBox("Box").setText("Время");
    window.textBox("Box").getText(text);
    EXPECT_EQ(text, "Время");
}

TEST_F(Contract, ACaptionSetIsShown) {
    Form& form = show(BoxWindow<noteClick>::definition);
    driver->window(form)->label("Note").setCaption("Программа часы");
    EXPECT_EQ(driver->shown(form, "Note"), "Программа часы");
}

TEST_F(Contract, TheSameCaptionAgainLeavesTheLabelAsItIs) {
    Form& form = show(BoxWindow<noteClick>::definition);
    Label& note = driver->window(form)->label("Note");
    // Building the window may have announced the caption already, so only the difference from here
    // on counts.
    const int told = driver->captionsTold(form, "Note");
    note.setCaption("note");  // what it shows already
    EXPECT_EQ(driver->captionsTold(form, "Note"), told);
    note.setCaption("Программа часы");
    EXPECT_EQ(driver->captionsTold(form, "Note"), told + 1);
    note.setCaption("Программа часы");
    EXPECT_EQ(driver->captionsTold(form, "Note"), told + 1);
    EXPECT_EQ(driver->shown(form, "Note"), "Программа часы");
}

TEST_F(Contract, AnUnknownControlIsARunTimeErrorOfTheHandler) {
    Form& form = show(BoxWindow<noteClick>::definition);
    EXPECT_THROW(driver->window(form)->textBox("Nothing"), RuntimeError);
    // Box exists, but as a text box: asking for it as another kind is the same error as an unknown
    // name.
    EXPECT_THROW(driver->window(form)->label("Box"), RuntimeError);
}

TEST_F(Contract, ClicksOnALabelAndAMenuItemReachTheirHandlersOnce) {
    Form& form = show(BoxWindow<noteClick>::definition);
    driver->click(form, "Note");
    driver->click(form, "Item");
    driver->click(form, "Box");  // bound to no click
    // A click delivered twice would show up within this time as a further entry.
    runFor(50);
    EXPECT_THAT(seen.clicks, ElementsAre("Boxes", "menu"));
}

TEST_F(Contract, AFailingOperationIsReportedAndEndsTheRun) {
    Form& form = show(BoxWindow<failOperation>::definition);
    driver->click(form, "Note");
    // Goes on as soon as the last window is closed; the two seconds are only the limit for a run
    // that does not end.
    driver->run(2000, [] { return driver->openWindows() == 0; });
    EXPECT_THAT(recorder->reports,
                ElementsAre("Run-time error 0x80070005\nObject: Box\nInterface: TextBox"));
    EXPECT_EQ(recorder->endStatus, kErrorExitStatus);
    EXPECT_EQ(driver->openWindows(), 0u);
}

TEST_F(Contract, TheErrorBoxHasTheProgramsTitleAndNoTimerTicksUnderIt) {
    // A bystander with a timer of its own: the timers of all windows must stop, not just those of
    // the failing one.
    show(BoxWindow<noteClick, 20>::definition);
    Form& failing = show(BoxWindow<failOperation, 20>::definition);
    // Without a timer seen running beforehand, a stopped one under the box would prove nothing.
    ASSERT_TRUE(driver->ticking(failing));
    driver->click(failing, "Note");
    driver->run(2000, [] { return driver->openWindows() == 0; });
    EXPECT_THAT(recorder->titles, ElementsAre("Clock"));
    EXPECT_THAT(recorder->tickingUnderTheBox, ElementsAre(false));
}

// An exception that is not a run-time error, of a standard class or of none, gets the same
// report and the same end.
TEST_F(Contract, AnyOtherExceptionIsReportedAsAnUnexpectedErrorOfItsWindow) {
    for (const WindowDef* definition :
         {&BoxWindow<throwStd>::definition, &BoxWindow<throwForeign>::definition}) {
        // The end of the run uses up the fixture, so each definition gets a fresh one. The first
        // round replaces the unused one from the test's own start, and the last is torn down by
        // googletest as usual.
        TearDown();
        SetUp();
        Form& form = show(*definition);
        driver->click(form, "Note");
        driver->run(2000, [] { return driver->openWindows() == 0; });
        // Such an exception carries no object of its own, so the report names the window whose
        // handler threw.
        EXPECT_THAT(recorder->reports,
                    ElementsAre("Run-time error 0x8000FFFF\nObject: Boxes\nInterface: Window"));
        EXPECT_EQ(recorder->endStatus, kErrorExitStatus);
        EXPECT_EQ(driver->openWindows(), 0u);
    }
}

TEST_F(Contract, EveryOperationOnAWindowClosedUnderItsHandlerIsDisconnected) {
    Form& form = show(BoxWindow<closeThenUse>::definition);
    driver->click(form, "Note");
    runFor(50);
    EXPECT_THAT(seen.afterClose,
                ElementsAre("Run-time error 0x80010108\nObject: Box\nInterface: TextBox",
                            "Run-time error 0x80010108\nObject: Box\nInterface: TextBox",
                            "Run-time error 0x80010108\nObject: Note\nInterface: Label"));
    // The form is still there, but it has no window any more. The errors were caught inside the
    // handler, so nothing is reported.
    EXPECT_EQ(driver->window(form), nullptr);
    EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(Contract, EventsOfAWindowThatIsClosingReachNoHandler) {
    static constexpr WindowDef other{
        .name = "Other", .caption = "Other", .clientWidth = 1500, .clientHeight = 900};
    // A second window stays open, as closing the last one would end the run and the missing status
    // below could not be told from it.
    show(other);
    Form& closing = show(BoxWindow<closeThenClickAgain>::definition);
    driver->click(closing, "Note");
    runFor(50);
    // Neither the click nor the change delivered after the close got through: one entry and no
    // change counted.
    EXPECT_THAT(seen.clicks, ElementsAre("closing"));
    EXPECT_EQ(seen.changes, 0);
    EXPECT_TRUE(recorder->reports.empty());
    EXPECT_EQ(recorder->endStatus, std::nullopt);
    EXPECT_EQ(driver->openWindows(), 1u);  // the run goes on
}

TEST_F(Contract, AMissingPictureOrIconFailsTheShow) {
    static constexpr ControlDef picture[] = {{.name = "Image1",
                                              .kind = ControlKind::Image,
                                              .twips = {0, 0, 900, 1050},
                                              .picture = "nosuchpicture"}};
    static constexpr WindowDef noPicture{.name = "NoPicture",
                                         .caption = "NoPicture",
                                         .clientWidth = 1500,
                                         .clientHeight = 1500,
                                         .controls = picture};
    static constexpr WindowDef noIcon{.name = "NoIcon",
                                      .caption = "NoIcon",
                                      .clientWidth = 1500,
                                      .clientHeight = 1500,
                                      .icon = "nosuchicon"};
    for (const WindowDef* definition : {&noPicture, &noIcon}) {
        SCOPED_TRACE(std::string(definition->name));
        // Made without the fixture's show, which takes an error as a failure and requires a
        // window.
        std::unique_ptr<Form> form = createForm(*definition);
        // The object named is the form, even where the missing resource belongs to a control in
        // it.
        EXPECT_EQ(errorOf([&] { form->show(); }),
                  "Run-time error 0x80070716\nObject: " + std::string(definition->name) +
                      "\nInterface: Form");
        // A show that fails halfway must leave no window behind, neither in the form nor on the
        // screen.
        EXPECT_EQ(driver->window(*form), nullptr);
        EXPECT_EQ(driver->openWindows(), 0u);
    }
}

TEST_F(Contract, ATimerTicksFirstAfterHalfItsIntervalThenAtIt) {
    constexpr int interval = 50;
    const double shown = driver->now();
    show(BoxWindow<noteClick, interval>::definition);
    driver->run(5000, [] { return seen.ticks.size() >= 6; });
    ASSERT_GE(seen.ticks.size(), 6u);
    // Never early: the first tick is the one nearest to an interval on, so the n-th comes no
    // sooner than n - 1/2 intervals after the window came. Timers only come late, by how loaded
    // the machine is, and a late tick may be followed closely by the next one, which keeps to the
    // wall clock's multiples of the interval: the gap between two ticks tells nothing, the time
    // since the start does.
    for (std::size_t i = 0; i < 6; ++i) {
        // i counts from 0, so the half interval is added: 25 ms for the first tick and 275 ms for
        // the sixth. The factor 0.8 allows for coarse timers and lowers these limits to 20 and 220
        // ms.
        EXPECT_GE(seen.ticks[i] - shown, (static_cast<double>(i) + 0.5) * interval * 0.8) << i;
    }
}

TEST_F(Contract, ATimerOfZeroMillisecondsNeverTicks) {
    show(BoxWindow<noteClick, 0>::definition);
    // Long enough for many ticks if zero were taken as "as fast as possible".
    runFor(300);
    EXPECT_TRUE(seen.ticks.empty());
}

TEST_F(Contract, TheEndOfTheRunClosesEveryWindowAtOnceAndRunsNothingMore) {
    show(BoxWindow<noteClick, 20>::definition);
    Form& ending = show(BoxWindow<endHere>::definition);
    driver->click(ending, "Note");
    // Checked without running the event loop first: the end has taken effect by the time the click
    // returns.
    EXPECT_FALSE(seen.ranOnAfterTheEnd);
    EXPECT_EQ(recorder->endStatus, 0);
    EXPECT_EQ(driver->openWindows(), 0u);
    const std::size_t ticks = seen.ticks.size();
    // Ten intervals of the other window's timer, which would have ticked had it survived.
    runFor(200);
    EXPECT_EQ(seen.ticks.size(), ticks);
    EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(Contract, CentredWindowsStayInsideTheWorkArea) {
    static constexpr WindowDef small{.name = "Small",
                                     .caption = "Small",
                                     .clientWidth = 3000,
                                     .clientHeight = 1500,
                                     .startPosition = StartPosition::CenterScreen};
    // 60000 twips are 4000 pixels at 96 dpi, meant not to fit the work area.
    static constexpr WindowDef huge{.name = "Huge",
                                    .caption = "Huge",
                                    .clientWidth = 60000,
                                    .clientHeight = 60000,
                                    .startPosition = StartPosition::CenterScreen};
    const Rect work = driver->workArea();
    const Rect centred = driver->frame(show(small));
    // The gaps to the left and right of the frame may differ by one pixel, where the space left
    // over is odd.
    EXPECT_LE(std::abs((centred.left - work.left) -
                       (work.left + work.width - centred.left - centred.width)),
              1);
    EXPECT_LE(std::abs((centred.top - work.top) -
                       (work.top + work.height - centred.top - centred.height)),
              1);
    const Rect big = driver->frame(show(huge));
    // Centring a frame larger than the work area would give a negative offset and put the title
    // bar out of reach; it starts at the area's corner instead.
    EXPECT_EQ(big.left, work.left);
    EXPECT_EQ(big.top, work.top);
}

// A face that is not installed has a stand-in, which shrinks to fit, to 70 % at most, and is
// fitted again to every new caption.
TEST_F(Contract, AStandInFaceShrinksToSeventyPercentAtMostAndRefitsToANewCaption) {
    static constexpr Font missing{.typeface = "No Such Face", .points = 18, .charset = 204};
    // The label is 60 pixels square, much too small for this text at 18 points, so the shrinking
    // runs down to its limit.
    static constexpr ControlDef controls[] = {
        {.name = "Label1",
         .kind = ControlKind::Label,
         .twips = {120, 120, 900, 900},
         .text = "Программа часы создана Тальверином, Программа часы создана Тальверином",
         .font = missing}};
    static constexpr WindowDef fitting{.name = "Fitting",
                                       .caption = "Fitting",
                                       .clientWidth = 1500,
                                       .clientHeight = 1500,
                                       .controls = controls};
    Form& form = show(fitting);
    // 70 % of 18 points is 12.6: the last quarter point above it.
    EXPECT_DOUBLE_EQ(driver->points(form, "Label1"), 12.75);
    driver->window(form)->label("Label1").setCaption("ч");
    // The fitting starts again from the definition's 18 points and not from the shrunken size, so
    // a short caption gets the full size back.
    EXPECT_DOUBLE_EQ(driver->points(form, "Label1"), 18);
}

}  // namespace

// The layer itself: how it runs handlers, what ends a run and what the user is told, on the
// in-memory backend with small windows of the tests' own; and the contrast rule it gives labels.
#include "platform/layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "double/fake_platform.h"
#include "platform/contrast.h"

namespace {

using namespace platform;

// Global because handlers are plain functions that receive only their window and have no other
// place to record to.
std::vector<std::string> steps;

void step(const char* what) {
    steps.emplace_back(what);
}

// Outer's click sets Inner, whose change event runs inside that set-text.
void outerClick(Window& window) {
    step("outer begins");
    // Inner's change handler runs before this call returns, so what it records comes between the
    // two steps here. If it fails or ends the program, the last step is not reached.
    window.textBox("Inner").setText("x");
    step("outer ends");
}
void innerNothing(Window&) {
    step("inner");
}
void innerFails(Window&) {
    step("inner");
    // A failed status makes check() throw, with the object and interface that the report is to
    // name.
    check(Status{0x80070057u}, "Inner", "TextBox");
}
void innerEnds(Window&) {
    step("inner");
    // Control does not come back to the outer handler, though nothing has failed.
    quitProgram();
}
void innerThrowsForeign(Window&) {
    step("inner");
    // An int can be caught neither as a RuntimeError nor as a std::exception, so only a handler
    // for anything at all stops it.
    throw 42;  // not an exception class at all
}

// A window whose inner handler is the parameter. Each handler gives a type of its own, with its
// own constant definition, and the static arrays live as long as the program, as the windows'
// references into them need.
template <Handler inner>
struct Nested {
    static constexpr ControlDef controls[] = {
        {.name = "Inner", .kind = ControlKind::TextBox},
        {.name = "Go", .kind = ControlKind::Label},
    };
    // Clicking "Go" starts the outer handler, and the text it sets in "Inner" starts the handler
    // under test.
    static constexpr Binding bindings[] = {
        {"Go", Event::Click, outerClick},
        {"Inner", Event::Change, inner},
    };
    static constexpr WindowDef definition{
        .name = "Nest", .caption = "Nest", .controls = controls, .bindings = bindings};
    // A binding that does not suit its control stops the build here, before any test runs.
    static_assert(bindingsAreValid(definition));
};

class Layer : public testing::Test {
  protected:
    // The list is shared by all tests in this file, so what an earlier one recorded must go first.
    void SetUp() override { steps.clear(); }
    // New for every test, and installed as the current backend by its own constructor.
    fake::FakeBackend backend;
};

TEST_F(Layer, ANestedDeliveryRunsInsideTheOuterHandler) {
    backend.start(Nested<innerNothing>::definition);
    backend.click("Nest", "Go");
    // The order is the point: had the change event been queued, "inner" would come after "outer
    // ends".
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
    EXPECT_FALSE(backend.endStatus);
}

TEST_F(Layer, AnErrorInANestedDeliveryLeavesTheOuterHandlerTooAndIsReportedOnce) {
    backend.start(Nested<innerFails>::definition);
    backend.click("Nest", "Go");
    // No "outer ends": the error passes through the set-text call and leaves the outer handler as
    // well.
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner"}));
    // One report although the error crossed two deliveries, and it names the control that failed,
    // not the one clicked.
    EXPECT_THAT(
        backend.reports,
        testing::ElementsAre("Run-time error 0x80070057\nObject: Inner\nInterface: TextBox"));
    EXPECT_EQ(backend.endStatus, kErrorExitStatus);
}

TEST_F(Layer, TheProgramEndedInsideANestedDeliveryRunsNothingMoreOfTheOuter) {
    backend.start(Nested<innerEnds>::definition);
    backend.click("Nest", "Go");
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner"}));
    EXPECT_TRUE(backend.reports.empty());
    // Ending by request gives 0 and no report, which tells it from the error case above.
    EXPECT_EQ(backend.endStatus, 0);
    EXPECT_EQ(backend.openWindows(), 0u);
}

TEST_F(Layer, NoHandlerRunsAfterTheEnd) {
    // The reference can still be used after the end, because endRun() keeps the windows it takes
    // off the screen.
    fake::FakeWindow& window = backend.start(Nested<innerEnds>::definition);
    backend.click("Nest", "Go");
    ASSERT_EQ(backend.endStatus, 0);
    // Forgets the steps of the click that ended the run, so that anything found below was run
    // after the end.
    steps.clear();
    deliver(outerClick, window);  // an event the loop had queued before the end
    // Both ways of delivering have to refuse, the one from the event loop and the one from inside
    // a handler.
    deliverNested(innerNothing, window);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(runEnded());
}

TEST_F(Layer, AnExceptionOfNoExceptionClassIsReportedAsAnUnexpectedErrorOfItsWindow) {
    backend.start(Nested<innerThrowsForeign>::definition);
    backend.click("Nest", "Go");
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner"}));
    EXPECT_THAT(backend.reports,
                testing::ElementsAre("Run-time error 0x8000FFFF\nObject: Nest\nInterface: Window"));
    EXPECT_EQ(backend.endStatus, kErrorExitStatus);
}

TEST_F(Layer, EveryUntrappedErrorGetsOneTextWhateverItsType) {
    // Takes the value by copy, so the string literal below is thrown as a const char*.
    const auto text = [](auto thrown) {
        return untrappedErrorText(std::make_exception_ptr(thrown), "Form2");
    };
    // A RuntimeError carries its own status, object and interface, so the window name passed along
    // does not show in the text.
    EXPECT_EQ(text(RuntimeError(Status{0x80004005u}, "Label1", "Label")),
              "Run-time error 0x80004005\nObject: Label1\nInterface: Label");
    const std::string unexpected = "Run-time error 0x8000FFFF\nObject: Form2\nInterface: Window";
    // A standard exception gets the same words as an int: its own message, "index", is not shown
    // to the user.
    EXPECT_EQ(text(std::out_of_range("index")), unexpected);
    EXPECT_EQ(text(42), unexpected);
    EXPECT_EQ(text("a C string"), unexpected);
}

TEST_F(Layer, AnErrorOutsideAnyHandlerIsReportedOnceAndEndsTheRun) {
    backend.start(Nested<innerNothing>::definition);
    // Called directly, with no handler running, as for an error that arises outside any delivery.
    failUntrapped(std::make_exception_ptr(std::bad_alloc()), "Nest");
    failUntrapped(std::make_exception_ptr(std::bad_alloc()), "Nest");  // the run has ended
    EXPECT_THAT(backend.reports,
                testing::ElementsAre("Run-time error 0x8000FFFF\nObject: Nest\nInterface: Window"));
    EXPECT_EQ(backend.endStatus, kErrorExitStatus);
}

TEST_F(Layer, AStartUpWindowThatFailsToShowIsReportedAndEndsTheRun) {
    // Must be injected before the window is shown, since the show is the operation that fails.
    backend.failOn("Nest.show", Status{0x8007000Eu});
    std::unique_ptr<Form> form;
    // Called here instead of through backend.start(), which throws when no window appears.
    EXPECT_FALSE(showStartupWindow(Nested<innerNothing>::definition, form));
    EXPECT_THAT(backend.reports,
                testing::ElementsAre("Run-time error 0x8007000E\nObject: Nest\nInterface: Form"));
    EXPECT_EQ(backend.endStatus, kErrorExitStatus);
}

// As both mains run: the event loop only after a start-up that did not end the run, and the
// backend uninstalled once it is over.
TEST(RunProgram, GivesTheLoopsStatusOrTheOneTheStartUpEndedWith) {
    // Both ways through runProgram() in turn, each with a backend of its own.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing show" : "shown");
        fake::FakeBackend backend;
        if (failing) backend.failOn("Nest.show", Status{0x8007000Eu});
        bool looped = false;
        const int status = runProgram(backend, Nested<innerNothing>::definition, [&] {
            // Tells whether the loop was entered at all; the status alone would not prove that it
            // was left out.
            looped = true;
            return 7;
        });
        EXPECT_EQ(looped, !failing);
        // The 7 is what the loop returned, passed on unchanged. When the show fails, the status is
        // the one that the error ended the run with.
        EXPECT_EQ(status, failing ? kErrorExitStatus : 7);
        // No backend to reach any more: nothing more is reported.
        failUntrapped(std::make_exception_ptr(std::bad_alloc()), "Nest");
        // The count is the same as before the extra error: one from the failed show, or none.
        EXPECT_EQ(backend.reports.size(), failing ? 1U : 0U);
    }
}

TEST(Bindings, AreCheckedAgainstTheirWindowAtCompileTime) {
    static constexpr ControlDef controls[] = {{.name = "Box", .kind = ControlKind::TextBox},
                                              {.name = "Pic", .kind = ControlKind::Image}};
    static constexpr MenuItemDef menu[] = {{.name = "Item", .caption = "Item"}};
    // Builds a window with a single binding and asks the same function that the static_assert
    // above uses, here at run time so that refused cases can be tested too.
    const auto valid = [](std::string_view control, Event event) {
        const Binding binding[] = {{control, event, innerNothing}};
        return bindingsAreValid(WindowDef{
            .name = "W", .caption = "W", .controls = controls, .menu = menu, .bindings = binding});
    };
    EXPECT_TRUE(valid("Box", Event::Change));
    EXPECT_TRUE(valid("Item", Event::Click));
    EXPECT_FALSE(valid("Box", Event::Click));  // a text box has no click
    EXPECT_FALSE(valid("Pic", Event::Click));  // nor a picture
    EXPECT_FALSE(valid("Item", Event::Tick));  // a menu item is only clicked
    // A name that is neither a control nor a menu item is refused as well.
    EXPECT_FALSE(valid("Nothing", Event::Click));
}

// Bodies of their own, so that no linker folds them into one address.
void onBoxChange(Window&) {
    // The three handlers are told apart by address in the look-up test and are not run there; the
    // different texts are what keeps their bodies different.
    step("box changed");
}
void onBoxClick(Window&) {
    step("box clicked");
}
void onOtherClick(Window&) {
    step("other clicked");
}

// No kind of control has two events yet, so no window is built from this; the look-up must tell
// one control's events apart all the same.
TEST(FindHandler, FindsABindingByItsControlAndItsEvent) {
    static constexpr ControlDef controls[] = {{.name = "Box", .kind = ControlKind::TextBox},
                                              {.name = "Other", .kind = ControlKind::Label}};
    // "Box" appears twice, so a look-up by name alone would return the first binding for its click
    // as well.
    static constexpr Binding bindings[] = {{"Box", Event::Change, onBoxChange},
                                           {"Box", Event::Click, onBoxClick},
                                           {"Other", Event::Click, onOtherClick}};
    static constexpr WindowDef definition{
        .name = "W", .caption = "W", .controls = controls, .bindings = bindings};
    // Three cases expect a handler and three expect null: a known control with an event not bound
    // to it, twice, and an unknown control.
    const struct {
        const char* what;
        std::string_view control;
        Event event;
        Handler found;
    } cases[] = {{"Box's change", "Box", Event::Change, onBoxChange},
                 {"Box's click", "Box", Event::Click, onBoxClick},
                 {"Box's tick", "Box", Event::Tick, nullptr},
                 {"Other's click", "Other", Event::Click, onOtherClick},
                 {"Other's change", "Other", Event::Change, nullptr},
                 {"a control not there", "Nothing", Event::Click, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares function pointers, so two handlers sharing one address could hide a wrong
        // result.
        EXPECT_EQ(findHandler(definition, c.control, c.event), c.found);
    }
}

// The text colour a label would have by default, its background, and the colour it should end up
// with.
struct Scheme {
    platform::Rgb text;
    platform::Rgb background;
    platform::Rgb expected;
    // Found by GoogleTest when it prints a parameter. The int() makes the components show as
    // numbers whatever type holds them.
    friend void PrintTo(const Scheme& s, std::ostream* out) {
        *out << "background " << int(s.background.red) << "," << int(s.background.green) << ","
             << int(s.background.blue);
    }
};

class ReadableText : public testing::TestWithParam<Scheme> {};

TEST_P(ReadableText, KeepsTheDefaultUnlessItIsHardToRead) {
    // The default colour comes back unchanged if its contrast is high enough; otherwise the
    // expected results are black or white, whichever suits the background.
    const platform::Rgb got = platform::readableTextColour(GetParam().text, GetParam().background);
    EXPECT_EQ(
        (std::tuple{got.red, got.green, got.blue}),
        (std::tuple{GetParam().expected.red, GetParam().expected.green, GetParam().expected.blue}));
}

// The cases cover dark and light backgrounds and both sides of the limit; the last argument names
// them by position, Scheme0 to Scheme6.
INSTANTIATE_TEST_SUITE_P(
    Schemes, ReadableText,
    testing::Values(Scheme{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}},        // classic: kept
                    Scheme{{0, 0, 0}, {0, 0, 0}, {255, 255, 255}},        // black caption text
                    Scheme{{0, 0, 0}, {64, 64, 64}, {255, 255, 255}},     // dark grey
                    Scheme{{255, 255, 255}, {255, 255, 224}, {0, 0, 0}},  // light on light
                    Scheme{{0, 0, 255}, {255, 255, 255}, {0, 0, 255}},    // 8.6:1, kept
                    // Either side of 4.5:1: grey 118 on white is 4.54:1, grey 119 is 4.48:1.
                    Scheme{{118, 118, 118}, {255, 255, 255}, {118, 118, 118}},
                    Scheme{{119, 119, 119}, {255, 255, 255}, {0, 0, 0}}),
    [](const auto& info) { return "Scheme" + std::to_string(info.index); });

TEST(ContrastRatio, SpansOneToTwentyOne) {
    // The ratio adds 0.05 to both luminances, so white on black gives 1.05 / 0.05 = 21, the
    // largest value possible.
    EXPECT_NEAR(platform::contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    // Needs the wider tolerance because 4.48 is itself rounded.
    EXPECT_NEAR(platform::contrastRatio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);
    // Equal colours give 1, the lowest value, whatever the colour is.
    EXPECT_NEAR(platform::contrastRatio({10, 20, 30}, {10, 20, 30}), 1.0, 1e-9);
}

}  // namespace

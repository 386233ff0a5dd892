// The About window's handlers and the life of both windows, on the in-memory backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "program_state.h"

namespace {

const std::string fullCredit = "Программа часы создана Тальверином";

// SetUp opens only the clock window, so a test that needs the About window must click the menu
// item first. Being declared after backend, program and clock are destroyed before it.
class AboutWindow : public testing::Test {
  protected:
    void SetUp() override { backend.start(clockwindow::form1()); }

    // Looked up afresh at each call, because the window behind the pointer goes away on close:
    // null before the first About and after a close, another window after the next show.
    fake::FakeWindow* about() { return backend.window(about::kForm2); }

    fake::FakeBackend backend;
    ProgramState program;
    fake::ScriptedClock clock;
};

TEST_F(AboutWindow, TheSlotIsEmptyUntilTheFirstAbout) {
    EXPECT_EQ(about::aboutWindow, nullptr);
    EXPECT_EQ(about(), nullptr);
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    ASSERT_NE(about(), nullptr);
    EXPECT_NE(about::aboutWindow, nullptr);
    EXPECT_EQ(about()->text(about::kCreditLabel), fullCredit);
    EXPECT_EQ(about()->text(about::kVersionLabel), "Версия 1.1");
}

TEST_F(AboutWindow, AboutTwiceShowsTheOneWindowAgain) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    // Only the address is kept, to tell later that the slot still holds the same object; the slot
    // keeps the ownership.
    const platform::Form* object = about::aboutWindow.get();
    fake::FakeWindow* first = about();
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    EXPECT_EQ(about::aboutWindow.get(), object);
    EXPECT_EQ(about(), first);
    // The second click reaches show as well, on the window already there: two shows, but one
    // create in the log.
    EXPECT_EQ(first->timesShown, 2);
    EXPECT_EQ(backend.openWindows(), 2u);
    EXPECT_EQ(std::count(backend.log.begin(), backend.log.end(), "Form2.create"), 1);
}

TEST_F(AboutWindow, CreditClickShortensTheCaptionAndStaysShort) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    backend.click(about::kForm2, about::kCreditLabel);
    EXPECT_EQ(about()->text(about::kCreditLabel), "Программа часы");
    // A second click must leave the short text as it is, not cut it down further.
    backend.click(about::kForm2, about::kCreditLabel);
    EXPECT_EQ(about()->text(about::kCreditLabel), "Программа часы");
}

TEST_F(AboutWindow, AWindowClosedAndShownAgainIsBuiltAnewWithTheFullCredit) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    // Shortened first, so that the full credit after the reopening can only come from a rebuilt
    // window.
    backend.click(about::kForm2, about::kCreditLabel);
    const platform::Form* object = about::aboutWindow.get();
    backend.close(about::kForm2);
    EXPECT_EQ(about(), nullptr);
    EXPECT_EQ(about::aboutWindow.get(), object);  // the object outlives its window
    EXPECT_FALSE(backend.endStatus);
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    ASSERT_NE(about(), nullptr);
    EXPECT_EQ(about()->text(about::kCreditLabel), fullCredit);
    EXPECT_EQ(about::aboutWindow.get(), object);
}

TEST_F(AboutWindow, ClicksOnThePictureAndTheVersionDoNothing) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    backend.log.clear();
    backend.click(about::kForm2, about::kPicture);
    backend.click(about::kForm2, about::kVersionLabel);
    EXPECT_TRUE(backend.log.empty());
    EXPECT_EQ(about()->text(about::kCreditLabel), fullCredit);
}

TEST_F(AboutWindow, ExitClosesBothWindowsWithStatusZero) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    backend.click(clockwindow::kForm1, clockwindow::kExitItem);
    EXPECT_EQ(backend.openWindows(), 0u);
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(AboutWindow, TheStopRuleClosesBothWindows) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    // Second 30 is a stop mark. This one reading has to serve the tick and the probes after it, so
    // the field and the clock agree and the second probe ends the run.
    clock.push(2026, 12, 18, 10, 20, 30);
    backend.tick(clockwindow::kForm1);
    EXPECT_EQ(backend.openWindows(), 0u);
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(AboutWindow, ClosingTheClockWindowLeavesTheAboutWindowWorking) {
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    backend.close(clockwindow::kForm1);
    // The run ends with the last window, not with the clock window: no status yet, and 0 only
    // after the About window closes too.
    EXPECT_FALSE(backend.endStatus);
    backend.log.clear();
    backend.tick(clockwindow::kForm1);  // its timer went with it
    EXPECT_TRUE(backend.log.empty());
    backend.click(about::kForm2, about::kCreditLabel);
    EXPECT_EQ(about()->text(about::kCreditLabel), "Программа часы");
    backend.close(about::kForm2);
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(AboutWindow, AFailingFirstShowLeavesTheObjectInItsSlot) {
    backend.failOn("Form2.show");
    backend.click(clockwindow::kForm1, clockwindow::kAboutItem);
    // The slot is filled before show runs, so the failure leaves a built object behind; it is
    // reported once instead of reaching the test as an exception.
    EXPECT_NE(about::aboutWindow, nullptr);
    EXPECT_EQ(backend.reports.size(), 1u);
}

}  // namespace

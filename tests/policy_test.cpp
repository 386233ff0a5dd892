// The decisions the layer makes once for every backend.
#include "platform/policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;

struct TwipsCase {
    int twips;
    double dpi;
    int pixels;
    friend void PrintTo(const TwipsCase& c, std::ostream* out) {
        *out << c.twips << " twips at " << c.dpi << " dpi";
    }
};

class TwipsToPixels : public testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixels, ScalesByTheDpiToTheNearestPixel) {
    EXPECT_EQ(twipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixels,
                         testing::Values(TwipsCase{2700, 96, 180}, TwipsCase{1800, 96, 120},
                                         TwipsCase{2700, 120, 225}, TwipsCase{2700, 144, 270},
                                         TwipsCase{4440, 192, 592}, TwipsCase{1215, 144, 122},
                                         TwipsCase{900, 192, 120}, TwipsCase{7, 96, 0},
                                         TwipsCase{8, 96, 1}));

TEST(TabOrder, FollowsTheTabIndexThenTheDefinition) {
    const ControlDef controls[] = {{.name = "A", .tabIndex = 2},
                                   {.name = "T", .kind = ControlKind::Timer},
                                   {.name = "B", .tabIndex = 0},
                                   {.name = "C", .tabIndex = 1},
                                   {.name = "L", .kind = ControlKind::Label}};
    std::vector<std::string> names;
    for (const ControlDef* control : inTabOrder(controls)) names.emplace_back(control->name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A", "T", "L"}));
}

struct PlaceCase {
    Rect work;
    int width;
    int height;
    Point corner;
};

class Centring : public testing::TestWithParam<PlaceCase> {};

TEST_P(Centring, CentresInTheWorkAreaAndKeepsTheTopLeftInsideIt) {
    EXPECT_EQ(centredIn(GetParam().work, GetParam().width, GetParam().height), GetParam().corner);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Centring,
    testing::Values(PlaceCase{{0, 0, 1280, 800}, 200, 160, {540, 320}},
                    PlaceCase{{0, 30, 1280, 770}, 200, 160, {540, 335}},  // a panel on top
                    PlaceCase{{100, 0, 1180, 800}, 200, 160, {590, 320}},
                    PlaceCase{{0, 30, 640, 450}, 2000, 160, {0, 175}},  // too wide
                    PlaceCase{{0, 30, 640, 450}, 2000, 2000, {0, 30}}));

struct FaceCase {
    std::set<std::string> installed;  // faces with Cyrillic
    std::string chosen;
    friend void PrintTo(const FaceCase& c, std::ostream* out) {
        *out << "installed:";
        for (const std::string& face : c.installed) *out << " " << face;
    }
};

class ChooseTypeface : public testing::TestWithParam<FaceCase> {};

TEST_P(ChooseTypeface, TakesTheFirstInstalledWithTheCharset) {
    const Font mistral{.typeface = "Mistral", .points = 18, .charset = 204};
    const auto installed = [&](std::string_view face, int charset) {
        return charset == 204 && GetParam().installed.count(std::string(face)) > 0;
    };
    EXPECT_EQ(chooseTypeface(mistral, installed, "Tahoma"), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseTypeface,
    testing::Values(FaceCase{{"Mistral", "Segoe Script"}, "Mistral"},
                    FaceCase{{"Gabriola", "Segoe Script"}, "Segoe Script"},
                    FaceCase{{"Gabriola"}, "Gabriola"}, FaceCase{{"Z003", "Gabriola"}, "Gabriola"},
                    FaceCase{{"TeX Gyre Chorus", "URW Chancery L"}, "URW Chancery L"},
                    FaceCase{{"TeX Gyre Chorus"}, "TeX Gyre Chorus"}, FaceCase{{}, "Tahoma"},
                    FaceCase{{"mistral"}, "Tahoma"}));

TEST(ChooseTypeface, SkipsAFaceWithoutTheCharset) {
    const Font mistral{.typeface = "Mistral", .points = 18, .charset = 204};
    const auto latinOnlyMistral = [](std::string_view face, int charset) {
        return face == "Mistral" && charset == 0;
    };
    EXPECT_EQ(chooseTypeface(mistral, latinOnlyMistral, "Tahoma"), "Tahoma");
}

struct FitCase {
    double requested;
    double fitsFrom;  // the largest size that fits
    double fitted;
};

class FontFitting : public testing::TestWithParam<FitCase> {};

TEST_P(FontFitting, GivesUpQuarterPointsDownToSeventyPercentAndNoFurther) {
    const double fitted = fittingPoints(
        GetParam().requested, [](double points) { return points <= GetParam().fitsFrom; });
    EXPECT_DOUBLE_EQ(fitted, GetParam().fitted);
    EXPECT_GE(fitted, GetParam().requested * kSmallestStandInScale);
}

INSTANTIATE_TEST_SUITE_P(Table, FontFitting,
                         testing::Values(FitCase{18, 99, 18}, FitCase{18, 18, 18},
                                         FitCase{18, 15.1, 15}, FitCase{18, 12.75, 12.75},
                                         FitCase{18, 12.7, 12.75},  // 12.5 would be under 70 %
                                         FitCase{18, 0, 12.75}, FitCase{15.75, 0, 11.25}));

TEST(Timer, RunsOnlyWithAnIntervalAboveZero) {
    EXPECT_FALSE(timerRuns(0));
    EXPECT_FALSE(timerRuns(-5));
    EXPECT_TRUE(timerRuns(1));
    EXPECT_TRUE(timerRuns(100));
}

TEST(Rendering, TheTwiceRenderingServesAnyDensityAboveOne) {
    EXPECT_EQ(renderingScale(1.0), 1);
    EXPECT_EQ(renderingScale(1.25), 2);
    EXPECT_EQ(renderingScale(1.5), 2);
    EXPECT_EQ(renderingScale(2.0), 2);
}

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using namespace std::chrono_literals;

// A wall-clock time this far from 1970, in UTC: the schedule needs no time zone.
TickSchedule::WallTime wallAt(nanoseconds sinceEpoch) {
    return TickSchedule::WallTime(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}
constexpr nanoseconds kSomeSecond = 1'797'581'016s;  // 2026-12-18 08:03:36 UTC

struct TickCase {
    const char* what;
    nanoseconds now;  // past kSomeSecond
    milliseconds interval;
    nanoseconds least;
    nanoseconds wait;
    friend void PrintTo(const TickCase& c, std::ostream* out) { *out << c.what; }
};

class UntilTick : public testing::TestWithParam<TickCase> {};

TEST_P(UntilTick, WaitsForTheFirstBoundaryPlusTheMarginFarEnoughAhead) {
    const TickCase& c = GetParam();
    EXPECT_EQ(untilTick(wallAt(kSomeSecond + c.now), c.interval, c.least).count(), c.wait.count());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UntilTick,
    testing::Values(
        // The first tick: at least one interval ahead.
        TickCase{"first, created on a tenth", 0ms, 100ms, 100ms, 100ms + kTickMargin},
        TickCase{"first, created at the margin past one", kTickMargin, 100ms, 100ms, 100ms},
        TickCase{"first, created just past that", kTickMargin + 1ns, 100ms, 100ms, 200ms - 1ns},
        TickCase{"first, created between tenths", 437ms, 100ms, 100ms, 163ms + kTickMargin},
        TickCase{"first, created just before a second", 999'500us, 100ms, 100ms,
                 100ms + 500us + kTickMargin},
        // Later ticks: at least a fifth of an interval ahead.
        TickCase{"after a tick on time", 300ms + kTickMargin + 300us, 100ms, 20ms, 99'700us},
        TickCase{"after a tick 80 ms late", 300ms + kTickMargin + 80ms, 100ms, 20ms, 20ms},
        TickCase{"after a tick later than that", 300ms + kTickMargin + 80ms + 1ns, 100ms, 20ms,
                 120ms - 1ns},
        TickCase{"after a step back to just before a tenth", 899'990us, 100ms, 20ms,
                 100ms + 10us + kTickMargin},
        // Before 1970 the boundaries are still the wall clock's tenths.
        TickCase{"before 1970", -kSomeSecond - 950ms, 100ms, 20ms, 50ms + kTickMargin},
        // Another interval has its own boundaries: a second's ticks fall on whole seconds.
        TickCase{"a one-second timer", 250ms, 1000ms, 200ms, 750ms + kTickMargin}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TickSchedule, AWallClockHeldStillGetsPlainIntervals) {
    TickSchedule schedule(100ms);
    const TickSchedule::WallTime held = wallAt(kSomeSecond + 50ms);
    EXPECT_EQ(schedule.first(held), 150ms + kTickMargin);
    EXPECT_EQ(schedule.next(held), 100ms);
    EXPECT_EQ(schedule.next(held), 100ms);
    // Let go, the clock is followed again at once.
    EXPECT_EQ(schedule.next(held + 30ms), 20ms + kTickMargin);
}

TEST(TickSchedule, FollowsAStepOfTheClockAtTheNextTick) {
    TickSchedule schedule(100ms);
    const TickSchedule::WallTime start = wallAt(kSomeSecond);
    EXPECT_EQ(schedule.first(start), 100ms + kTickMargin);
    const TickSchedule::WallTime onTime = start + 100ms + kTickMargin + 200us;
    EXPECT_EQ(schedule.next(onTime), 99'800us);
    // Resumed from sleep 12.345 s later, or the clock set back 2 s: back on the tenths at once.
    EXPECT_EQ(schedule.next(onTime + 12'345ms), 54'800us);
    EXPECT_EQ(schedule.next(onTime - 2s), 99'800us);
}

TEST(TickSchedule, EveryWaitIsAFifthOfAnIntervalToTwoIntervals) {
    // Every phase of a tenth, to the microsecond, for the first tick and for those after it.
    for (const milliseconds interval : {100ms, 50ms, 1000ms}) {
        for (nanoseconds phase = 0ns; phase < interval; phase += 1us) {
            TickSchedule schedule(interval);
            const TickSchedule::WallTime now = wallAt(kSomeSecond + phase);
            const nanoseconds first = schedule.first(now);
            const nanoseconds next = schedule.next(now + 1ns);
            ASSERT_GE(first, interval) << phase.count();
            ASSERT_LE(first, 2 * interval) << phase.count();
            ASSERT_GE(next, interval / 5) << phase.count();
            ASSERT_LE(next, 2 * interval) << phase.count();
        }
    }
}

}  // namespace

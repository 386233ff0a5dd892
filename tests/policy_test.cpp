// The decisions the layer makes once for every backend.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/faces.h"
#include "platform/layout.h"
#include "platform/tick_schedule.h"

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

// kSomeSecond is a multiple of 7 ms as well as of 1, 4, 100 and 1000 ms: each interval's ticks
// fall at kSomeSecond plus a multiple of it, plus the margin (0.1 ms).
struct TickCase {
    const char* what;
    milliseconds interval;
    nanoseconds now;  // past kSomeSecond
    nanoseconds wait;
    friend void PrintTo(const TickCase& c, std::ostream* out) { *out << c.what; }
};

class FirstTick : public testing::TestWithParam<TickCase> {};

TEST_P(FirstTick, ComesAtTheTickNearestToOneIntervalOn) {
    const TickCase& c = GetParam();
    TickSchedule schedule(c.interval);
    EXPECT_EQ(schedule.first(wallAt(kSomeSecond + c.now)).count(), c.wait.count());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstTick,
    testing::Values(
        TickCase{"created on a tenth", 100ms, 0ms, 100'100us},
        TickCase{"created at the margin past one", 100ms, 100us, 100ms},
        TickCase{"created between tenths", 100ms, 437ms, 63'100us},
        // Half an interval either way: the tick 50 ms on is taken, one just past that is not.
        TickCase{"created half a tenth before a tick", 100ms, 450'100us, 50ms},
        TickCase{"created just later than that", 100ms, 450'100us + 1ns, 150ms - 1ns},
        TickCase{"created just before a second", 100ms, 999'500us, 100'600us},
        TickCase{"a 1 ms timer", 1ms, 700us, 1'400us},
        TickCase{"a 7 ms timer, half an interval ahead", 7ms, 3'600us, 3'500us},
        TickCase{"a 7 ms timer, just under half", 7ms, 3'700us, 10'400us},
        TickCase{"a one-second timer", 1000ms, 250ms, 750'100us},
        TickCase{"a one-second timer past half a second", 1000ms, 600ms, 1'400'100us},
        // Before 1970 the ticks are still the tenths: created at -0.14995 s, the tick nearest
        // to one interval on is the one on the last tenth before 1970, at -0.0999 s.
        TickCase{"before 1970", 100ms, -kSomeSecond - 149'950us, 50'050us}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

class NextTick : public testing::TestWithParam<TickCase> {};

TEST_P(NextTick, ComesAtTheFirstTickAtLeastAFifthOfAnIntervalAhead) {
    const TickCase& c = GetParam();
    TickSchedule schedule(c.interval);
    const TickSchedule::WallTime now = wallAt(kSomeSecond + c.now);
    schedule.first(now - 10s);
    EXPECT_EQ(schedule.next(now).count(), c.wait.count());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextTick,
    testing::Values(
        // A fifth of 1 ms is 0.2 ms: the tick 0.15 ms ahead is passed over, 0.2 ms is not.
        TickCase{"1 ms, a tick 0.15 ms ahead", 1ms, 950us, 1'150us},
        TickCase{"1 ms, a tick a fifth ahead", 1ms, 900us, 200us},
        // A fifth of 4 ms is 0.8 ms; read on its tick's time, the next is a whole interval on.
        TickCase{"4 ms, read on its tick's time", 4ms, 100us, 4ms},
        TickCase{"4 ms, a tick 0.5 ms ahead", 4ms, 3'600us, 4'500us},
        // A fifth of 7 ms is 1.4 ms.
        TickCase{"7 ms, a tick 1.2 ms ahead", 7ms, 5'900us, 8'200us},
        TickCase{"7 ms, a tick a fifth ahead", 7ms, 5'700us, 1'400us},
        TickCase{"100 ms, after a tick on time", 100ms, 300'400us, 99'700us},
        TickCase{"100 ms, after a tick 80 ms late", 100ms, 380'100us, 20ms},
        TickCase{"100 ms, after a tick later than that", 100ms, 380'100us + 1ns, 120ms - 1ns},
        TickCase{"100 ms, after a step back to just before a tenth", 100ms, 899'990us, 100'110us},
        TickCase{"1000 ms, a tick a fifth ahead", 1000ms, 800'100us, 200ms},
        TickCase{"1000 ms, a tick just under that", 1000ms, 800'200us, 1'199'900us},
        // Before 1970: read at -0.11995 s, the tick at -0.0999 s is still a fifth ahead.
        TickCase{"before 1970", 100ms, -kSomeSecond - 119'950us, 20'050us}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TickSchedule, AWallClockHeldStillGetsPlainIntervals) {
    TickSchedule schedule(100ms);
    const TickSchedule::WallTime held = wallAt(kSomeSecond + 50ms);
    EXPECT_EQ(schedule.first(held), 50ms + kTickMargin);
    EXPECT_EQ(schedule.next(held), 100ms);
    EXPECT_EQ(schedule.next(held), 100ms);
    // Let go, the clock is followed again at once.
    EXPECT_EQ(schedule.next(held + 30ms), 20ms + kTickMargin);
}

TEST(TickSchedule, TellsTheTickThatBeginsASecond) {
    TickSchedule schedule(100ms);
    schedule.first(wallAt(kSomeSecond + 437ms));  // the tick at .5
    EXPECT_FALSE(schedule.beginsSecond());
    schedule.next(wallAt(kSomeSecond + 900'200us));  // the tick at 1.0
    EXPECT_TRUE(schedule.beginsSecond());
    schedule.next(wallAt(kSomeSecond + 1s + 200us));  // at 1.1
    EXPECT_FALSE(schedule.beginsSecond());
    // Before 1970, where % rounds toward zero: read at -1.05 s, the tick at -1.0 s.
    schedule.next(wallAt(-1050ms));
    EXPECT_TRUE(schedule.beginsSecond());
    schedule.next(wallAt(-1010ms));  // the tick at -0.9 s
    EXPECT_FALSE(schedule.beginsSecond());
    // Held still, the plain intervals fall on no boundary.
    schedule.next(wallAt(kSomeSecond + 900'200us));
    schedule.next(wallAt(kSomeSecond + 900'200us));
    EXPECT_FALSE(schedule.beginsSecond());
    // A 7 ms timer meets a whole second once every 7 s.
    TickSchedule seven(7ms);
    seven.first(wallAt(kSomeSecond - 4ms));
    EXPECT_TRUE(seven.beginsSecond());
    seven.next(wallAt(kSomeSecond + 5ms));
    EXPECT_FALSE(seven.beginsSecond());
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

TEST(TickSchedule, EveryWaitIsAFifthOfAnIntervalToOneAndAHalf) {
    // Every phase of an interval, to the microsecond, for the first tick and for those after it;
    // the bounds multiplied out, so that no division can round them.
    for (const milliseconds interval : {1ms, 4ms, 7ms, 50ms, 100ms, 1000ms}) {
        for (nanoseconds phase = 0ns; phase < interval; phase += 1us) {
            TickSchedule schedule(interval);
            const TickSchedule::WallTime now = wallAt(kSomeSecond + phase);
            const nanoseconds first = schedule.first(now);
            const nanoseconds next = schedule.next(now + 1ns);
            ASSERT_GE(2 * first, interval) << phase.count();
            ASSERT_LT(2 * first, 3 * interval) << phase.count();
            ASSERT_GE(5 * next, interval) << phase.count();
            ASSERT_LT(5 * next, 6 * interval) << phase.count();
        }
    }
}

}  // namespace

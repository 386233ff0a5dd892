// The decisions the layer makes once for every backend.
#include "platform/policy.h"

#include <gtest/gtest.h>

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

}  // namespace

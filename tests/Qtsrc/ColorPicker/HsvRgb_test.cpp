// HSV <-> RGB conversions over every hue sector, greys and wrapped hues.
#include <gtest/gtest.h>

#include "ColorPicker/HsvRgb.h"

namespace {

// One row of a conversion table: an HSV colour and the RGB colour it should match, with the hue in
// degrees and every other channel in 0..1.
struct HsvCase {
    float h, s, v;
    float r, g, b;
};

}  // namespace

TEST(HsvRgb, HsvToRgbCoversEverySectorAndWrapsTheHue)
{
    const HsvCase cases[] = {
        {0, 1, 1, 1, 0, 0},         {30, 1, 1, 1, 0.5f, 0},       {90, 1, 1, 0.5f, 1, 0},
        {120, 1, 1, 0, 1, 0},       {150, 1, 1, 0, 1, 0.5f},      {210, 1, 1, 0, 0.5f, 1},
        {270, 1, 1, 0.5f, 0, 1},    {330, 1, 1, 1, 0, 0.5f},      {30, 0.5f, 0.8f, 0.8f, 0.6f, 0.4f},
        {250, 0, 0.3f, 0.3f, 0.3f, 0.3f},  // grey: the hue does not matter
        {-1, 0, 0.5f, 0.5f, 0.5f, 0.5f},   // undefined hue of a grey
        {360, 1, 1, 1, 0, 0},       // red, not magenta
        {720, 1, 1, 1, 0, 0},       {390, 1, 1, 1, 0.5f, 0},      {-60, 1, 1, 1, 0, 1},
        {-30, 1, 1, 1, 0, 0.5f},
    };
    for (const HsvCase& c : cases) {
        // Every channel starts at -1, outside 0..1, so a channel the conversion never writes fails
        // the check instead of passing on a leftover value.
        float rgba[4] = {-1, -1, -1, -1};
        HsvToRgb(rgba, c.h, c.s, c.v);
        SCOPED_TRACE(testing::Message() << "h=" << c.h << " s=" << c.s << " v=" << c.v);
        EXPECT_NEAR(rgba[0], c.r, 1e-5f);
        EXPECT_NEAR(rgba[1], c.g, 1e-5f);
        EXPECT_NEAR(rgba[2], c.b, 1e-5f);
        // The fourth channel is alpha, and each case expects it set to exactly 1.
        EXPECT_EQ(rgba[3], 1.0f);
    }
}

TEST(HsvRgb, RgbToHsvGivesHueSaturationValueAndMinusOneForGreys)
{
    const HsvCase cases[] = {
        {0, 1, 1, 1, 0, 0},       {60, 1, 1, 1, 1, 0},      {120, 1, 1, 0, 1, 0},
        {180, 1, 1, 0, 1, 1},     {240, 1, 1, 0, 0, 1},     {300, 1, 1, 1, 0, 1},
        {330, 1, 1, 1, 0, 0.5f},  {30, 0.5f, 0.8f, 0.8f, 0.6f, 0.4f},
        {-1, 0, 0, 0, 0, 0},      {-1, 0, 0.5f, 0.5f, 0.5f, 0.5f},  {-1, 0, 1, 1, 1, 1},
    };
    for (const HsvCase& c : cases) {
        // 99 lies outside every output range, so an output the call leaves unwritten shows up as a
        // failure.
        float h = 99, s = 99, v = 99;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        SCOPED_TRACE(testing::Message() << "rgb=" << c.r << "," << c.g << "," << c.b);
        // The hue gets a looser tolerance than saturation and value because it is measured in
        // degrees up to 360, not in 0..1.
        EXPECT_NEAR(h, c.h, 1e-3f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
    }
}

TEST(HsvRgb, RoundTripKeepsTheColour)
{
    // The hues run 5, 22, ... 345, and none is a multiple of 60, so no case sits on a sector
    // boundary. Saturation 0.7 keeps every colour off grey, where the hue would come back as -1.
    for (float h = 5; h < 360; h += 17) {
        float rgba[4];
        HsvToRgb(rgba, h, 0.7f, 0.9f);
        float h2, s2, v2;
        RgbToHsv(rgba[0], rgba[1], rgba[2], h2, s2, v2);
        EXPECT_NEAR(h2, h, 1e-3f);
        EXPECT_NEAR(s2, 0.7f, 1e-5f);
        EXPECT_NEAR(v2, 0.9f, 1e-5f);
    }
}

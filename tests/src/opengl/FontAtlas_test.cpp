// The glyph atlas without GL: shelf packing, the texels of the three kinds,
// the blur, the per-code tables, and the real font's glyphs against
// FreeType's own metrics.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "opengl/FontAtlas.h"
#include "support/FontTestSupport.h"

using namespace OGLFT;

namespace {

// Synthetic glyphs: every code width x rows, coverage 1 + the pixel index,
// bottom at top - rows.
GlyphSource BoxGlyphs(int width, int rows, std::function<int(int)> top = [](int) { return 0; })
{
    return [=](int code, GlyphImage& g) {
        g.left = 1;
        g.top = top(code);
        g.width = width;
        g.rows = rows;
        g.advanceX = width + 3;
        g.advanceY = 0;
        g.coverage.resize(size_t(width) * rows);
        for (size_t i = 0; i < g.coverage.size(); ++i) g.coverage[i] = uint8_t(1 + i % 200);
        return GlyphStatus::Loaded;
    };
}

const uint8_t* Texel(const AtlasImage& image, int x, int y) { return &image.rgba[(size_t(y) * kAtlasSize + x) * 4]; }

}  // namespace

TEST(ShelfPacker, FillsRowsLeftToRightThenStops)
{
    struct Step {
        int w, h;
        bool placed;
        int x, y;
    };
    const std::vector<std::vector<Step>> runs = {
        // x + width + 2 may reach 512 exactly; one more pixel opens a new row
        // below the tallest glyph of the row.
        {{100, 20, true, 0, 0}, {300, 30, true, 102, 0}, {106, 10, true, 404, 0}, {1, 5, true, 0, 32}},
        {{510, 7, true, 0, 0}, {10, 9, true, 0, 9}, {498, 3, true, 12, 9}, {1, 1, true, 0, 20}},
        // Full once y + height > 512; later rectangles are refused even when small.
        {{510, 100, true, 0, 0}, {510, 100, true, 0, 102}, {510, 100, true, 0, 204}, {510, 100, true, 0, 306},
         {510, 104, true, 0, 408}, {510, 1, false, 0, 0}, {1, 1, false, 0, 0}},
        {{10, 512, true, 0, 0}, {10, 512, true, 12, 0}, {500, 1, false, 0, 0}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        ShelfPacker packer;
        for (size_t i = 0; i < runs[r].size(); ++i) {
            const Step& s = runs[r][i];
            int x = -1, y = -1;
            ASSERT_EQ(packer.Place(s.w, s.h, x, y), s.placed) << "run " << r << " step " << i;
            if (s.placed) {
                EXPECT_EQ(std::make_pair(x, y), std::make_pair(s.x, s.y)) << "run " << r << " step " << i;
            }
        }
    }
}

TEST(AtlasTexels, OfTheThreeKinds)
{
    GlyphImage g;
    g.width = 5;
    g.rows = 1;
    g.coverage = {0, 1, 64, 128, 255};
    const std::vector<uint8_t> plain = PlainTexels(g);
    const uint8_t gamma[5] = {0, 0, 32, 90, 254};  // trunc(256 d sqrt(d)), d = C / 256
    for (int i = 0; i < 5; ++i)
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(plain[4 * i + ch], gamma[i]) << i;
    const std::vector<uint8_t> small = SmallTexels(g);
    for (int i = 0; i < 5; ++i) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(small[4 * i + ch], i == 0 ? 0 : 255) << i;
        EXPECT_EQ(small[4 * i + 3], g.coverage[size_t(i)]) << i;
    }
}

TEST(AtlasTexels, ShadowIsAShiftedWhiteCopyOverABlackGlyphThenBlurred)
{
    GlyphImage g;
    g.width = g.rows = 5;
    g.coverage = {0, 0, 0,   0, 77,  //
                  0, 255, 255, 0, 0,   //
                  0, 255, 100, 0, 0,   //
                  0, 0,   0,   0, 0,   //
                  0, 0,   0,   0, 0};
    const std::vector<uint8_t> t = ShadowTexels(g);
    const auto at = [&](int row, int col) {
        const uint8_t* p = &t[(size_t(row) * 5 + col) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Before the blur: (0, 0, 0, C) except the white copy of the solid
    // (>= 250) texels one pixel right and down at (2, 2), (2, 3) and (3, 2).
    EXPECT_EQ(at(1, 1), (std::vector<int>{0, 0, 0, (255 + 255 + 255) / 5}));
    EXPECT_EQ(at(2, 2), (std::vector<int>{153, 153, 153, 255}));
    EXPECT_EQ(at(3, 3), (std::vector<int>{102, 102, 102, 102}));
    EXPECT_EQ(at(1, 2), (std::vector<int>{51, 51, 51, (255 + 255 + 255) / 5}));
    // The border keeps its unblurred values.
    EXPECT_EQ(at(0, 4), (std::vector<int>{0, 0, 0, 77}));
    EXPECT_EQ(at(3, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(4, 2), (std::vector<int>{0, 0, 0, 0}));
}

TEST(AtlasTexels, BlurLeavesTinyImagesAlone)
{
    for (const auto& size : {std::make_pair(1, 1), std::make_pair(2, 5), std::make_pair(5, 2)}) {
        std::vector<uint8_t> image(size_t(size.first) * size.second * 4);
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37);
        const std::vector<uint8_t> before = image;
        BlurRGBA(image.data(), size.first, size.second);
        EXPECT_EQ(image, before) << size.first << "x" << size.second;
    }
}

TEST(PackAtlas, PlacesGlyphsAndStopsWhenFull)
{
    AtlasImage image;
    // 100 x 100 glyphs: five per row, five rows, so codes 32 to 56 fit.
    ASSERT_TRUE(PackAtlas(AtlasKind::Small, BoxGlyphs(100, 100), image));
    const AtlasTables& t = image.tables;
    EXPECT_EQ(image.firstDropped, 57);
    const struct {
        int code, x, y;
    } placed[] = {{32, 0, 0}, {33, 102, 0}, {36, 408, 0}, {37, 0, 102}, {56, 408, 408}};
    for (const auto& p : placed) {
        EXPECT_FLOAT_EQ(t.uLeft[p.code], p.x / 512.0f) << p.code;
        EXPECT_FLOAT_EQ(t.uRight[p.code], (p.x + 100) / 512.0f) << p.code;
        EXPECT_FLOAT_EQ(t.vTop[p.code], p.y / 512.0f) << p.code;
        EXPECT_FLOAT_EQ(t.vBottom[p.code], (p.y + 100) / 512.0f) << p.code;
        EXPECT_EQ(t.width[p.code], 100);
        EXPECT_EQ(t.advance[p.code][0], 103);
        // Top-left and bottom-right texels of the glyph (coverage 1 and 1 + 9999 % 200).
        EXPECT_EQ(Texel(image, p.x, p.y)[3], 1) << p.code;
        EXPECT_EQ(Texel(image, p.x + 99, p.y + 99)[3], 1 + 9999 % 200) << p.code;
    }
    EXPECT_EQ(Texel(image, 100, 0)[3], 0);  // the gap stays empty
    // The glyph that no longer fitted keeps its metrics but no rectangle.
    EXPECT_EQ(t.width[57], 100);
    EXPECT_EQ(t.advance[57][0], 103);
    EXPECT_EQ(t.uRight[57], 0);
    EXPECT_EQ(t.vBottom[57], 0);
    // Later codes and those below 32 or at 255 stay zero.
    for (int c : {0, 10, 31, 58, 100, 254, 255})
        EXPECT_TRUE(t.width[c] == 0 && t.height[c] == 0 && t.advance[c][0] == 0 && t.uRight[c] == 0 && t.left[c] == 0)
            << c;
}

TEST(PackAtlas, ShiftsBottomsSoTheLowestIsZero)
{
    const struct {
        const char* name;
        std::function<int(int)> top;
        int bottom32, bottom40;
    } cases[] = {
        // Rows 4: bottom = top - 4; code 40 reaches lowest (-7), so all move up by 7.
        {"descender", [](int c) { return c == 40 ? -3 : 6; }, 2 + 7, -7 + 7},
        // Everything on or above the baseline: unchanged.
        {"no descender", [](int c) { return c == 40 ? 4 : 9; }, 5, 0},
    };
    for (const auto& c : cases) {
        AtlasImage image;
        ASSERT_TRUE(PackAtlas(AtlasKind::Plain, BoxGlyphs(3, 4, c.top), image));
        EXPECT_EQ(image.tables.bottom[32], c.bottom32) << c.name;
        EXPECT_EQ(image.tables.bottom[40], c.bottom40) << c.name;
        EXPECT_EQ(image.tables.bottom[31], 0) << c.name;
        EXPECT_EQ(image.firstDropped, -1) << c.name;
    }
}

TEST(PackAtlas, CodesWithoutGlyphStayEmptyAndFailuresStopOnlyTheShadowBuild)
{
    const GlyphSource box = BoxGlyphs(4, 4);
    const GlyphSource source = [&](int code, GlyphImage& g) {
        if (code == 33) return GlyphStatus::NoGlyph;
        if (code == 34) return GlyphStatus::Failed;
        return box(code, g);
    };
    for (const AtlasKind kind : {AtlasKind::Plain, AtlasKind::Small}) {
        AtlasImage image;
        ASSERT_TRUE(PackAtlas(kind, source, image));
        EXPECT_EQ(image.failedCode, -1);
        for (int c : {33, 34}) EXPECT_TRUE(image.tables.advance[c][0] == 0 && image.tables.uRight[c] == 0) << c;
        // Nothing was reserved for them: code 35 follows code 32 directly.
        EXPECT_FLOAT_EQ(image.tables.uLeft[35], 6 / 512.0f);
        EXPECT_EQ(image.tables.width[254], 4);
    }
    AtlasImage image;
    EXPECT_FALSE(PackAtlas(AtlasKind::Shadow, source, image));
    EXPECT_EQ(image.failedCode, 34);
}

TEST(PackAtlas, RealFontMatchesFreeTypesMetrics)
{
    for (const auto& size : {std::make_pair(32.0f, AtlasKind::Plain), std::make_pair(10.0f, AtlasKind::Small)}) {
        FtSizedFace face(kTestFontFile, size.first, 100);
        ASSERT_NE(face.face, nullptr);
        AtlasImage image;
        ASSERT_TRUE(PackAtlas(size.second, FreeTypeGlyphSource(face.face), image));
        const AtlasTables& t = image.tables;
        const int last = image.firstDropped < 0 ? 254 : image.firstDropped;
        const int lowest = face.LowestBottom(unsigned(last));
        ASSERT_LT(lowest, 0);
        std::string emptied;
        for (int c = 32; c <= 254; ++c) {
            const FtGlyphMetrics m = face.Glyph(unsigned(c));
            if (c > last || !m.found) {
                EXPECT_EQ(t.advance[c][0], 0) << c;
                EXPECT_EQ(t.width[c], 0) << c;
                if (m.found) emptied += " " + std::to_string(c);
                continue;
            }
            EXPECT_EQ(t.left[c], m.left) << c;
            EXPECT_EQ(t.bottom[c], m.top - m.rows - lowest) << c;
            EXPECT_EQ(t.width[c], m.width) << c;
            EXPECT_EQ(t.height[c], m.rows) << c;
            EXPECT_EQ(t.advance[c][0], m.advance) << c;
            EXPECT_EQ(t.advance[c][1], 0) << c;
            if (c < last) {
                EXPECT_FLOAT_EQ((t.uRight[c] - t.uLeft[c]) * 512, float(m.width)) << c;
            }
        }
        // Latin-1 letters have their own glyphs.
        EXPECT_GT(t.advance[0xE9][0], 0);
        printf("%g pt: codes left empty because the atlas filled up:%s\n", size.first,
               emptied.empty() ? " none" : emptied.c_str());
        if (size.second == AtlasKind::Small) {
            EXPECT_EQ(image.firstDropped, -1);
        }
    }
}

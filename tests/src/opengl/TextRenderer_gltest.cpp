// The atlas font under GL: real fonts, measuring, and the pixels each drawing
// operation lights (white text on black, one atlas pixel per window pixel),
// with FreeType's own metrics as the oracle.
#include <GL/glew.h>

#include <string>

#include <gtest/gtest.h>

#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "support/FontTestSupport.h"
#include "support/GlTestSupport.h"

namespace {

// The font under test and the FreeType oracle are built with the same point size and resolution,
// so their metrics agree.
constexpr float kLarge = 32;
constexpr int kResolution = 100;

class TextGl : public ::testing::Test {
protected:
    // The shared state cache is saved before anything touches it and restored in TearDown. The
    // setup goes through the cache functions so that the cache and GL agree for the code under
    // test.
    void SetUp() override
    {
        m_savedState = g_glState;
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        gl.Clear();
        // Window pixels, texturing and alpha blending, white text.
        GLStateReset();
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateDisable(GL_DEPTH_TEST);
        GLStateEnable(GL_TEXTURE_2D);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLBegin2D();
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        // GLEnd2D pairs with the GLBegin2D in SetUp. The error check comes after it, so errors
        // from both the test body and the teardown are counted.
        GLEnd2D();
        EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
        g_glState = m_savedState;
    }

    // The drawn pixels' bounding box should match the expected one to a pixel.
    static void ExpectNear(const QRect& lit, const QRect& expected, const std::string& what)
    {
        // QRect's right and bottom are inclusive, but both rectangles are built the same way, so
        // their edges compare directly.
        EXPECT_LE(std::abs(lit.left() - expected.left()), 1) << what;
        EXPECT_LE(std::abs(lit.right() - expected.right()), 1) << what;
        EXPECT_LE(std::abs(lit.top() - expected.top()), 1) << what;
        EXPECT_LE(std::abs(lit.bottom() - expected.bottom()), 1) << what;
    }

    int LowestBottom(const OGLFT::FastTexture& font) const
    {
        // A FirstDroppedCode below 0 means the font kept every code, so the oracle scans up to
        // 254; otherwise the scan is bounded by the first dropped code. The result is the deepest
        // glyph bottom relative to the baseline, which is negative when any glyph descends.
        return oracle.LowestBottom(font.FirstDroppedCode() < 0 ? 254u : unsigned(font.FirstDroppedCode()));
    }

    GlTestContext gl{256, 160};
    FtSizedFace oracle{kTestFontFile, kLarge, kResolution};
    OGLFT::FastTexture font{kTestFontFile, false, false, false, kLarge, kResolution};

private:
    GLStateCache m_savedState;
};

}  // namespace

TEST_F(TextGl, RealFontsAreValidWithTheFaceSizesLineHeight)
{
    const struct {
        bool shadow, small;
        float points;
    } fonts[] = {{false, false, 32}, {true, false, 32}, {false, true, 10}};
    for (const auto& f : fonts) {
        OGLFT::FastTexture built(kTestFontFile, f.shadow, false, f.small, f.points, kResolution);
        const FtSizedFace face(kTestFontFile, f.points, kResolution);
        ASSERT_TRUE(built.Valid()) << f.points;
        EXPECT_TRUE(built.Drawable()) << f.points;
        // The expected line height is the face's scaled metrics height, integer-divided by 72.
        EXPECT_EQ(built.LineHeight(), int(face.face->size->metrics.height / 72)) << f.points;
        EXPECT_EQ(built.FaceCount(), 1);
        // A 512 x 512 texture with its whole mipmap chain.
        glBindTexture(GL_TEXTURE_2D, built.AtlasTexture());
        GLint width = 0, last = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        // 512 >> 9 = 1, so a level 9 of width 1 means all ten mipmap levels exist.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &last);
        EXPECT_EQ(width, 512);
        EXPECT_EQ(last, 1);
    }
    // Some glyph of the test font reaches below the baseline; the drawing tests rely on this for
    // their bottom shift.
    EXPECT_EQ(LowestBottom(font) < 0, true);
}

TEST_F(TextGl, MeasuresAdvancesAndLines)
{
    const int lh = font.LineHeight();
    ASSERT_GT(lh, 0);
    const auto adv = [&](unsigned c) { return float(oracle.Glyph(c).advance); };
    const float abcd = adv('a') + adv('b') + adv('c') + adv('d');
    const float k = 20.0f / lh;
    // Sizes -1 and 0 measure in pixel units, while 20 scales everything by 20 / lh. The box runs
    // from the first line's top at lh down to -(lines - 1) * lh, so a trailing newline adds a line
    // and ends the second case at -2 lh. Codes below 32 and 255 add no width, a tab adds none, and
    // 0x7f and 0xE9 add their advances.
    const struct {
        float size;
        const char* text;
        Box3f expected;
    } cases[] = {
        {-1, "ab\nabcd", Box3f(0, -lh, 0, abcd, lh, 0)},
        {0, "abcd\nab\n", Box3f(0, -2 * lh, 0, abcd, lh, 0)},
        {20, "ab\nabcd", Box3f(0, -lh * k, 0, abcd * k, lh * k, 0)},
        {-1, "", Box3f(0, 0, 0, 0, lh, 0)},
        {-1, "\x01\x1f\xff", Box3f(0, 0, 0, 0, lh, 0)},
        {-1, "a\tb\x7f", Box3f(0, 0, 0, adv('a') + adv('b') + adv(0x7f), lh, 0)},
        {-1, "\xe9", Box3f(0, 0, 0, adv(0xE9), lh, 0)},
    };
    for (const auto& c : cases) {
        const Box3f b = font.Measure(c.size, c.text);
        EXPECT_FLOAT_EQ(b.minX, c.expected.minX) << c.text;
        EXPECT_FLOAT_EQ(b.minY, c.expected.minY) << c.text;
        EXPECT_FLOAT_EQ(b.maxX, c.expected.maxX) << c.text;
        EXPECT_FLOAT_EQ(b.maxY, c.expected.maxY) << c.text;
        EXPECT_EQ(b.minZ, 0);
        EXPECT_EQ(b.maxZ, 0);
    }
    // A positive advance keeps the 0xE9 case from passing with zero width.
    EXPECT_GT(adv(0xE9), 0);
}

TEST_F(TextGl, DrawLightsFreeTypesGlyphRectangle)
{
    const int lowest = LowestBottom(font);
    for (const unsigned code : {unsigned('H'), 0xE9u, unsigned('g')}) {
        gl.Clear();
        const FtGlyphMetrics m = oracle.Glyph(code);
        const char text[2] = {char(code), 0};
        font.Draw(20, 30, 0, -1, text);
        // The pen y is the bottom of the line, with the baseline -lowest above it. The bitmap's
        // bottom is therefore 30 + top - rows - lowest, where lowest is negative.
        const QRect expected(20 + m.left, 30 + m.top - m.rows - lowest, m.width, m.rows);
        ExpectNear(gl.LitRect(), expected, text);
    }
    // Codes below 32, 127's neighbours without glyphs and 255 neither draw
    // nor move the pen.
    gl.Clear();
    font.Draw(20, 30, 0, -1, "H");
    const std::vector<GlRgba> alone = gl.ReadAll();
    gl.Clear();
    font.Draw(20, 30, 0, -1, "\x01\x1f\xff\x81H\x02");
    EXPECT_TRUE(gl.ReadAll() == alone);
    // Size 0 draws only degenerate quads.
    gl.Clear();
    // Unlike Measure, where size 0 means pixel units, Draw scales the glyphs by 0.
    font.Draw(20, 30, 0, 0, "HHH\nH");
    EXPECT_EQ(gl.LitCount(), 0);
}

TEST_F(TextGl, DrawRightEndsEveryLineAtXWithTheLastLineOnTop)
{
    const int lh = font.LineHeight();
    const FtGlyphMetrics h = oracle.Glyph('H');
    const int x = 200, y = 80;
    font.DrawRight(x, y, 0, float(lh), "HHH\nH");  // size = line height: pixel units
    const int bottomShift = -LowestBottom(font);
    // The line ends with its pen at x, so the last H's ink ends at x - advance + left + width.
    const int rightEdge = x - h.advance + h.left + h.width;
    // The last line sits at y, the first one line below.
    const QRect upper(rightEdge - h.width, y + bottomShift, h.width, h.rows);
    // Three H span two advances plus one glyph width.
    const QRect lower(rightEdge - 2 * h.advance - h.width, y - lh + bottomShift, 2 * h.advance + h.width, h.rows);
    ExpectNear(gl.LitRect(), upper | lower, "both lines");
    int upperLit = 0, lowerLit = 0;
    const std::vector<GlRgba> px = gl.ReadAll();
    for (int row = 0; row < gl.Height(); ++row)
        for (int col = 0; col < gl.Width(); ++col)
            if (px[size_t(row) * gl.Width() + col].r > 0) (row >= y ? upperLit : lowerLit) += 1;
    EXPECT_GT(upperLit, 0);
    EXPECT_NEAR(double(lowerLit) / upperLit, 3.0, 0.1);  // three H below, one above
}

TEST_F(TextGl, DrawCenteredStartsHalfTheBoxLeftAndBelow)
{
    const int lh = font.LineHeight();
    const float advance = float(oracle.Glyph('H').advance);
    // DrawCentered must match, pixel for pixel, a Draw shifted half the H advance left and half
    // the line height down. Size -1 there equals lh here.
    font.DrawCentered(100, 80, 0, float(lh), "H");
    const QRect centred = gl.LitRect();
    EXPECT_LE(std::abs(centred.center().x() - 100), 2);
    const std::vector<GlRgba> image = gl.ReadAll();
    gl.Clear();
    font.Draw(100 - advance / 2, 80 - lh / 2.0f, 0, -1, "H");
    EXPECT_TRUE(gl.ReadAll() == image);
}

TEST_F(TextGl, ARunOfTextsLightsWhatTheSingleCallsLight)
{
    const float lh = float(font.LineHeight());
    const std::vector<GlRgba> none = gl.ReadAll();
    // BeginRuns succeeds on a valid font. The runs between it and EndRuns must light exactly what
    // the separate Draw and DrawRight calls light, with the run whose last flag is true drawn
    // right-aligned.
    ASSERT_TRUE(font.BeginRuns(false));
    font.AddRun(10, 100, 0, lh, "Left\ntwo", false);
    font.AddRun(240, 30, 0, lh, "Right", true);
    font.EndRuns();
    const std::vector<GlRgba> run = gl.ReadAll();
    EXPECT_FALSE(run == none);
    gl.Clear();
    font.Draw(10, 100, 0, lh, "Left\ntwo");
    font.DrawRight(240, 30, 0, lh, "Right");
    EXPECT_TRUE(gl.ReadAll() == run);
    // The boxes the boxed calls fill.
    EXPECT_EQ(font.BoxOf(30, 40, 0, lh, "H", false), font.Measure(lh, "H").Translated(Vec3f(30, 40, 0)));
    EXPECT_EQ(font.BoxOf(200, 40, 0, lh, "H", true), Box3f(200 - font.Measure(lh, "H").Width(), 40, 0, 200, 40 + lh, 0));
}

TEST_F(TextGl, BoxedTextFillsItsMeasuredBox)
{
    const int lh = font.LineHeight();
    const int advance = oracle.Glyph('H').advance;
    const float white[4] = {1, 1, 1, 1};
    const float red[4] = {1, 0, 0, 0};  // alpha 0: the text over it keeps its colour
    // The text goes 0.01 in front of the box: inside the overlay's depth range.
    const float z = -0.5f;
    // The returned box is one H advance wide and one line high, and flat at z.
    EXPECT_EQ(font.DrawBoxed(30, 40, z, float(lh), "H", white, red), Box3f(30, 40, z, 30 + advance, 40 + lh, z));
    EXPECT_EQ(gl.LitRect(), QRect(30, 40, advance, lh));
    // The corner holds the box colour as given, alpha 0 included, so the box is not blended onto
    // the black background.
    EXPECT_EQ(gl.Pixel(30, 40), (GlRgba{255, 0, 0, 0}));
    // The text over the box: full coverage gives 254 of white.
    int text = 0;
    for (const GlRgba& p : gl.ReadAll()) text += p.r == 255 && p.g >= 250 && p.b >= 250;
    EXPECT_GT(text, 50);
    // After DrawBoxed, texturing and blending are on in both the cache and GL.
    EXPECT_TRUE(g_glState.enabled[kCapTexture2D] && glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(g_glState.enabled[kCapBlend] && glIsEnabled(GL_BLEND));

    gl.Clear();
    EXPECT_EQ(font.DrawBoxedRight(200, 40, z, float(lh), "H", white, red),
              Box3f(200 - advance, 40, z, 200, 40 + lh, z));
    EXPECT_EQ(gl.LitRect(), QRect(200 - advance, 40, advance, lh));

    // An empty text has a box of zero width; size 0 right-aligned draws nothing.
    gl.Clear();
    EXPECT_EQ(font.DrawBoxed(30, 40, z, float(lh), "", white, red).Width(), 0);
    // Right-aligned at size 0, the call returns the empty Box3f rather than a zero-width box at
    // the pen.
    EXPECT_EQ(font.DrawBoxedRight(200, 40, z, 0, "H", white, red), Box3f());
    EXPECT_EQ(gl.LitCount(), 0);
}

TEST_F(TextGl, FontWithoutFileDrawsNothingAndDeletesNothing)
{
    GLuint before = 0;
    glGenTextures(1, &before);
    // A fresh texture is bound first, to show whether the failed font's destructor deletes the
    // texture that happens to be bound.
    glBindTexture(GL_TEXTURE_2D, before);
    {
        OGLFT::FastTexture missing("/nonexistent/Arial.TTF", false, false, false, kLarge, kResolution);
        ASSERT_FALSE(missing.Valid());
        const float colour[4] = {1, 1, 1, 1};
        missing.Draw(20, 30, 0, -1, "H");
        missing.DrawCentered(100, 80, 0, 50, "H");
        missing.DrawRight(200, 80, 0, 50, "H");
        EXPECT_FALSE(missing.BeginRuns(true));
        EXPECT_EQ(missing.DrawBoxed(20, 30, 0, 50, "H", colour, colour), Box3f());
        EXPECT_EQ(missing.DrawBoxedRight(200, 30, 0, 50, "H", colour, colour), Box3f());
        EXPECT_EQ(gl.LitCount(), 0);
    }
    EXPECT_TRUE(glIsTexture(before));
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1);  // it made no texture either
    glDeleteTextures(1, &before);
    glDeleteTextures(1, &after);
}

TEST_F(TextGl, BaseClassBoxesFollowTheGlyphs)
{
    // Unscaled control boxes of the face, advances in font units / 64.
    const OGLFT::BBox h = font.BoxOfChar('H');
    const OGLFT::BBox hh = font.BoxOfChars("HH");
    EXPECT_GT(h.xMax, h.xMin);
    EXPECT_GT(h.advanceX, 0);
    EXPECT_FLOAT_EQ(hh.advanceX, 2 * h.advanceX);
    // The box of two H ends one advance plus one H's xMax from the origin, because the second
    // glyph's box is shifted by the first one's advance.
    EXPECT_FLOAT_EQ(hh.xMax, h.advanceX + h.xMax);
    const OGLFT::BBox direct = font.BoxOfCharsDirect("HH");
    EXPECT_FLOAT_EQ(direct.xMax, hh.xMax);
    // The QString holding U+00E9 measures like the byte 0xE9. MeasureFormatted measures the number
    // as the pattern formats it, here "11".
    EXPECT_FLOAT_EQ(font.BoxOfQString("H\u00e9").advanceX, font.BoxOfCharsDirect("H\xe9").advanceX);
    EXPECT_FLOAT_EQ(font.MeasureFormatted("%.0f", 11).advanceX, font.BoxOfChars("11").advanceX);
    EXPECT_EQ(font.BoxOfChars("").advanceX, 0);
}

TEST_F(TextGl, PerGlyphListDrawsTheGlyphInTheForegroundColour)
{
    // Foreground black, background transparent white: on white only the
    // glyph shows, dark, at its own bitmap offsets from the pen.
    gl.Clear(1, 1, 1, 1);
    // The glyph index comes from the oracle's own face, which BuildGlyphList renders into a
    // display list.
    const FT_UInt glyph = FT_Get_Char_Index(oracle.face, 'H');
    const GLuint list = font.BuildGlyphList(oracle.face, glyph);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(font.BuildGlyphList(oracle.face, glyph), list);  // cached
    glTranslatef(20, 30, 0);
    glCallList(list);
    // The translation is undone so the modelview is back as SetUp left it.
    glTranslatef(-20, -30, 0);
    QRect dark;
    const std::vector<GlRgba> px = gl.ReadAll();
    for (int y = 0; y < gl.Height(); ++y)
        for (int x = 0; x < gl.Width(); ++x)
            if (px[size_t(y) * gl.Width() + x].r < 128) dark |= QRect(x, y, 1, 1);
    const FtGlyphMetrics h = oracle.Glyph('H');
    ExpectNear(dark, QRect(20 + h.left, 30 + h.top - h.rows, h.width, h.rows), "glyph list");
    font.DropGlyphCaches();
    // DropGlyphCaches deletes the cached display list itself, not just the cache entry.
    EXPECT_FALSE(glIsList(list));
}

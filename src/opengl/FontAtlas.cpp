/*
 * Builds the text atlas in plain memory. PackAtlas asks a glyph source for codes 32 to 254 in
 * order, records each glyph's metrics, places it with a shelf packer and copies texels shaped for
 * the requested kind into the 512-square image. FreeTypeGlyphSource supplies the coverage bytes
 * from a FreeType face. The packer keeps its cursor between calls, so one packer serves one atlas
 * and glyphs land in code order.
 */
#include "opengl/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OGLFT {

// The tables are plain arrays of numbers, so zeroing the whole object zeroes every code's entries
// at once.
void AtlasTables::Clear() { std::memset(this, 0, sizeof *this); }

bool ShelfPacker::Place(int width, int height, int& x, int& y)
{
    if (m_full) return false;
    // Wraps to a new row when the glyph plus its gap passes the right edge; at m_x 500 a 12-wide
    // glyph needs 514 > 512, so it starts the next row at x 0.
    if (m_x + width + kAtlasGap > kAtlasSize) {
        m_y += m_rowHeight + kAtlasGap;
        m_x = 0;
        m_rowHeight = 0;
    }
    // Checked after wrapping; once set, m_full makes every later call fail, even for a rectangle
    // small enough to fit.
    if (m_y + height > kAtlasSize) {
        m_full = true;
        return false;
    }
    x = m_x;
    y = m_y;
    m_rowHeight = std::max(m_rowHeight, height);
    m_x += width + kAtlasGap;
    return true;
}

std::vector<uint8_t> PlainTexels(const GlyphImage& g)
{
    std::vector<uint8_t> out(g.coverage.size() * 4);
    for (size_t i = 0; i < g.coverage.size(); ++i) {
        // A gamma curve that thins the anti-aliased edge; full coverage gives 254.
        const float d = g.coverage[i] / 256.0f;
        // Coverage 64 gives d 0.25, sqrt 0.5 and v = 256 * 0.125 = 32, well below the linear 64.
        const uint8_t v = uint8_t(256.0f * d * std::sqrt(d));
        std::fill_n(&out[4 * i], 4, v);
    }
    return out;
}

std::vector<uint8_t> SmallTexels(const GlyphImage& g)
{
    std::vector<uint8_t> out(g.coverage.size() * 4);
    for (size_t i = 0; i < g.coverage.size(); ++i) {
        const uint8_t c = g.coverage[i];
        // Colour is full white wherever there is any coverage, so only alpha carries the
        // anti-aliased edge.
        std::fill_n(&out[4 * i], 3, c > 0 ? 255 : 0);
        out[4 * i + 3] = c;
    }
    return out;
}

std::vector<uint8_t> ShadowTexels(const GlyphImage& g)
{
    std::vector<uint8_t> out(g.coverage.size() * 4);
    for (int k = 0; k < g.rows; ++k)
        for (int l = 0; l < g.width; ++l) {
            // s reads the pixel one row up and one column left, which draws a copy of the glyph
            // shifted one pixel right and down; the top row and left column get 0.
            const uint8_t s = (k > 0 && l > 0) ? g.coverage[size_t(k - 1) * g.width + (l - 1)] : 0;
            uint8_t* t = &out[(size_t(k) * g.width + l) * 4];
            if (s >= 250) {
                std::fill_n(t, 4, s);
            } else {
                std::fill_n(t, 3, 0);
                t[3] = g.coverage[size_t(k) * g.width + l];
            }
        }
    BlurRGBA(out.data(), g.width, g.rows);
    return out;
}

void BlurRGBA(uint8_t* rgba, int width, int height)
{
    if (width < 3 || height < 3) return;
    // Neighbours are read from this copy, so each mean uses unsmoothed values rather than ones
    // already blurred in this pass.
    const std::vector<uint8_t> src(rgba, rgba + size_t(width) * height * 4);
    const auto at = [&](int row, int col, int ch) { return int(src[(size_t(row) * width + col) * 4 + ch]); };
    for (int r = 1; r < height - 1; ++r)
        for (int c = 1; c < width - 1; ++c)
            for (int ch = 0; ch < 4; ++ch)
                rgba[(size_t(r) * width + c) * 4 + ch] =
                    uint8_t((at(r, c, ch) + at(r - 1, c, ch) + at(r + 1, c, ch) + at(r, c - 1, ch) + at(r, c + 1, ch)) / 5);
}

bool PackAtlas(AtlasKind kind, const GlyphSource& source, AtlasImage& out)
{
    AtlasTables& t = out.tables;
    t.Clear();
    out.rgba.assign(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    out.firstDropped = -1;
    out.failedCode = -1;

    ShelfPacker packer;
    bool met[256] = {};
    int lowest = 0;
    GlyphImage g;
    for (int c = 32; c <= 254; ++c) {
        g = GlyphImage();
        const GlyphStatus status = source(c, g);
        // A code without a glyph leaves its table entries at zero and takes no atlas space.
        if (status == GlyphStatus::NoGlyph) continue;
        if (status == GlyphStatus::Failed) {
            // Plain and Small atlases skip a failed glyph; a shadow build stops here and returns
            // false with the image only partly filled.
            if (kind != AtlasKind::Shadow) continue;
            out.failedCode = c;
            return false;
        }
        met[c] = true;
        t.left[c] = g.left;
        t.bottom[c] = g.top - g.rows;
        t.width[c] = g.width;
        t.height[c] = g.rows;
        t.advance[c][0] = g.advanceX;
        t.advance[c][1] = g.advanceY;
        // lowest starts at 0, so only descenders lower it; a glyph with top 10 and 14 rows has
        // bottom -4, and the final shift then adds 4 to every recorded bottom.
        lowest = std::min(lowest, t.bottom[c]);

        int x = 0, y = 0;
        // The dropped code's metrics are already in the tables but its texture coordinates stay
        // zero; later codes are not recorded at all, and the build still returns true.
        if (!packer.Place(g.width, g.rows, x, y)) {
            out.firstDropped = c;
            break;
        }
        const std::vector<uint8_t> texels =
            kind == AtlasKind::Plain ? PlainTexels(g) : kind == AtlasKind::Small ? SmallTexels(g) : ShadowTexels(g);
        // Copies row by row because the atlas stride is kAtlasSize * 4 bytes while the glyph's is
        // width * 4.
        for (int row = 0; row < g.rows; ++row)
            std::memcpy(&out.rgba[(size_t(y + row) * kAtlasSize + x) * 4], &texels[size_t(row) * g.width * 4],
                        size_t(g.width) * 4);
        t.uLeft[c] = float(x) / kAtlasSize;
        t.uRight[c] = float(x + g.width) / kAtlasSize;
        // v is measured from the top row, matching the top-row-first image.
        t.vTop[c] = float(y) / kAtlasSize;
        t.vBottom[c] = float(y + g.rows) / kAtlasSize;
    }
    // The pen's y becomes the lowest descender line rather than the baseline.
    if (lowest < 0)
        for (int c = 32; c <= 254; ++c)
            if (met[c]) t.bottom[c] -= lowest;
    return true;
}

GlyphSource FreeTypeGlyphSource(FT_Face face)
{
    // The lambda keeps the raw face pointer, so the face must outlive the returned source.
    return [face](int code, GlyphImage& out) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        if (index == 0) return GlyphStatus::NoGlyph;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return GlyphStatus::Failed;
        FT_GlyphSlot slot = face->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return GlyphStatus::Failed;
        const FT_Bitmap& bm = slot->bitmap;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = int(bm.width);
        out.rows = int(bm.rows);
        // Advances are 26.6 fixed point; shifting by 6 drops the fraction, so 640 becomes 10
        // pixels.
        out.advanceX = int(slot->advance.x >> 6);
        out.advanceY = int(slot->advance.y >> 6);
        out.coverage.assign(size_t(out.width) * out.rows, 0);
        for (int r = 0; r < out.rows; ++r) {
            // Rows start at the signed pitch, which can be wider than the pixel width, so row
            // padding is skipped.
            const unsigned char* row = bm.buffer + ptrdiff_t(r) * bm.pitch;
            for (int c = 0; c < out.width; ++c)
                out.coverage[size_t(r) * out.width + c] =
                    bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] >> (7 - (c & 7))) & 1) * 255 : row[c];
        }
        return GlyphStatus::Loaded;
    };
}

int AtlasLineHeight(FT_Face face)
{
    if (!face || !face->size) return 0;
    return int(face->size->metrics.height / 72);
}

}  // namespace OGLFT

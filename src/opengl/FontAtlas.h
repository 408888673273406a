// The glyph atlas of the scene's text, made without GL: the glyphs of codes
// 32 to 254 are rendered, turned into RGBA texels, shelf-packed into one
// 512 x 512 image and described by per-code tables.  The font class uploads
// the finished image; everything here is plain memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace OGLFT {

constexpr int kAtlasSize = 512;
constexpr int kAtlasGap = 2;  // pixels between glyphs and between rows

enum class AtlasKind { Plain, Small, Shadow };

// One rendered glyph: offsets from the pen, coverage rows top to bottom.
struct GlyphImage {
    int left = 0, top = 0, width = 0, rows = 0;
    int advanceX = 0, advanceY = 0;  // whole pixels
    std::vector<uint8_t> coverage;   // rows x width bytes
};

enum class GlyphStatus { Loaded, NoGlyph, Failed };
// Renders the glyph of a character code.
using GlyphSource = std::function<GlyphStatus(int code, GlyphImage& out)>;

// Per-code tables, indexed by the unsigned 8-bit code; all zero for a code
// without a glyph in the atlas.
struct AtlasTables {
    int advance[256][2];
    float uRight[256], vBottom[256], uLeft[256], vTop[256];
    int left[256], bottom[256];
    int width[256], height[256];
    void Clear();
};

struct AtlasImage {
    AtlasTables tables;
    std::vector<uint8_t> rgba;  // kAtlasSize x kAtlasSize x 4, top row first
    int firstDropped = -1;      // the code that no longer fitted, -1 when all did
    int failedCode = -1;        // the shadow build stopped at this code
};

// Shelf packing, left to right and top to bottom.
class ShelfPacker {
public:
    // Position of a width x height rectangle; false once the atlas is full
    // (and for every rectangle after that).
    bool Place(int width, int height, int& x, int& y);

private:
    int m_x = 0, m_y = 0, m_rowHeight = 0;
    bool m_full = false;
};

// Texels of one glyph, width x rows RGBA, top row first.
std::vector<uint8_t> PlainTexels(const GlyphImage& g);   // gamma curve in all four channels
std::vector<uint8_t> SmallTexels(const GlyphImage& g);   // white where covered, alpha = coverage
std::vector<uint8_t> ShadowTexels(const GlyphImage& g);  // black glyph under a shifted white copy, blurred
// Each inner pixel becomes the truncated mean of itself and its four edge
// neighbours (taken before smoothing); the border keeps its values.
void BlurRGBA(uint8_t* rgba, int width, int height);

// Fills the image and tables from the glyphs of codes 32 to 254; bottom
// offsets are shifted so the lowest glyph bottom is 0.  False when a shadow
// build met a glyph that failed (the image is then incomplete).
bool PackAtlas(AtlasKind kind, const GlyphSource& source, AtlasImage& out);

// Glyphs of a FreeType face, rendered anti-aliased; a code the face has no
// glyph for is NoGlyph.
GlyphSource FreeTypeGlyphSource(FT_Face face);
// Atlas pixels per line of a sized face: its metrics height / 72, truncated.
int AtlasLineHeight(FT_Face face);

}  // namespace OGLFT

// The text tests' font and FreeType's own metrics as their oracle, read with
// a FreeType library of the test's own.
#pragma once

#include <algorithm>
#include <climits>

#include <ft2build.h>
#include FT_FREETYPE_H

// Named explicitly so that the metrics are reproducible (Arial's metric twin).
constexpr const char* kTestFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct FtGlyphMetrics {
    bool found = false;
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
};

struct FtSizedFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    FtSizedFace(const char* file, float points, int resolution)
    {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, file, 0, &face) != 0) {
            face = nullptr;
            return;
        }
        FT_Set_Char_Size(face, FT_F26Dot6(points * 64), FT_F26Dot6(points * 64), FT_UInt(resolution),
                         FT_UInt(resolution));
    }
    ~FtSizedFace()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FtSizedFace(const FtSizedFace&) = delete;
    FtSizedFace& operator=(const FtSizedFace&) = delete;

    // Rendered bitmap metrics of a character code.
    FtGlyphMetrics Glyph(unsigned code) const
    {
        FtGlyphMetrics m;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return m;
        m.found = true;
        m.left = face->glyph->bitmap_left;
        m.top = face->glyph->bitmap_top;
        m.width = int(face->glyph->bitmap.width);
        m.rows = int(face->glyph->bitmap.rows);
        m.advance = int(face->glyph->advance.x >> 6);
        return m;
    }
    // Lowest bitmap bottom (top - rows) over the codes 32 to last, 0 at most.
    int LowestBottom(unsigned last) const
    {
        int lowest = 0;
        for (unsigned c = 32; c <= last; ++c) {
            const FtGlyphMetrics m = Glyph(c);
            if (m.found) lowest = std::min(lowest, m.top - m.rows);
        }
        return lowest;
    }
};

// The scene's text renderer on FreeType: a font object packs the glyphs of
// codes 32 to 254 into one 512 x 512 texture when it is made and draws a
// string as one textured quad per character.  Strings are 8-bit (Latin-1,
// read as unsigned bytes); '\n' starts a new line; a drawing size is the
// height of one line in the caller's units.
#pragma once

#include <GL/glew.h>

#include <map>
#include <vector>

#include <QChar>
#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Math3D/Box3f.h"
#include "opengl/FontAtlas.h"

// Opened by a static initialiser before main, released at exit.
extern FT_Library g_ftLibrary;

// Opens g_ftLibrary with the given initialiser (the static initialiser passes
// FT_Init_FreeType).  On failure the error line goes to the standard error
// stream at once and the failure is kept for FreeTypeCheckStartup.
bool FreeTypeLibraryInit(FT_Error (*init)(FT_Library*));
// Called right after the application object exists: after a failed
// initialisation shows the same text in a message box and exits with code 1.
void FreeTypeCheckStartup();

namespace OGLFT {

// Box of the base-class measuring operations, in pixels.
struct BBox {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float advanceX = 0, advanceY = 0;
    // Union with another box placed at this box's advance; the advances add up.
    void Append(const BBox& next);
};

// "prefix%W.Pcsuffix" with one e, f, g or p conversion applied to the number.
QString FormatNumberPattern(const QString& pattern, double number);

// The faces of one font file at a point size and resolution.
class Face {
public:
    Face(const char* fontFile, float pointSize, int resolution);
    virtual ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool Valid() const { return m_valid; }
    int FaceCount() const { return int(m_faces.size()); }

    virtual void SetZRotation(float degrees) = 0;
    virtual float ZRotation() const = 0;
    virtual float FaceHeight() const = 0;
    virtual BBox MeasureFormatted(const QString& pattern, double number);
    virtual BBox BoxOfQString(const QString& text);
    virtual BBox BoxOfChars(const char* text);
    virtual BBox BoxOfQChar(QChar c) = 0;
    virtual BBox BoxOfChar(char c) = 0;
    virtual BBox BoxOfQStringDirect(const QString& text);
    virtual BBox BoxOfCharsDirect(const char* text);
    virtual GLuint BuildGlyphList(FT_Face face, FT_UInt glyph) = 0;
    virtual void DrawGlyphQuad(FT_Face face, FT_UInt glyph) = 0;
    virtual bool ApplyCharSize() = 0;
    virtual void DropGlyphCaches() = 0;
    virtual void UpdateRotationOffset() = 0;
    virtual void CreateGlyphTexture(FT_Face face, FT_UInt glyph) = 0;

protected:
    struct FaceEntry {
        FT_Face face;
        bool owned;
    };
    // The first face with a glyph for the code, and the glyph; null when none.
    FT_Face FaceForCode(FT_ULong code, FT_UInt& glyph) const;
    // Unscaled control box and advance of a code, without the virtuals.
    BBox DirectBox(FT_ULong code) const;

    std::vector<FaceEntry> m_faces;
    bool m_valid = true;
    float m_pointSize;
    int m_resolution;
    float m_foreground[4] = {0, 0, 0, 1};
    float m_background[4] = {1, 1, 1, 0};
    FT_UInt m_rotationGlyph = 0;
    FT_Face m_rotationFace = nullptr;
    float m_rotationOffset = 0;
    std::map<FT_UInt, GLuint> m_glyphLists;
};

// Adds rotation settings and per-glyph textures.
class Texture : public Face {
public:
    Texture(const char* fontFile, float pointSize, int resolution);
    ~Texture() override;

    void SetZRotation(float degrees) override;
    float ZRotation() const override { return m_rotationZ; }
    float FaceHeight() const override;
    BBox BoxOfChars(const char* text) override;
    BBox BoxOfQChar(QChar c) override;
    BBox BoxOfChar(char c) override;
    GLuint BuildGlyphList(FT_Face face, FT_UInt glyph) override;
    void DrawGlyphQuad(FT_Face face, FT_UInt glyph) override;
    bool ApplyCharSize() override;
    void DropGlyphCaches() override;
    void UpdateRotationOffset() override;

    // The first face's glyph for the character becomes the reference of
    // character rotation.
    void SetRotationGlyph(FT_ULong c);

protected:
    struct GlyphTexture {
        GLuint texture = 0;
        int left = 0, bottom = 0, width = 0, height = 0;
        float extentS = 0, extentT = 0;
        float advanceX = 0, advanceY = 0;
    };
    bool m_rotationOn = false;
    float m_rotationX = 0, m_rotationY = 0, m_rotationZ = 0;
    std::map<FT_UInt, GlyphTexture> m_glyphTextures;
};

// Per-glyph textures with alpha, coloured from background to foreground.
class TranslucentTexture : public Texture {
public:
    using Texture::Texture;
    void CreateGlyphTexture(FT_Face face, FT_UInt glyph) override;
};

// The atlas font: everything the scene draws and measures.
class FastTexture : public TranslucentTexture {
public:
    static constexpr GLuint kNoAtlas = 0xFFFFFFFF;

    // Opens the face and builds the atlas (the small one, the shadowed one
    // or the plain one); the caller checks Valid().
    FastTexture(const char* fontFile, bool shadow, bool nearest, bool small, float pointSize, int resolution);
    ~FastTexture() override;

    // Every operation below does nothing (and measures the zero box) on a font
    // that is not valid or has no usable atlas.
    // Extent at the size (pixels for size <= 0): (0, -lines below x line
    // height, 0, widest line, line height, 0).
    Box3f Measure(float size, const char* text) const;
    // A negative size draws in atlas pixels.
    void Draw(float x, float y, float z, float size, const char* text) const;
    // Starts half the measured box left of and below the point; each new line
    // starts again at x.
    void DrawCentered(float x, float y, float z, float size, const char* text) const;
    // Every line ends at x; the last line at y, earlier ones below it.
    void DrawRight(float x, float y, float z, float size, const char* text) const;
    // The measured box in the background colour, then the text in the text
    // colour just in front; both leave texturing and blending on and return
    // the box they filled, in the caller's units.
    Box3f DrawBoxed(float x, float y, float z, float size, const char* text, const float textColour[4],
                    const float background[4]) const;
    // The box ends at x; nothing for size 0.
    Box3f DrawBoxedRight(float x, float y, float z, float size, const char* text, const float textColour[4],
                         const float background[4]) const;
    // Many texts in one run of quads, each as Draw (or DrawRight, with
    // right) sends it: BeginRuns binds the atlas, filtered as Draw filters
    // or, with useNearestFlag, as the other drawing operations do, and opens
    // the run (false, and nothing to end, on a font that cannot draw);
    // AddRun adds one text; EndRuns closes the run.  Nothing else is drawn
    // in between.
    bool BeginRuns(bool useNearestFlag) const;
    void AddRun(float x, float y, float z, float size, const char* text, bool right) const;
    void EndRuns() const;
    // The box DrawBoxed (or DrawBoxedRight, with right) fills for the text,
    // and the state it then draws the text in (over the box, in the text
    // colour, texturing on); the text goes 0.01 in front of the box.
    Box3f BoxOf(float x, float y, float z, float size, const char* text, bool right) const;
    void BoxedTextState(const float textColour[4]) const;

    // Each returns the atlas texture, or -1 when the face has no glyph for 'A'.
    int BuildAtlas();
    int BuildSmallAtlas();
    // A glyph that cannot be loaded stops this build; the font is then built
    // plain so that its text stays readable.
    int BuildShadowAtlas();

    GLuint AtlasTexture() const { return m_atlas; }
    int LineHeight() const { return m_lineHeight; }
    const AtlasTables& Tables() const { return m_tables; }
    int FirstDroppedCode() const { return m_firstDropped; }
    bool Drawable() const { return m_valid && m_atlas != kNoAtlas && m_lineHeight > 0; }

private:
    int BuildAtlasOfKind(AtlasKind kind);
    void BindAtlas(bool useNearestFlag) const;
    void EmitQuad(unsigned char c, float px, float py, float z, float s) const;
    // The quads of a text inside an open run: from the pen at (x, y), each
    // new line starting again at lineX; or every line ending at x.
    void RunQuads(float x, float y, float lineX, float z, float s, const char* text) const;
    void RightRunQuads(float x, float y, float z, float s, const char* text) const;
    // Pen from (x, y); each new line starts again at lineX.
    void DrawRun(float x, float y, float lineX, float z, float s, const char* text, bool useNearestFlag) const;
    void DrawRightRun(float x, float y, float z, float s, const char* text, bool useNearestFlag) const;
    // Fills the box in the background colour and sets up for the text.
    void DrawBox(const Box3f& box, const float textColour[4], const float background[4]) const;

    GLuint m_atlas = kNoAtlas;
    int m_atlasWidth = 0, m_atlasHeight = 0;
    int m_lineHeight = 0;
    float m_inverseLineHeight = 0;
    AtlasTables m_tables;
    bool m_nearest = false;
    int m_firstDropped = -1;
};

}  // namespace OGLFT

// The scene's fonts (32 and 10 point); made by the GL start-up, null before.
extern OGLFT::FastTexture* g_fontLarge;
extern OGLFT::FastTexture* g_fontSmall;

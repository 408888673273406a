/*
 * Opens the FreeType library during static initialisation and reports a failure later, once a
 * message box can be shown. It measures text through a chain of faces and draws it in one of two
 * ways. Texture renders each glyph into its own texture and a display list that also carries the
 * rotation and the advance. FastTexture draws quads cut from one atlas texture. Data runs from a
 * FreeType face through a rendered glyph bitmap into a GL texture, then into lists or quads.
 * Cached lists and textures are dropped whenever the rotation or the rotation glyph changes, and
 * every GL call needs the creating context current.
 */
#include "opengl/TextRenderer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QRegularExpression>

#include FT_GLYPH_H

#include "opengl/GLStateCache.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

// Set only by FreeTypeLibraryInit on success, and reset to null by the owner's destructor at exit.
FT_Library g_ftLibrary = nullptr;
OGLFT::FastTexture* g_fontLarge = nullptr;
OGLFT::FastTexture* g_fontSmall = nullptr;

namespace {

// The same message goes to stderr during static initialisation and to a message box in
// FreeTypeCheckStartup.
const char* const kFreeTypeInitFailure = "Could not initialize the FreeType library. Exiting.";
bool s_freeTypeInitFailed = false;

// Opens the library before main and releases it at exit.  A message box
// cannot exist yet, so a failure is only recorded here.
struct FreeTypeLibraryOwner {
    // Runs while s_freeTypeLibraryOwner is initialised. Statics in other translation units are
    // initialised in an unspecified order, so their constructors cannot rely on g_ftLibrary.
    FreeTypeLibraryOwner() { FreeTypeLibraryInit(FT_Init_FreeType); }
    ~FreeTypeLibraryOwner()
    {
        // FT_Done_FreeType is called only when the library was opened. Clearing the pointer makes
        // later users see no library.
        if (g_ftLibrary && FT_Done_FreeType(g_ftLibrary) != 0) fputs("Could not terminate the FreeType library.\n", stderr);
        g_ftLibrary = nullptr;
    }
};
FreeTypeLibraryOwner s_freeTypeLibraryOwner;

// Smallest power of two not below n, and 1 for n <= 1. For example, 13 gives 16.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Private-use digits of the fraction form of FormatNumberPattern.
QString PrivateDigits(int n, ushort base)
{
    QString out;
    for (const QChar d : QString::number(n)) out += QChar(ushort(base + d.digitValue()));
    return out;
}

}  // namespace

// The init function is a parameter, so the static owner passes FT_Init_FreeType. On failure
// g_ftLibrary stays null and only the flag records the error.
bool FreeTypeLibraryInit(FT_Error (*init)(FT_Library*))
{
    FT_Library library = nullptr;
    if (init(&library) != 0) {
        fprintf(stderr, "%s\n", kFreeTypeInitFailure);
        fflush(stderr);
        s_freeTypeInitFailed = true;
        return false;
    }
    g_ftLibrary = library;
    return true;
}

// Call this once a message box can exist. It returns when initialisation succeeded, and otherwise
// shows the message and exits with status 1.
void FreeTypeCheckStartup()
{
    if (!s_freeTypeInitFailed) return;
    MainMessage(QString::fromLatin1(kFreeTypeInitFailure));
    std::exit(1);
}

namespace OGLFT {

// Places next at the current pen advance, widens the box to cover it, and sums the advances. For
// example, {x 0..10, advance 10} then {x 1..8, advance 9} gives x 0..18 and advance 19.
void BBox::Append(const BBox& next)
{
    xMin = std::min(xMin, advanceX + next.xMin);
    yMin = std::min(yMin, advanceY + next.yMin);
    xMax = std::max(xMax, advanceX + next.xMax);
    yMax = std::max(yMax, advanceY + next.yMax);
    advanceX += next.advanceX;
    advanceY += next.advanceY;
}

namespace {

// Union of the per-character boxes, each moved by the advances before it.
template <typename Chars, typename BoxOf>
BBox UnionOfBoxes(const Chars& chars, BoxOf boxOf)
{
    // An empty sequence returns this default box. The first box is copied rather than appended, so
    // the default extents never widen the union.
    BBox total;
    bool first = true;
    for (const auto c : chars) {
        const BBox b = boxOf(c);
        if (first)
            total = b;
        else
            total.Append(b);
        first = false;
    }
    return total;
}

// A null pointer is measured as empty text.
QByteArray Bytes(const char* text) { return QByteArray(text ? text : ""); }

}  // namespace

// Splits the pattern into a prefix, at most one conversion and a suffix, and turns %% into % in
// both texts. The regex is anchored, so a second conversion or a stray % makes the match fail and
// returns the pattern unchanged. For example, "%5.2f A" with 3.14159 gives " 3.14 A".
QString FormatNumberPattern(const QString& pattern, double number)
{
    static const QRegularExpression parts(
        QRegularExpression::anchoredPattern("((?:[^%]|%%)*)(%[0-9]*\\.?[0-9]*[efgp])?((?:[^%]|%%)*)"));
    static const QRegularExpression conversion("([0-9]*)\\.?([0-9]*)([efgp])");
    const QRegularExpressionMatch m = parts.match(pattern);
    if (!m.hasMatch()) return pattern;
    QString prefix = m.captured(1), suffix = m.captured(3);
    prefix.replace("%%", "%");
    suffix.replace("%%", "%");
    const QRegularExpressionMatch c = conversion.match(m.captured(2));
    // Without a conversion the empty capture cannot match, since a kind letter is required, so
    // only the texts remain.
    if (!c.hasMatch()) return prefix + suffix;
    const int width = c.captured(1).toInt();
    // No digits after the point, or no point at all, means precision 6.
    const int precision = c.captured(2).isEmpty() ? 6 : c.captured(2).toInt();
    const char kind = c.captured(3).at(0).toLatin1();
    QString body;
    if (kind != 'p') {
        // Builds "%*.*" followed by the kind, so width and precision arrive as arguments.
        const char format[] = {'%', '*', '.', '*', kind, 0};
        body = QString::asprintf(format, width, precision, number);
    } else if (std::fabs(number) < 1.0 / 256) {
        body = "0";
    } else {
        // Whole part, then the fraction in 256ths reduced by powers of two.
        const double whole = std::trunc(number);
        // The fraction is truncated to 256ths and halved while even. For example, 2.375 gives
        // 96/256, which reduces to 3/8. The body is "2", the private digit 3, the separator
        // U+E00A, then 8 in digits based at U+E010.
        int numerator = int(std::fabs(number - whole) * 256);
        int denominator = 256;
        while (numerator > 0 && numerator % 2 == 0) {
            numerator /= 2;
            denominator /= 2;
        }
        // A negative number with a zero whole part, such as -0.5, gets its sign from the "-"
        // branch. Otherwise the sign comes from the formatted whole part.
        if (whole != 0)
            body = QString::number(whole, 'f', 0);
        else if (number < 0)
            body = "-";
        if (numerator > 0) body += PrivateDigits(numerator, 0xE000) + QChar(0xE00A) + PrivateDigits(denominator, 0xE010);
    }
    return prefix + body + suffix;
}

// ---- Face ----

Face::Face(const char* fontFile, float pointSize, int resolution) : m_pointSize(pointSize), m_resolution(resolution)
{
    FT_Face face = nullptr;
    // Without a library, a file name or a loadable face, the object is marked invalid and holds no
    // face entries.
    if (!g_ftLibrary || !fontFile || FT_New_Face(g_ftLibrary, fontFile, 0, &face) != 0) {
        m_valid = false;
        return;
    }
    // When FreeType selected no charmap, the first available encoding is selected so code lookups
    // can find glyphs.
    if (!face->charmap && face->num_charmaps > 0) FT_Select_Charmap(face, face->charmaps[0]->encoding);
    m_faces.push_back({face, true});
}

Face::~Face()
{
    for (const FaceEntry& f : m_faces)
        if (f.owned) FT_Done_Face(f.face);
}

// Faces are tried in order and the first one with a glyph for code wins. Glyph index 0 means
// missing, so no match returns null with glyph 0.
FT_Face Face::FaceForCode(FT_ULong code, FT_UInt& glyph) const
{
    for (const FaceEntry& f : m_faces) {
        glyph = FT_Get_Char_Index(f.face, code);
        if (glyph != 0) return f.face;
    }
    glyph = 0;
    return nullptr;
}

// Returns the default box when no face has the glyph or loading fails. Coordinates and advances
// come in 26.6 fixed point, so dividing by 64 gives pixels.
BBox Face::DirectBox(FT_ULong code) const
{
    BBox box;
    FT_UInt index = 0;
    FT_Face face = FaceForCode(code, index);
    if (!face || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return box;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return box;
    FT_BBox cbox;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &cbox);
    FT_Done_Glyph(glyph);
    box.xMin = cbox.xMin / 64.0f;
    box.yMin = cbox.yMin / 64.0f;
    box.xMax = cbox.xMax / 64.0f;
    box.yMax = cbox.yMax / 64.0f;
    box.advanceX = face->glyph->advance.x / 64.0f;
    box.advanceY = face->glyph->advance.y / 64.0f;
    return box;
}

BBox Face::MeasureFormatted(const QString& pattern, double number)
{
    return BoxOfQString(FormatNumberPattern(pattern, number));
}

BBox Face::BoxOfQString(const QString& text)
{
    // This goes through the virtual BoxOfQChar, while the Direct variants below always read the
    // glyph outline.
    return UnionOfBoxes(text, [this](QChar c) { return BoxOfQChar(c); });
}

BBox Face::BoxOfChars(const char* text)
{
    return UnionOfBoxes(Bytes(text), [this](char c) { return BoxOfChar(c); });
}

BBox Face::BoxOfQStringDirect(const QString& text)
{
    return UnionOfBoxes(text, [this](QChar c) { return DirectBox(c.unicode()); });
}

BBox Face::BoxOfCharsDirect(const char* text)
{
    // The cast to unsigned char turns bytes from 0x80 up into codes 128 to 255 instead of negative
    // values.
    return UnionOfBoxes(Bytes(text), [this](char c) { return DirectBox(static_cast<unsigned char>(c)); });
}

// ---- Texture ----

Texture::Texture(const char* fontFile, float pointSize, int resolution) : Face(fontFile, pointSize, resolution)
{
    // An invalid face leaves size and rotation glyph unset.
    if (!m_valid) return;
    // The size is set first because SetRotationGlyph renders the glyph, and its height depends on
    // the size.
    ApplyCharSize();
    SetRotationGlyph('o');
}

// Deletes GL names, so the context that made them must be current.
Texture::~Texture() { DropGlyphCaches(); }

void Texture::SetRotationGlyph(FT_ULong c)
{
    FT_UInt glyph = 0;
    FT_Face face = FaceForCode(c, glyph);
    // Reselecting the current glyph, or a code no face has, changes nothing and keeps the caches.
    if (!face || glyph == m_rotationGlyph || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return;
    m_rotationGlyph = glyph;
    m_rotationFace = face;
    UpdateRotationOffset();
    // Cached lists bake in the rotation offset, so they are rebuilt on next use.
    DropGlyphCaches();
}

void Texture::SetZRotation(float degrees)
{
    if (degrees == m_rotationZ) return;
    m_rotationZ = degrees;
    // Rotation is applied only when some axis angle is nonzero. Lists compiled under the old angle
    // are discarded below.
    m_rotationOn = m_rotationX != 0 || m_rotationY != 0 || m_rotationZ != 0;
    DropGlyphCaches();
}

// Uses only the first face. It returns the face height over 64 when positive, else the size's
// y_ppem, and 0 with no face or size.
float Texture::FaceHeight() const
{
    if (m_faces.empty()) return 0;
    const FT_Face face = m_faces.front().face;
    if (face->height > 0) return face->height / 64.0f;
    return face->size ? face->size->metrics.y_ppem : 0;
}

BBox Texture::BoxOfChars(const char* text) { return Face::BoxOfChars(text); }

BBox Texture::BoxOfQChar(QChar c) { return DirectBox(c.unicode()); }

BBox Texture::BoxOfChar(char c) { return DirectBox(static_cast<unsigned char>(c)); }

GLuint Texture::BuildGlyphList(FT_Face face, FT_UInt glyph)
{
    // Lists are cached by glyph index alone. Changing the rotation or rotation glyph clears the
    // cache.
    const auto cached = m_glyphLists.find(glyph);
    if (cached != m_glyphLists.end()) return cached->second;
    // The texture is made before the list opens, so the list records only the bind, the quad and
    // the translations. If no texture could be made, the list is empty but still cached.
    CreateGlyphTexture(face, glyph);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    DrawGlyphQuad(face, glyph);
    glEndList();
    m_glyphLists[glyph] = list;
    return list;
}

// Texture coordinates stop at extentS and extentT because the texture is padded to powers of two.
// The final translation by the advance moves the pen, so consecutive glyph lists chain along the
// baseline.
void Texture::DrawGlyphQuad(FT_Face, FT_UInt glyph)
{
    const auto it = m_glyphTextures.find(glyph);
    if (it == m_glyphTextures.end()) return;
    const GlyphTexture& g = it->second;
    glBindTexture(GL_TEXTURE_2D, g.texture);
    if (m_rotationOn) {
        // Rotate about the glyph's centre at the height of the rotation glyph.
        const float cx = g.left + g.width * 0.5f;
        glPushMatrix();
        glTranslatef(cx, m_rotationOffset, 0);
        glRotatef(m_rotationX, 1, 0, 0);
        glRotatef(m_rotationY, 0, 1, 0);
        glRotatef(m_rotationZ, 0, 0, 1);
        glTranslatef(-cx, -m_rotationOffset, 0);
    }
    const float x0 = g.left, y0 = g.bottom, x1 = g.left + g.width, y1 = g.bottom + g.height;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(g.extentS, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(g.extentS, g.extentT);
    glVertex2f(x1, y1);
    glTexCoord2f(0, g.extentT);
    glVertex2f(x0, y1);
    glEnd();
    if (m_rotationOn) glPopMatrix();
    glTranslatef(g.advanceX, g.advanceY, 0);
}

bool Texture::ApplyCharSize()
{
    // Point size in 26.6 fixed point, with the resolution in dpi on both axes. For example, 12
    // points gives 768.
    const FT_F26Dot6 size = FT_F26Dot6(m_pointSize * 64);
    for (const FaceEntry& f : m_faces)
        if (FT_Set_Char_Size(f.face, size, size, FT_UInt(m_resolution), FT_UInt(m_resolution)) != 0) return false;
    // The rotation glyph's bitmap height changes with the size, so its offset is recomputed.
    if (m_rotationGlyph != 0) UpdateRotationOffset();
    return true;
}

void Texture::DropGlyphCaches()
{
    for (const auto& list : m_glyphLists) glDeleteLists(list.second, 1);
    for (const auto& tex : m_glyphTextures) glDeleteTextures(1, &tex.second.texture);
    m_glyphLists.clear();
    m_glyphTextures.clear();
}

void Texture::UpdateRotationOffset()
{
    if (!m_rotationFace || FT_Load_Glyph(m_rotationFace, m_rotationGlyph, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(m_rotationFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    // Half the rendered height of the rotation glyph. For example, 14 rows gives 7. If loading or
    // rendering fails, the old offset is kept.
    m_rotationOffset = m_rotationFace->glyph->bitmap.rows * 0.5f;
}

// ---- TranslucentTexture ----

void TranslucentTexture::CreateGlyphTexture(FT_Face face, FT_UInt glyph)
{
    // Skips glyphs that already have a texture. A load or render failure leaves no entry, so
    // DrawGlyphQuad draws nothing for that glyph.
    if (m_glyphTextures.count(glyph) || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int w = int(bm.width), h = int(bm.rows);
    // The texture is padded to powers of two. For example, a 13 x 20 bitmap goes into 16 x 32,
    // with extents 13/16 and 20/32.
    const int pw = NextPowerOfTwo(w), ph = NextPowerOfTwo(h);
    // Luminance 255 and alpha = coverage, bottom row first.
    std::vector<GLubyte> la(size_t(pw) * ph * 2, 0);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // FreeType rows run top first, with pitch bytes per row, and texture rows run bottom
            // first, so row r goes to row h - 1 - r.
            GLubyte* t = &la[(size_t(h - 1 - r) * pw + c) * 2];
            t[0] = 255;
            t[1] = bm.buffer[ptrdiff_t(r) * bm.pitch + c];
        }

    GlyphTexture g;
    glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Coverage 0 gives the background colour, coverage 1 the foreground.
    static const GLenum scales[4] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
    static const GLenum biases[4] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
    for (int i = 0; i < 4; ++i) {
        // During the upload each channel becomes value x (foreground - background) + background.
        // Luminance is fixed at 255, so the colour channels equal the foreground. Alpha runs from
        // the background alpha at coverage 0 to the foreground alpha at 255.
        glPixelTransferf(scales[i], m_foreground[i] - m_background[i]);
        glPixelTransferf(biases[i], m_background[i]);
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed with no padding. The caller's alignment is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // The identity transfer is restored so later pixel uploads are not recoloured.
    for (int i = 0; i < 4; ++i) {
        glPixelTransferf(scales[i], 1);
        glPixelTransferf(biases[i], 0);
    }
    g.left = slot->bitmap_left;
    // Bottom of the bitmap relative to the baseline. For example, bitmap_top 10 with 14 rows gives
    // -4 for a descender.
    g.bottom = slot->bitmap_top - h;
    g.width = w;
    g.height = h;
    g.extentS = float(w) / pw;
    g.extentT = float(h) / ph;
    g.advanceX = slot->advance.x / 64.0f;
    g.advanceY = slot->advance.y / 64.0f;
    m_glyphTextures[glyph] = g;
}

// ---- FastTexture ----

FastTexture::FastTexture(const char* fontFile, bool shadow, bool nearest, bool small, float pointSize, int resolution)
    : TranslucentTexture(fontFile, pointSize, resolution), m_nearest(nearest)
{
    // Tables are cleared before the validity check, so an invalid font has all-zero tables. The
    // small kind takes precedence over shadow.
    m_tables.Clear();
    if (!m_valid) return;
    if (small)
        BuildSmallAtlas();
    else if (shadow)
        BuildShadowAtlas();
    else
        BuildAtlas();
}

FastTexture::~FastTexture()
{
    if (m_atlas != kNoAtlas) glDeleteTextures(1, &m_atlas);
}

int FastTexture::BuildAtlas() { return BuildAtlasOfKind(AtlasKind::Plain); }

int FastTexture::BuildSmallAtlas() { return BuildAtlasOfKind(AtlasKind::Small); }

int FastTexture::BuildShadowAtlas() { return BuildAtlasOfKind(AtlasKind::Shadow); }

int FastTexture::BuildAtlasOfKind(AtlasKind kind)
{
    m_atlasWidth = m_atlasHeight = kAtlasSize;
    FT_UInt glyphA = 0;
    // A face must contain 'A', otherwise no atlas is built and -1 is returned.
    const FT_Face face = FaceForCode('A', glyphA);
    if (!face) return -1;

    AtlasImage image;
    if (!PackAtlas(kind, FreeTypeGlyphSource(face), image)) {
        DEBUG_TRACE("glyph %d cannot be loaded: the font is drawn without its shadow\n", image.failedCode);
        // When packing fails for any kind, the plain atlas is built instead.
        return BuildAtlas();
    }
    m_tables = image.tables;
    m_firstDropped = image.firstDropped;

    // Any previous atlas is deleted, so rebuilding replaces it.
    if (m_atlas != kNoAtlas) glDeleteTextures(1, &m_atlas);
    glGenTextures(1, &m_atlas);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The mipmaps are built here because the minification filter set above samples mipmap levels.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, kAtlasSize, kAtlasSize, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());

    m_lineHeight = AtlasLineHeight(face);
    // Sizes passed by callers are converted through this inverse. A line height of 0 makes every
    // scale 0.
    m_inverseLineHeight = m_lineHeight > 0 ? 1.0f / m_lineHeight : 0;
    return int(m_atlas);
}

// Parameters are set on every bind. Nearest filtering is used only when the caller asks and the
// font was made with nearest; magnification is always linear.
void FastTexture::BindAtlas(bool useNearestFlag) const
{
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const bool nearest = useNearestFlag && m_nearest;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
}

// Must be called inside glBegin(GL_QUADS). Zero-sized glyphs such as a space emit nothing, though
// callers still add their advance.
void FastTexture::EmitQuad(unsigned char c, float px, float py, float z, float s) const
{
    const AtlasTables& t = m_tables;
    if (t.width[c] == 0 || t.height[c] == 0) return;  // nothing to see
    const float x0 = px + t.left[c] * s, x1 = px + (t.left[c] + t.width[c]) * s;
    const float y0 = py + t.bottom[c] * s, y1 = py + (t.bottom[c] + t.height[c]) * s;
    glTexCoord2f(t.uLeft[c], t.vBottom[c]);
    glVertex3f(x0, y0, z);
    glTexCoord2f(t.uRight[c], t.vBottom[c]);
    glVertex3f(x1, y0, z);
    glTexCoord2f(t.uRight[c], t.vTop[c]);
    glVertex3f(x1, y1, z);
    glTexCoord2f(t.uLeft[c], t.vTop[c]);
    glVertex3f(x0, y1, z);
}

// A newline returns the pen to lineX and moves down one line height x s. For example, line height
// 20 at s = 0.5 moves 10 units down.
void FastTexture::RunQuads(float x, float y, float lineX, float z, float s, const char* text) const
{
    const float lineStep = m_lineHeight * s;
    float px = x, py = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        if (c == '\n') {
            px = lineX;
            py -= lineStep;
            continue;
        }
        EmitQuad(c, px, py, z, s);
        px += m_tables.advance[c][0] * s;
        py += m_tables.advance[c][1] * s;
    }
}

// Walks from the last byte back to the first, subtracting each advance before emitting, so the
// text ends at x. A newline resets the pen to x and steps down one line.
void FastTexture::RightRunQuads(float x, float y, float z, float s, const char* text) const
{
    const float lineStep = m_lineHeight * s;
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    float px = x, py = y;
    for (const unsigned char* p = begin + strlen(text); p != begin;) {
        const unsigned char c = *--p;
        if (c == '\n') {
            px = x;
            py -= lineStep;
            continue;
        }
        px -= m_tables.advance[c][0] * s;
        py -= m_tables.advance[c][1] * s;
        EmitQuad(c, px, py, z, s);
    }
}

void FastTexture::DrawRun(float x, float y, float lineX, float z, float s, const char* text,
                          bool useNearestFlag) const
{
    BindAtlas(useNearestFlag);
    glBegin(GL_QUADS);
    RunQuads(x, y, lineX, z, s, text);
    glEnd();
}

void FastTexture::DrawRightRun(float x, float y, float z, float s, const char* text, bool useNearestFlag) const
{
    BindAtlas(useNearestFlag);
    glBegin(GL_QUADS);
    RightRunQuads(x, y, z, s, text);
    glEnd();
}

// Binding is not allowed inside glBegin, so the atlas is bound once here. EndRuns must follow only
// when this returns true.
bool FastTexture::BeginRuns(bool useNearestFlag) const
{
    if (!Drawable()) return false;
    BindAtlas(useNearestFlag);
    glBegin(GL_QUADS);
    return true;
}

void FastTexture::AddRun(float x, float y, float z, float size, const char* text, bool right) const
{
    if (!text) return;
    // size is the line height in output units. For example, size 10 with a line height of 20 gives
    // s = 0.5.
    const float s = size * m_inverseLineHeight;
    if (right)
        RightRunQuads(x, y, z, s, text);
    else
        RunQuads(x, y, x, z, s, text);
}

void FastTexture::EndRuns() const { glEnd(); }

// Sums advances per line, keeps the widest, and spans y from -newlines x lineHeight up to
// lineHeight. For example, with line height 20, two lines give -20..20, and size 10 scales this to
// -10..10. Sizes <= 0 return atlas units.
Box3f FastTexture::Measure(float size, const char* text) const
{
    if (!Drawable() || !text) return Box3f();
    int width = 0, widest = -1, newlines = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            widest = std::max(widest, width);
            width = 0;
            ++newlines;
        } else {
            width += m_tables.advance[*p][0];
        }
    }
    widest = std::max(widest, width);
    Box3f box(0, float(-newlines * m_lineHeight), 0, float(widest), float(m_lineHeight), 0);
    if (size > 0) {
        const float s = size * m_inverseLineHeight;
        box = Box3f(box.minX * s, box.minY * s, box.minZ * s, box.maxX * s, box.maxY * s, box.maxZ * s);
    }
    return box;
}

void FastTexture::Draw(float x, float y, float z, float size, const char* text) const
{
    if (!Drawable() || !text) return;
    // A negative size draws in atlas units with scale 1, and this path never uses nearest
    // filtering.
    DrawRun(x, y, x, z, size < 0 ? 1.0f : size * m_inverseLineHeight, text, false);
}

void FastTexture::DrawCentered(float x, float y, float z, float size, const char* text) const
{
    if (!Drawable() || !text) return;
    const Box3f box = Measure(size, text);
    // The first line starts half the box to the left; later lines start at x.
    DrawRun(x - box.Width() / 2, y - box.Height() / 2, x, z, size * m_inverseLineHeight, text, true);
}

void FastTexture::DrawRight(float x, float y, float z, float size, const char* text) const
{
    if (!Drawable() || !text) return;
    // The last character on each line ends at x.
    DrawRightRun(x, y, z, size * m_inverseLineHeight, text, true);
}

void FastTexture::DrawBox(const Box3f& box, const float textColour[4], const float background[4]) const
{
    // Texture and blending are off, so the background quad is drawn in flat colour at the box's
    // minZ.
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    glColor4fv(background);
    glBegin(GL_QUADS);
    glVertex3f(box.minX, box.minY, box.minZ);
    glVertex3f(box.maxX, box.minY, box.minZ);
    glVertex3f(box.maxX, box.maxY, box.minZ);
    glVertex3f(box.minX, box.maxY, box.minZ);
    glEnd();
    BoxedTextState(textColour);
}

void FastTexture::BoxedTextState(const float textColour[4]) const
{
    GLStateEnable(GL_BLEND);
    // The incoming text is weighted by one minus the destination alpha, and the existing colour by
    // one minus the text alpha.
    GLStateBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(textColour);
    GLStateEnable(GL_TEXTURE_2D);
}

Box3f FastTexture::BoxOf(float x, float y, float z, float size, const char* text, bool right) const
{
    const Box3f measured = Measure(size, text);
    if (!right) return measured.Translated(Vec3f(x, y, z));
    // A right-aligned box mirrors the x extent about x. For example, a measured 0..30 at x = 100
    // gives 70..100.
    return Box3f(x - measured.maxX, y + measured.minY, z + measured.minZ, x - measured.minX, y + measured.maxY,
                 z + measured.maxZ);
}

Box3f FastTexture::DrawBoxed(float x, float y, float z, float size, const char* text, const float textColour[4],
                             const float background[4]) const
{
    if (!Drawable() || !text) return Box3f();
    const Box3f box = BoxOf(x, y, z, size, text, false);
    DrawBox(box, textColour, background);
    // The text is drawn 0.01 further along z so it does not share a depth with the background
    // quad.
    DrawRun(x, y, x, z + 0.01f, size * m_inverseLineHeight, text, true);
    return box;
}

Box3f FastTexture::DrawBoxedRight(float x, float y, float z, float size, const char* text, const float textColour[4],
                                  const float background[4]) const
{
    // Unlike DrawBoxed, a size of 0 returns an empty box and draws nothing.
    if (!Drawable() || !text || size == 0) return Box3f();
    const Box3f box = BoxOf(x, y, z, size, text, true);
    DrawBox(box, textColour, background);
    DrawRightRun(x, y, z + 0.01f, size * m_inverseLineHeight, text, true);
    return box;
}

}  // namespace OGLFT

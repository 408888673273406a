// The scene's OpenGL start-up under Xvfb with Mesa: no box, the start values
// of the cameras and the scene constants, fonts from fontconfig, injected
// extension lists and a missing font file; the text measure of group titles;
// the background quads of super groups.
#include <GL/glew.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "GLDrawer/GLDrawer.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/PortDrawing.h"
#include "opengl/Sphere.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/ModalScript.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"
#include "support/ScopedGroups.h"
#include "support/TestSupport.h"
#include "tomove/Lasso.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The start-up's seams, put back when the test ends.
struct StartupSeams {
    // Runs after the fixture's TearDown and, because `seams` is declared after `gl`, before the GL
    // context goes away. It puts both start-up hooks back to the values captured when the fixture
    // was built, so a hook a test swapped in cannot reach the next test.
    ~StartupSeams()
    {
        // Undoes `AllBut` from the extension-list test. Without this, later tests would keep
        // seeing one extension missing.
        g_glExtensionSupported = defaultExtensions;
        g_startupFontFile = defaultFonts;
    }
    // Initialised at fixture construction, before any test body replaces the globals, so these
    // hold the default hooks.
    decltype(g_glExtensionSupported) defaultExtensions = g_glExtensionSupported;
    decltype(g_startupFontFile) defaultFonts = g_startupFontFile;
};

// An extension list with one name left out.
const char* s_missing = "";
// Reports an extension as present only if its name differs from `s_missing` and GLEW reports it
// supported. The comparison goes through `QByteArray`, so it compares text, not pointers.
bool AllBut(const char* name) { return QByteArray(name) != s_missing && glewIsSupported(name); }

// Collects every family the start-up asks for. The first test clears it first and expects exactly
// one "Arial" for both fonts.
QStringList s_families;
QString RecordedFontFile(const QString& family)
{
    // Records the request, then answers with the platform's real lookup, so the start-up behaves
    // as it would without the hook.
    s_families << family;
    return PlatformFontFile(family);
}
// Answers no file for any family. The start-up then fails to build each face and reports it once
// per font.
QString NoFontFile(const QString&) { return QString(); }

class StartupGl : public ::testing::Test {
protected:
    // A context that is not created or current would make every GL query meaningless, hence the
    // fatal asserts. Clearing the shown-box log makes `ShownLog` count only the boxes raised
    // during this test.
    void SetUp() override
    {
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        ModalScript::ClearShown();
    }
    // Any GL error left behind by the code under test fails the test here.
    void TearDown() override { EXPECT_EQ(gl.Error(), 0u); }
    // The 64 x 48 size is what the start-up test expects back as the viewport, `{0, 0, 64, 48}`,
    // and it shapes the preview rectangle `{54, 35, 10, 12}`.
    GlTestContext gl{64, 48};
    StartupSeams seams;
};

// Compares only the first `b.size()` floats of `a`, so `a` must hold at least that many.
bool Same(const float* a, std::initializer_list<float> b) { return std::equal(b.begin(), b.end(), a); }

}  // namespace

TEST_F(StartupGl, MesaShowsNoBoxAndEverythingGetsItsStartValue)
{
    // Values the start-up must overwrite: distance 5 becomes 200, eye (1, 2, 3) becomes (0, 0,
    // 200), and the active lasso is switched off.
    g_camera.distance = 5;
    g_camera.eye = Vec3f(1, 2, 3);
    g_lassoActive = true;
    g_dOptions.propTextSize = 0.5f;
    s_families.clear();
    g_startupFontFile = RecordedFontFile;

    // A full Mesa extension list gives a return of 1, no box and NPOT textures supported.
    EXPECT_EQ(initextensions(), 1);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    EXPECT_FALSE(g_dOptions.npotUnsupported);

    // Cameras.
    EXPECT_EQ(g_camera.distance, 200);
    EXPECT_EQ(g_camera.eye, Vec3f(0, 0, 200));
    EXPECT_EQ(g_camera.depthUnit, 2);
    EXPECT_EQ(g_camera.flingSpeed, -1);
    EXPECT_EQ(g_camera.animStep, 50);
    // The light camera gets its own start values, independent of the main camera's.
    const CameraState& l = g_lightCamera;
    EXPECT_EQ(l.perspective, 1);
    EXPECT_EQ(l.fov, 45);
    EXPECT_FLOAT_EQ(l.orthoNearOffset, 0.01f);
    EXPECT_EQ(l.orthoDepth, 50);
    EXPECT_EQ(l.orthoHalfSize, 5);
    EXPECT_EQ(l.right, Vec3f(-1, 0, 0));
    EXPECT_EQ(l.up, Vec3f(0, -1, 0));
    EXPECT_TRUE(l.rotation == Quatf());
    EXPECT_EQ(l.eye, Vec3f(0, 0, 200));
    EXPECT_TRUE(Same(g_lightPosition, {0, 0, 200, 0}));

    // Both fonts from fontconfig's match for Arial.
    EXPECT_EQ(s_families, QStringList{"Arial"});
    const QByteArray file = PlatformFontFile("Arial").toUtf8();
    // Reference fonts built directly from the same file with the sizes 32 and 10. The start-up's
    // fonts must match them in line height and per-code tables.
    const OGLFT::FastTexture large(file.constData(), false, false, false, 32, 100);
    const OGLFT::FastTexture small(file.constData(), false, false, true, 10, 100);
    ASSERT_TRUE(g_fontLarge && g_fontSmall);
    ASSERT_TRUE(g_fontLarge->Drawable() && g_fontSmall->Drawable());
    EXPECT_EQ(g_fontLarge->LineHeight(), large.LineHeight());
    EXPECT_EQ(g_fontSmall->LineHeight(), small.LineHeight());
    // The large font is checked on advances and the small one on widths, over a few letters of
    // different shapes.
    for (const unsigned char c : {'A', 'W', 'i', '7'}) {
        EXPECT_EQ(g_fontLarge->Tables().advance[c][0], large.Tables().advance[c][0]) << c;
        EXPECT_EQ(g_fontSmall->Tables().width[c], small.Tables().width[c]) << c;
    }

    // Scene constants, viewport and meshes.
    EXPECT_TRUE(Same(g_fixedGroupColor, {0.5f, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(g_labelOffsetY[1], -0.7f);
    EXPECT_FLOAT_EQ(g_labelOffsetY[3], -0.7f);
    EXPECT_EQ(std::vector<int>(g_viewport, g_viewport + 4), (std::vector<int>{0, 0, 64, 48}));
    EXPECT_EQ(std::vector<int>(g_previewRect, g_previewRect + 4), (std::vector<int>{54, 35, 10, 12}));
    // The overlay matrix must be an orthographic map of the whole 64 x 48 window with depth -100
    // to 100.
    Mat4f overlay;
    overlay.Ortho(0, 64, 0, 48, -100, 100);
    EXPECT_TRUE(g_overlayMatrix.ApproxEqual(overlay));
    EXPECT_EQ(g_invertedTextBlend[0], unsigned(GL_ONE_MINUS_DST_COLOR));
    EXPECT_EQ(g_invertedTextBlend[1], unsigned(GL_ONE_MINUS_SRC_COLOR));
    EXPECT_FALSE(g_lassoActive);
    EXPECT_NE(g_sphereMesh.normalBuffer, 0u);
    EXPECT_FALSE(g_sphereMesh.indices.empty());

    // Fixed-function defaults.
    for (const GLenum cap : {GL_LIGHT0, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_BLEND,
                             GL_DEPTH_TEST})
        EXPECT_TRUE(glIsEnabled(cap)) << cap;
    // Two slots because `GL_POLYGON_MODE` returns the front and the back mode.
    GLint i[2] = {};
    glGetIntegerv(GL_DEPTH_FUNC, i);
    EXPECT_EQ(i[0], GL_LEQUAL);
    glGetIntegerv(GL_POLYGON_MODE, i);
    EXPECT_EQ(i[0], GL_FILL);
    glGetIntegerv(GL_BLEND_SRC, i);
    EXPECT_EQ(i[0], GL_SRC_ALPHA);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, i);
    EXPECT_EQ(i[0], GL_DIFFUSE);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // 1.7 is also the line width `GLStateReset` sets in the state-cache test.
    EXPECT_FLOAT_EQ(width, 1.7f);
}

TEST_F(StartupGl, InjectedExtensionListsDecideTheNoteTheTraceAndTheBox)
{
    struct Case {
        const char* missing;
        bool npot;
        bool note, trace;
        int boxes;
    };
    // Missing NPOT only sets the flag and prints a note on stdout. Missing `GL_ARB_shadow` or
    // `GL_ARB_depth_texture` instead writes a trace on stderr and raises one box.
    const Case cases[] = {
        {"GL_ARB_texture_non_power_of_two", true, true, false, 0},
        {"GL_ARB_shadow", false, false, true, 1},
        {"GL_ARB_depth_texture", false, false, true, 1},
    };
    g_glExtensionSupported = AllBut;
    for (const Case& c : cases) {
        s_missing = c.missing;
        ModalScript::ClearShown();
        QString out, err;
        // The stdout capture runs inside the stderr capture, so both streams come from the same
        // single call.
        err = CapturedStderr([&] { out = CapturedStdout([] { initextensions(); }); });
        EXPECT_EQ(g_dOptions.npotUnsupported, c.npot) << c.missing;
        EXPECT_EQ(out.contains("non_power_of_two unsupported\n"), c.note) << c.missing;
        EXPECT_EQ(err.contains("initextensions:0:Opengl extension failed"), c.trace) << c.missing;
        // Every case, whatever is missing, writes this line on stderr.
        EXPECT_THAT(err.toStdString(), HasSubstr("WGL"));  // the one line on the skipped checks
        EXPECT_EQ(ModalScript::ShownLog().size(), c.boxes) << c.missing;
        if (c.boxes) {
            EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"GL extension missing"});
        }
    }
    // Put back so `AllBut` reports every name GLEW supports again, should anything still call it.
    s_missing = "";
}

TEST_F(StartupGl, WithoutAFontFileStartUpGoesOn)
{
    g_startupFontFile = NoFontFile;
    g_camera.distance = 5;
    // Expects two failure lines, one per font. The font objects still exist but cannot draw,
    // `MeasureText` gives an empty box, and the camera is still reset.
    const QString err = CapturedStderr([] { initextensions(); });
    EXPECT_EQ(err.count("Could not construct face from "), 2);
    ASSERT_TRUE(g_fontLarge && g_fontSmall);
    EXPECT_FALSE(g_fontLarge->Drawable());
    EXPECT_EQ(MeasureText("Title", 3), Box3f());
    EXPECT_EQ(g_camera.distance, 200);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
}

TEST_F(StartupGl, GroupTitlesAreMeasuredWithTheLargeFont)
{
    initextensions();
    ClusterClass g(0, false);
    g.shortName = "Name";
    g.memberCount = 12;
    g.filteredCount = 1;
    g.BuildTitle();
    ASSERT_EQ(g.title, "Name (12:1)");
    // Repeats the title size as the expected value: at most 6.7, and smaller when the slot area is
    // narrow. The 11 equals the character count of "Name (12:1)".
    const float l = std::min(6.7f, g.slotArea.Width() / (11 * 0.8f));
    const Box3f title = g_fontLarge->Measure(l, "Name (12:1)");
    const Box3f label = g_fontLarge->Measure(g.labelSize, "Name (12:1)");
    ASSERT_GT(title.Width(), 0);
    EXPECT_FLOAT_EQ(g.titleBox.Width(), title.Width());
    EXPECT_FLOAT_EQ(g.titleBox.minY, title.minY);
    EXPECT_FLOAT_EQ(g.titleBox.maxY, title.maxY);
    EXPECT_FLOAT_EQ(g.labelBox.Width(), label.Width());
    // The label is centred horizontally on the group's content box.
    EXPECT_FLOAT_EQ(g.labelBox.CentreX(), g.contentBox.CentreX());
    // Latin-1 text measures as the font sees its bytes.
    EXPECT_EQ(MeasureText(QString::fromUtf8("Caf\xc3\xa9"), 2), g_fontLarge->Measure(2, "Caf\xe9"));
}

// Worked corners: position (100, 50, 1) plus the box minimum (-40, -30, 0.2) and maximum (0, 0)
// gives a quad from x 60 to 100 and y 20 to 50 at z 1.2. That quad is then inset by half a cell on
// each side.
TEST_F(StartupGl, SuperGroupBackgroundsAreDrawnOnceEach)
{
    // S holds the super group T and the regular group R; H is hidden, D dragged.
    auto* s = new ClusterClass(0, true);
    auto* t = new ClusterClass(1, true);
    auto* r = new ClusterClass(2, false);
    auto* h = new ClusterClass(3, true);
    auto* d = new ClusterClass(4, true);
    s->subIds = {1, 2};
    s->memberCount = 2;
    t->memberCount = 0;
    h->hidden = true;
    d->dragging = true;
    const float colours[2][4] = {{1, 0.5f, 0.25f, 1}, {0, 1, 1, 0.5f}};
    // `s` takes the first colour and `t` the second, so each drawn quad can be traced to its group
    // by colour.
    for (int k = 0; k < 2; ++k) std::copy(colours[k], colours[k] + 4, (k ? t : s)->colour);
    s->contentBox = Box3f(-40, -30, 0.2f, 0, 0, 0.4f);
    s->position = Vec3f(100, 50, 1);
    ScopedGroups groups({s, t, r, h, d});

    // One flag per group id. Drawing a group clears its flag, so after the loop only the regular,
    // the hidden and the dragged group stay pending.
    std::vector<bool> pending(5, true);
    FbWorldView();
    // The `glBegin`/`glEnd` pair sits outside the calls, so `DrawSuperGroupBackground` only emits
    // quad vertices. Ids -1 and 9 lie outside the five groups and must draw nothing.
    const std::vector<FbPrimitive> drawn = GlFeedback([&] {
        glBegin(GL_QUADS);
        for (int g : {0, 1, 2, 3, 4, -1, 9}) DrawSuperGroupBackground(g, pending);
        glEnd();
    });
    FbWorldViewEnd();
    EXPECT_EQ(pending, (std::vector<bool>{false, false, true, true, true}));

    // S's quad: its box at its position, inset by half a cell, at its lower z.
    std::vector<Vec3f> corners;
    int perColour[2] = {0, 0};
    for (const FbPrimitive& p : drawn) {
        ASSERT_EQ(p.kind, FbPrimitive::Polygon);
        for (int k = 0; k < 2; ++k) {
            const float* c = colours[k];
            // The expected colour is the group colour times the same factor on red, green and
            // alpha; blue is not compared.
            const bool match = std::abs(p.v[0].rgba[0] - c[0] * 0.8117647f) < 1e-3f &&
                               std::abs(p.v[0].rgba[1] - c[1] * 0.8117647f) < 1e-3f &&
                               std::abs(p.v[0].rgba[3] - c[3] * 0.8117647f) < 1e-3f;
            perColour[k] += match;
            if (match && k == 0)
                for (const FbVertex& v : p.v) corners.push_back(v.p);
        }
    }
    EXPECT_GT(perColour[0], 0);
    // `t` is reached both as id 1 and as a sub-group of `s`, yet its flag lets it draw once.
    EXPECT_EQ(perColour[0], perColour[1]) << "T once, though reached directly and as a sub-group";
    // Every drawn primitive must belong to `s` or `t`, so `r`, `h` and `d` drew nothing.
    EXPECT_EQ(perColour[0] + perColour[1], int(drawn.size()));
    const float half = g_cellWidth / 2;
    for (const Vec3f& corner : {Vec3f(60 + half, 20 + half, 1.2f), Vec3f(100 - half, 20 + half, 1.2f),
                                Vec3f(100 - half, 50 - half, 1.2f), Vec3f(60 + half, 50 - half, 1.2f)}) {
        bool found = false;
        for (const Vec3f& v : corners) found |= (v - corner).Length() < 1e-3f;
        EXPECT_TRUE(found) << corner.x << " " << corner.y;
    }
}

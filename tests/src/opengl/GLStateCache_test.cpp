// The GL state cache sends a call only when a value changes; GL is replaced by
// a recorder of the calls.
#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "opengl/GLStateCache.h"

namespace {

// Every call the recording table receives, in order. SetUp, TearDown and each table case clear it,
// so a test sees only its own calls.
std::vector<std::string> s_calls;

// Formats with "%#x", for example 0x0BE2 becomes "0xbe2". Zero prints as "0" with no prefix, which
// is why the reset expects "blendFunc 0x1 0". Sixteen bytes hold the longest 32-bit form,
// "0xffffffff", and its terminator.
std::string Hex(unsigned v)
{
    char text[16];
    snprintf(text, sizeof text, "%#x", v);
    return text;
}

// Builds a call table whose entries append one text line per call instead of reaching GL. Floats
// go through std::to_string with six decimals ("lineWidth 1.700000"), and depthMask prints its
// boolean as a number.
GLStateCalls RecordingCalls()
{
    GLStateCalls c;
    c.enable = [](GLenum cap) { s_calls.push_back("enable " + Hex(cap)); };
    c.disable = [](GLenum cap) { s_calls.push_back("disable " + Hex(cap)); };
    c.blendFunc = [](GLenum s, GLenum d) { s_calls.push_back("blendFunc " + Hex(s) + " " + Hex(d)); };
    c.depthFunc = [](GLenum f) { s_calls.push_back("depthFunc " + Hex(f)); };
    c.depthMask = [](GLboolean m) { s_calls.push_back("depthMask " + std::to_string(m)); };
    c.alphaFunc = [](GLenum f, GLclampf r) { s_calls.push_back("alphaFunc " + Hex(f) + " " + std::to_string(r)); };
    c.stencilFunc = [](GLenum f, GLint r, GLuint m) {
        s_calls.push_back("stencilFunc " + Hex(f) + " " + std::to_string(r) + " " + Hex(m));
    };
    c.stencilOp = [](GLenum a, GLenum b, GLenum d) { s_calls.push_back("stencilOp " + Hex(a) + " " + Hex(b) + " " + Hex(d)); };
    c.polygonMode = [](GLenum f, GLenum m) { s_calls.push_back("polygonMode " + Hex(f) + " " + Hex(m)); };
    c.lineWidth = [](GLfloat w) { s_calls.push_back("lineWidth " + std::to_string(w)); };
    return c;
}

// Each test runs on a fresh global cache wired to the recorder. TearDown puts the default call
// table back before restoring the saved cache, so later tests reach real GL again.
class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedState = g_glState;
        g_glState = GLStateCache();
        g_glStateCalls = RecordingCalls();
        s_calls.clear();
    }
    void TearDown() override
    {
        g_glStateCalls = GLStateDefaultCalls();
        g_glState = m_savedState;
        s_calls.clear();
    }

private:
    // Copy of the global cache taken in SetUp, so one test's cached values do not leak into the
    // next.
    GLStateCache m_savedState;
};

}  // namespace

// Counts per pair: 1 means the repeated call was filtered, and 0 means a disable matched the
// cache's starting state. The capabilities outside the cache (GL_CULL_FACE, GL_NORMALIZE) are sent
// both times, giving 2.
TEST_F(GLStateCacheTest, SendsACallOnlyWhenTheValueChanges)
{
    struct Case {
        const char* name;
        std::function<void()> first, second;
        size_t calls;
    };
    const std::vector<Case> cases = {
        {"enable twice", [] { GLStateEnable(GL_BLEND); }, [] { GLStateEnable(GL_BLEND); }, 1},
        {"disable of a disabled capability", [] { GLStateDisable(GL_FOG); }, [] { GLStateDisable(GL_FOG); }, 0},
        {"uncached capability", [] { GLStateEnable(GL_CULL_FACE); }, [] { GLStateEnable(GL_CULL_FACE); }, 2},
        {"uncached disable", [] { GLStateDisable(GL_NORMALIZE); }, [] { GLStateDisable(GL_NORMALIZE); }, 2},
        {"enable then disable", [] { GLStateEnable(GL_LIGHTING); }, [] { GLStateDisable(GL_LIGHTING); }, 2},
        {"blend function", [] { GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE); }, [] { GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE); }, 1},
        {"blend destination", [] { GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE); },
         [] { GLStateBlendFunc(GL_SRC_ALPHA, GL_ZERO); }, 2},
        {"depth function", [] { GLStateDepthFunc(GL_LESS); }, [] { GLStateDepthFunc(GL_LESS); }, 1},
        {"depth mask", [] { GLStateDepthMask(true); }, [] { GLStateDepthMask(true); }, 1},
        {"alpha function", [] { GLStateAlphaFunc(GL_GREATER, 0.5f); }, [] { GLStateAlphaFunc(GL_GREATER, 0.5f); }, 1},
        {"alpha reference", [] { GLStateAlphaFunc(GL_GREATER, 0.5f); }, [] { GLStateAlphaFunc(GL_GREATER, 0.25f); }, 2},
        {"stencil function", [] { GLStateStencilFunc(GL_EQUAL, 1, 0xFF); }, [] { GLStateStencilFunc(GL_EQUAL, 1, 0xFF); }, 1},
        {"stencil mask", [] { GLStateStencilFunc(GL_EQUAL, 1, 0xFF); }, [] { GLStateStencilFunc(GL_EQUAL, 1, 0x0F); }, 2},
        {"stencil reference", [] { GLStateStencilFunc(GL_EQUAL, 1, 0xFF); }, [] { GLStateStencilFunc(GL_EQUAL, 2, 0xFF); }, 2},
        {"stencil operations", [] { GLStateStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE); },
         [] { GLStateStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE); }, 1},
        {"stencil pass operation", [] { GLStateStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE); },
         [] { GLStateStencilOp(GL_KEEP, GL_KEEP, GL_INCR); }, 2},
        {"polygon mode of another face", [] { GLStatePolygonMode(GL_FRONT, GL_FILL); },
         [] { GLStatePolygonMode(GL_BACK, GL_FILL); }, 1},
        {"polygon mode", [] { GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL); },
         [] { GLStatePolygonMode(GL_FRONT_AND_BACK, GL_POINT); }, 2},
        {"line width", [] { GLStateLineWidth(2); }, [] { GLStateLineWidth(2); }, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh cache and an empty record, so its count never depends on
        // what an earlier case cached.
        g_glState = GLStateCache();
        s_calls.clear();
        c.first();
        c.second();
        EXPECT_EQ(s_calls.size(), c.calls) << c.name;
    }
}

TEST_F(GLStateCacheTest, FirstLineWidthIsAlwaysSent)
{
    // The cache starts the width at -1, which no later width equals, so even a first width of 0 is
    // sent.
    EXPECT_EQ(GLStateCache().lineWidth, -1);
    GLStateLineWidth(0);
    GLStateLineWidth(1);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"lineWidth 0.000000", "lineWidth 1.000000"}));
}

TEST_F(GLStateCacheTest, SaveAndRestoreRoundTrip)
{
    // Trace of the record: enabling blend sends one call. Blend is then saved as on and depth test
    // as off, and both are flipped. The restores turn blend back on and depth test off, and the
    // repeated restore finds the cache already matching.
    GLStateEnable(GL_BLEND);
    GLStateSave(GL_BLEND);
    GLStateSave(GL_DEPTH_TEST);  // saved as disabled
    GLStateDisable(GL_BLEND);
    GLStateEnable(GL_DEPTH_TEST);
    GLStateRestore(GL_BLEND);
    GLStateRestore(GL_DEPTH_TEST);
    GLStateRestore(GL_DEPTH_TEST);  // already restored: no call
    EXPECT_TRUE(g_glState.enabled[kCapBlend]);
    EXPECT_FALSE(g_glState.enabled[kCapDepthTest]);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"enable 0xbe2", "disable 0xbe2", "enable 0xb71", "enable 0xbe2",
                                                  "disable 0xb71"}));
    // Capabilities outside the nine are neither saved nor restored.
    s_calls.clear();
    // GL_CULL_FACE is not among the cached capabilities, so saving and restoring it sends nothing.
    GLStateSave(GL_CULL_FACE);
    GLStateRestore(GL_CULL_FACE);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(GLStateCacheTest, ResetSendsTheDefaultsAndKeepsLineSmoothing)
{
    // Starting values that the reset must overwrite or keep. Line smoothing has no call in the
    // expected list and stays on, while texturing is sent off.
    g_glState.enabled[kCapLineSmooth] = true;
    g_glState.enabled[kCapTexture2D] = true;
    g_glState.lineWidth = 1.7f;  // sent anyway
    GLStateReset();
    // The reset sends every default whatever the cache holds, in this fixed order. The line width
    // is sent at its current value instead of a default.
    const std::vector<std::string> expected = {
        "enable 0xbe2",  "disable 0xde1", "disable 0xb50", "disable 0xbc0", "enable 0xb71", "disable 0xb60",
        "disable 0xc11", "disable 0xb90", "depthMask 1",   "depthFunc 0x203", "blendFunc 0x1 0",
        "stencilOp 0x1e00 0x1e00 0x1e00", "stencilFunc 0x207 0 0x1", "alphaFunc 0x207 0.000000",
        "polygonMode 0x408 0x1b01", "lineWidth 1.700000"};
    EXPECT_EQ(s_calls, expected);
    const GLStateCache& s = g_glState;
    // Index order follows the kCap numbering. The three true entries are blend and depth test,
    // which the reset enables, and line smoothing, which it leaves alone.
    const bool enabled[kCapCount] = {true, false, false, false, true, false, false, false, true};
    for (int i = 0; i < kCapCount; ++i) EXPECT_EQ(s.enabled[i], enabled[i]) << i;
    EXPECT_EQ(s.blendSrc, GLenum(GL_ONE));
    EXPECT_EQ(s.blendDst, GLenum(GL_ZERO));
    EXPECT_EQ(s.polygonMode, GLenum(GL_LINE));
    EXPECT_EQ(s.alphaFunc, GLenum(GL_ALWAYS));
    EXPECT_EQ(s.alphaRef, 0);
    EXPECT_EQ(s.stencilFunc, GLenum(GL_ALWAYS));
    EXPECT_EQ(s.stencilRef, 0);
    EXPECT_EQ(s.stencilMask, 1u);
    EXPECT_EQ(s.stencilFail, GLenum(GL_KEEP));
    EXPECT_EQ(s.stencilZFail, GLenum(GL_KEEP));
    EXPECT_EQ(s.stencilZPass, GLenum(GL_KEEP));
    EXPECT_EQ(s.depthFunc, GLenum(GL_LEQUAL));
    EXPECT_TRUE(s.depthMask);
    EXPECT_FLOAT_EQ(s.lineWidth, 1.7f);
    // Afterwards the cache holds: the same values send nothing.
    s_calls.clear();
    // Repeating the defaults records nothing. This shows the reset stored each value it sent,
    // including the kept line width and line smoothing.
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_ONE, GL_ZERO);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateLineWidth(1.7f);
    GLStateEnable(GL_LINE_SMOOTH);
    EXPECT_TRUE(s_calls.empty());
}

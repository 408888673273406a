// The offscreen framebuffer of object pictures: its GL names and size over
// repeated and changed requests, the read-back, and the refused requests.
#include <GL/glew.h>

#include <set>

#include <QColor>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "opengl/OffscreenImage.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

namespace {

struct Names {
    uint32_t fbo, colour, depth;
    bool operator==(const Names& o) const { return fbo == o.fbo && colour == o.colour && depth == o.depth; }
};

Names Current() { return {g_objImageFbo, g_objImageColorTexture, g_objImageDepthTexture}; }

// Width and height of the colour texture's level 0.
std::pair<int, int> ColourTextureSize()
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, g_objImageColorTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {w, h};
}

class ObjImageGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        g_objAttribs.assign(1, {});
        ObjectTableAlloc(1);
        g_objCount = 1;
        g_objScale[0] = Vec3f(1, 1, 1);
    }
    void TearDown() override { EXPECT_EQ(gl.Error(), 0u); }
    GlTestContext gl{16, 16};
};

}  // namespace

TEST_F(ObjImageGl, OneFramebufferRemadeOnlyForANewSize)
{
    FboInit(32, 24);
    const Names first = Current();
    EXPECT_NE(first.fbo, 0u);
    EXPECT_TRUE(glIsFramebuffer(first.fbo) && glIsTexture(first.colour) && glIsTexture(first.depth));
    EXPECT_EQ(g_objImageWidth, 32);
    EXPECT_EQ(g_objImageHeight, 24);
    EXPECT_EQ(ColourTextureSize(), std::make_pair(32, 24));

    // The same size, or a side below 1: nothing new, the old one kept.
    const std::pair<int, int> kept[] = {{32, 24}, {0, 24}, {32, 0}, {-4, 8}};
    for (const auto& size : kept) {
        FboInit(size.first, size.second);
        EXPECT_TRUE(Current() == first) << size.first << " " << size.second;
        EXPECT_EQ(g_objImageWidth, 32);
        EXPECT_TRUE(glIsFramebuffer(first.fbo));
    }

    // A new size: the old names are gone (or taken again by the new ones).
    FboInit(48, 16);
    const Names second = Current();
    EXPECT_EQ(ColourTextureSize(), std::make_pair(48, 16));
    const std::set<uint32_t> now = {second.fbo, second.colour, second.depth};
    EXPECT_TRUE(now.count(first.fbo) || !glIsFramebuffer(first.fbo));
    for (uint32_t t : {first.colour, first.depth}) EXPECT_TRUE(now.count(t) || !glIsTexture(t)) << t;
    // The test's own framebuffer is bound again.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_NE(GLuint(bound), second.fbo);
}

TEST_F(ObjImageGl, ReadBackIsTheBackgroundWhereNothingWasDrawnAndRefusesOtherSizes)
{
    FboInit(20, 10);
    const QColor background(10, 200, 30), foreground(0, 0, 0);
    std::vector<uint8_t> out(20 * 10 * 4, 0);
    ASSERT_TRUE(FboRenderObject(0, 20, 10, out.data(), foreground, background));  // no molecule
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_EQ((std::array<int, 4>{out[i], out[i + 1], out[i + 2], out[i + 3]}),
                  (std::array<int, 4>{10, 200, 30, 255}))
            << i / 4;

    // Sizes other than the framebuffer's write nothing, not even within the buffer.
    const std::pair<int, int> refused[] = {{10, 10}, {20, 11}, {0, 10}, {20, 0}};
    for (const auto& size : refused) {
        std::vector<uint8_t> buffer(size_t(std::max(size.first, 1)) * size_t(std::max(size.second, 1)) * 4, 7);
        const QString err = CapturedStderr([&] {
            EXPECT_FALSE(FboRenderObject(0, size.first, size.second, buffer.data(), foreground, background));
        });
        EXPECT_THAT(err.toStdString(), HasSubstr("FboRenderObject!"));
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 7; }));
    }
}

// Drawing 10,000 strings with the atlas font against issuing the same glyph
// quads directly (same texture, one glBegin/glEnd per string), and long
// strings against short ones.  Text 12 pixels high, as group labels are.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GlBenchSupport.h"
#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"

namespace {

// Labels drawn per iteration; both benchmarks multiply iterations by it, so items per second means
// labels per second.
constexpr int kStrings = 10000;
// Height in window pixels; BM_TextDirectQuads divides it by the font's LineHeight to scale the
// atlas metrics.
constexpr float kTextSize = 12;

struct Label {
    float x, y;
    std::string text;
};

std::vector<Label> MakeLabels(int length)
{
    // The fixed seed gives both benchmarks the same labels for the same length. Positions fall in
    // 0..399 by 0..499. Each character is 'A' plus 0..57, so it runs from 'A' to 'z', including
    // the punctuation between 'Z' and 'a'.
    ProjectSrand(17);
    std::vector<Label> labels(kStrings);
    for (Label& l : labels) {
        l.x = float(ProjectRand() % 400);
        l.y = float(ProjectRand() % 500);
        for (int i = 0; i < length; ++i) l.text += char('A' + ProjectRand() % 58);
    }
    return labels;
}

// Window pixels, texturing and alpha blending as the scene's labels have them.
bool TextSetup()
{
    GlTestContext* gl = bench::GlContext();
    if (!gl || !bench::Font()) return false;
    GLStateReset();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_DEPTH_TEST);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A bottom-left origin with one unit per pixel, so a label's x and y are window pixels.
    glOrtho(0, gl->Width(), 0, gl->Height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    gl->Clear();
    return true;
}

void BM_TextDraw(benchmark::State& state)
{
    // Without a context or font, the run is reported as skipped rather than timed.
    if (!TextSetup()) return state.SkipWithError("no GL context or font");
    const std::vector<Label> labels = MakeLabels(int(state.range(0)));
    const OGLFT::FastTexture& font = *bench::Font();
    for (auto _ : state) {
        for (const Label& l : labels) font.Draw(l.x, l.y, 0, kTextSize, l.text.c_str());
        // glFinish inside the timed loop makes each iteration include the GPU's completion, not
        // just the submission.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}
// The argument is the characters per label: 8 for short strings, 80 for long ones.
BENCHMARK(BM_TextDraw)->Arg(8)->Arg(80)->Unit(benchmark::kMillisecond);

// The quads Draw would send, computed beforehand and sent with the texture
// bound once.
void BM_TextDirectQuads(benchmark::State& state)
{
    if (!TextSetup()) return state.SkipWithError("no GL context or font");
    const OGLFT::FastTexture& font = *bench::Font();
    const OGLFT::AtlasTables& t = font.Tables();
    // s turns atlas units into pixels; for example, a LineHeight of 24 gives s = 0.5, so a glyph
    // 20 units wide covers 10 pixels.
    const float s = kTextSize / font.LineHeight();
    struct Corner {
        float u, v, x, y;
    };
    std::vector<std::vector<Corner>> quads;
    for (const Label& l : MakeLabels(int(state.range(0)))) {
        std::vector<Corner> q;
        float px = l.x;
        // The glyph tables are indexed with an unsigned char, so the index is 0..255 and never
        // negative.
        for (const unsigned char c : l.text) {
            const float x0 = px + t.left[c] * s, x1 = px + (t.left[c] + t.width[c]) * s;
            const float y0 = l.y + t.bottom[c] * s, y1 = l.y + (t.bottom[c] + t.height[c]) * s;
            q.insert(q.end(), {{t.uLeft[c], t.vBottom[c], x0, y0},
                               {t.uRight[c], t.vBottom[c], x1, y0},
                               {t.uRight[c], t.vTop[c], x1, y1},
                               {t.uLeft[c], t.vTop[c], x0, y1}});
            // The pen moves right by the glyph's scaled horizontal advance.
            px += t.advance[c][0] * s;
        }
        quads.push_back(std::move(q));
    }
    // The texture is bound once, outside the timed loop; TextSetup has already enabled texturing
    // and blending.
    glBindTexture(GL_TEXTURE_2D, font.AtlasTexture());
    for (auto _ : state) {
        for (const std::vector<Corner>& q : quads) {
            glBegin(GL_QUADS);
            for (const Corner& c : q) {
                glTexCoord2f(c.u, c.v);
                glVertex3f(c.x, c.y, 0);
            }
            glEnd();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextDirectQuads)->Arg(8)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace

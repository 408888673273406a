/*
 * Sets up the GL tests and benchmarks: the environment, one application object, a cross-process
 * clipboard lock, a GL context with a bound framebuffer, pixel readers, scene textures and a
 * display-list baseline. A GlTestContext makes its context current, then Attach initialises GLEW
 * and binds an RGBA8 framebuffer with depth and stencil; only then are Current() true and m_width
 * and m_height set, and the pixel readers depend on both. The texture loaders write the scene's
 * texture names, so GlLoadSceneTextures and GlFreeSceneTextures need the same context current.
 */
#include "GlTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QGLWidget>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include "GLDrawer/GLDrawer.h"

// GlTestGlew.cpp: GLEW initialised and the renderer logged once.
bool GlTestInitGlew();

void GlTestEnvironment()
{
    // The last argument 0 keeps a value the caller already set.
    setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    setenv("LP_NUM_THREADS", "2", 0);
}

XClipboardLock::XClipboardLock()
{
    const char* display = getenv("DISPLAY");
    // One lock file per display: DISPLAY ":0" gives "/tmp/veldra-test-clipboard:0.lock"; slashes
    // become underscores so the name stays a single file in /tmp.
    std::string name = "/tmp/veldra-test-clipboard";
    for (const char* c = display ? display : ""; *c; ++c)
        name += (*c == '/' ? '_' : *c);
    m_fd = open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock blocks until no other process holds the lock; when open fails, no lock is taken.
    if (m_fd >= 0) flock(m_fd, LOCK_EX);
}

XClipboardLock::~XClipboardLock()
{
    if (m_fd >= 0) close(m_fd);  // closing releases the lock
}

void GlEnsureApplication()
{
    // A test main's own application object is kept; the environment is only set when this call
    // makes the object.
    if (QCoreApplication::instance()) return;
    GlTestEnvironment();
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "veldra_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// created says whether a context exists; current turns true only at the end of a successful
// Attach.
struct GlTestContext::Impl {
    QOpenGLContext context;
    QOffscreenSurface surface;
    QGLWidget* widget = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool created = false;
    bool current = false;
};

namespace {

// A compatibility profile, since the fixtures use fixed-function calls (matrix stacks, glBegin,
// display lists).
QSurfaceFormat CompatibilityFormat()
{
    QSurfaceFormat fmt;
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setAlphaBufferSize(8);
    fmt.setDepthBufferSize(24);
    fmt.setStencilBufferSize(8);
    return fmt;
}

}  // namespace

GlTestContext::GlTestContext(int width, int height) : m_impl(new Impl)
{
    Impl& d = *m_impl;
    d.context.setFormat(CompatibilityFormat());
    d.created = d.context.create();
    if (!d.created) return;
    // The surface takes the format the context actually got.
    d.surface.setFormat(d.context.format());
    d.surface.create();
    // On failure current stays false and no framebuffer is made.
    if (!d.context.makeCurrent(&d.surface)) return;
    Attach(width, height);
}

GlTestContext::GlTestContext(QGLWidget& widget, int width, int height) : m_impl(new Impl)
{
    Impl& d = *m_impl;
    d.widget = &widget;
    // Kept off screen; isValid then tells whether the widget holds a usable context.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(width, height);
    widget.show();
    d.created = widget.isValid();
    if (!d.created) return;
    widget.makeCurrent();
    Attach(width, height);
}

GlTestContext::~GlTestContext()
{
    Impl& d = *m_impl;
    // Nothing to undo unless Attach succeeded; the framebuffer is freed before doneCurrent so its
    // GL objects go while the context is current.
    if (!d.current) return;
    d.fbo.reset();
    if (d.widget)
        d.widget->doneCurrent();
    else
        d.context.doneCurrent();
}

void GlTestContext::Attach(int width, int height)
{
    Impl& d = *m_impl;
    // GLEW needs a current context, which is why Attach runs after makeCurrent.
    if (!GlTestInitGlew()) return;
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fmt.setInternalTextureFormat(GL_RGBA8);
    d.fbo.reset(new QOpenGLFramebufferObject(width, height, fmt));
    // On failure m_width and m_height stay 0, so ReadAll returns an empty vector.
    if (!d.fbo->isValid() || !d.fbo->bind()) return;
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
    d.current = true;
    // Drains errors left by context and framebuffer set-up.
    Error();  // whatever set-up left behind is not the test's
}

bool GlTestContext::Created() const { return m_impl->created; }

bool GlTestContext::Current() const { return m_impl->current; }

void GlTestContext::Clear(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::vector<GlRgba> GlTestContext::ReadRect(int x, int y, int width, int height) const
{
    // A zero or negative size gives an empty vector without touching GL.
    std::vector<GlRgba> out(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    if (out.empty()) return out;
    // Rows packed with no padding, matching the vector's layout.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

GlRgba GlTestContext::Pixel(int x, int y) const { return ReadRect(x, y, 1, 1).front(); }

// Uniting 1 by 1 rectangles grows the bounding box from a null QRect: lit pixels at (2, 3) and (5,
// 1) give QRect(2, 1, 4, 3).
QRect GlTestContext::LitRect(int threshold) const
{
    const std::vector<GlRgba> px = ReadAll();
    QRect box;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // ReadAll's rows come bottom first, so index y * width + x counts y from the bottom.
            const GlRgba& p = px[size_t(y) * m_width + x];
            if (std::max({p.r, p.g, p.b}) > threshold) box |= QRect(x, y, 1, 1);
        }
    return box;
}

int GlTestContext::LitCount(int threshold) const
{
    int n = 0;
    // The comparison adds 1 for each pixel above threshold.
    for (const GlRgba& p : ReadAll()) n += std::max({p.r, p.g, p.b}) > threshold;
    return n;
}

std::pair<int, int> GlTestContext::LitInOut(const QRect& r) const
{
    int in = 0, out = 0;
    const std::vector<GlRgba> px = ReadAll();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const GlRgba& p = px[size_t(y) * m_width + x];
            // No threshold here: any non-zero colour counts as lit, whatever its alpha.
            if (p.r + p.g + p.b == 0) continue;
            (r.contains(x, y) ? in : out) += 1;
        }
    return {in, out};
}

// Returns the first error, then reads up to 100 more to clear the pending flags.
unsigned GlTestContext::Error() const
{
    const GLenum first = glGetError();
    if (first != GL_NO_ERROR)
        for (int i = 0; i < 100 && glGetError() != GL_NO_ERROR; ++i) {
        }
    return first;
}

QImage GlScenePicture(const char* path)
{
    SceneResourcesInit();
    // convertToGLFormat puts row 0 at the bottom and the bytes in RGBA order, ready for
    // glTexImage2D.
    return QGLWidget::convertToGLFormat(QImage(QString::fromLatin1(path)));
}

unsigned GlLoadScenePicture(const char* path)
{
    const QImage image = GlScenePicture(path);
    // A missing picture gives a null image and the name 0.
    if (image.isNull()) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    return id;
}

namespace {

// Pairs each scene texture name with the picture it is made from.
const struct {
    unsigned* id;
    const char* path;
} kSceneTextures[] = {
    {&g_texCloud, ":/SirelMain/0Data/CloudTexture.png"},
    {&g_texMask, ":/SirelMain/0Data/MaskTexture.png"},
    {&g_texGradient, ":/SirelMain/0Data/gradient.png"},
    {&g_texUndefined, ":/SirelMain/0Data/Undefined.png"},
    {&g_texFrame, ":/SirelMain/0Data/cadre3.png"},
    {&g_texBoxCluster, ":/SirelMain/0Data/bigsBW/boxcluster.png"},
    {&g_texBoxMol, ":/SirelMain/0Data/bigsBW/boxmol.png"},
    {&g_texBoxHandle, ":/SirelMain/0Data/bigsBW/boxhandle.png"},
};

}  // namespace

bool GlLoadSceneTextures()
{
    bool all = true;
    // The assignment comes before the && so every texture is loaded even after one fails.
    for (const auto& t : kSceneTextures) all = (*t.id = GlLoadScenePicture(t.path)) != 0 && all;
    return all;
}

void GlFreeSceneTextures()
{
    for (const auto& t : kSceneTextures) {
        // Copied into a GLuint for glDeleteTextures; names of 0 are skipped, and zeroing makes a
        // second call do nothing.
        const GLuint name = *t.id;
        if (name != 0) glDeleteTextures(1, &name);
        *t.id = 0;
    }
}

// ---- the benchmark baseline ----

void GlBareListLoop(const std::vector<unsigned>& lists, const std::vector<float>& positions,
                    const std::vector<float>& scales)
{
    // positions and scales must hold three floats per list.
    for (size_t k = 0; k < lists.size(); ++k) {
        glPushMatrix();
        glTranslatef(positions[3 * k], positions[3 * k + 1], positions[3 * k + 2]);
        glScalef(scales[3 * k], scales[3 * k + 1], scales[3 * k + 2]);
        glCallList(lists[k]);
        glPopMatrix();
    }
    // glFinish makes the timed loop wait for GL to complete the drawing.
    glFinish();
}

GlBaselineScene::GlBaselineScene(int objects) : m_objects(objects)
{
    // Consecutive list names starting at m_firstList.
    m_firstList = glGenLists(objects);
    for (int k = 0; k < objects; ++k) {
        glNewList(m_firstList + GLuint(k), GL_COMPILE);
        glBegin(GL_LINES);
        // A closed zigzag of 30 segments inside the unit square, a little
        // different per object as molecules are.
        for (int s = 0; s < 30; ++s) {
            const float a0 = float(s) / 30 * 6.2831853f, a1 = float(s + 1) / 30 * 6.2831853f;
            // Radii alternate between 0.9 and 0.6, shrunk by up to 0.006 by k % 7; at s = 29 the
            // end angle is a full turn, closing the zigzag.
            const float r0 = (s % 2 ? 0.6f : 0.9f) - 0.001f * (k % 7), r1 = ((s + 1) % 2 ? 0.6f : 0.9f) - 0.001f * (k % 7);
            glVertex3f(r0 * std::cos(a0), r0 * std::sin(a0), 0);
            glVertex3f(r1 * std::cos(a1), r1 * std::sin(a1), 0);
        }
        glEnd();
        glEndList();
    }
    // A near-square grid: 10 objects give 4 columns and cell 0.5, so object 5 sits at (-0.25,
    // -0.25) with scale 0.225, and radius 0.9 stays inside the half cell of 0.25.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(m_objects)))));
    const float cell = 2.0f / columns;
    for (int k = 0; k < m_objects; ++k) {
        m_lists.push_back(m_firstList + GLuint(k));
        m_positions.insert(m_positions.end(),
                           {-1 + cell * (float(k % columns) + 0.5f), -1 + cell * (float(k / columns) + 0.5f), 0});
        m_scales.insert(m_scales.end(), {cell * 0.45f, cell * 0.45f, 1});
    }
}

GlBaselineScene::~GlBaselineScene()
{
    // Deleted only when glGenLists gave a non-zero name.
    if (m_firstList) glDeleteLists(m_firstList, m_objects);
}

void GlBaselineScene::Draw() const { GlBareListLoop(m_lists, m_positions, m_scales); }

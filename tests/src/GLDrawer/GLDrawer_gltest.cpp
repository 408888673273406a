// The scene host and its frame under Xvfb: blank without data, one view and
// several views with their outlines, drawing order and clear hue, the render
// pause, resizing, the middle-drag rotation step, the group slider, the
// scene textures and the repaints of the frame clock.
#include "src/GLDrawer/SceneGlFixture.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "Cluster/ClusterPlacement.h"
#include "opengl/PortDrawing.h"
#include "support/TestSupport.h"

// Sets up GLEW on the context made current just before the call; the repaint test asserts it
// succeeds before it builds any drawer.
bool GlTestInitGlew();  // tests/support/GlTestGlew.cpp

using namespace scenetest;
using namespace cameratest;

namespace {

using SceneFrame = SceneGl;

// White pixels in the row y from x0 to x1 (x1 excluded).
int WhiteRun(const GlTestContext& gl, int y, int x0, int x1)
{
    int n = 0;
    // Reads one row x1 - x0 pixels wide at GL row y and counts the pixels whose three channels all
    // exceed 230, so the count does not depend on exact 255 values.
    for (const GlRgba& p : gl.ReadRect(x0, y, x1 - x0, 1)) n += p.r > 230 && p.g > 230 && p.b > 230;
    return n;
}

}  // namespace

TEST_F(SceneFrame, StaysBlankWithoutADataSet)
{
    // With g_setReady at 0 there is no data set; the grey clear comes first so a frame that draws
    // nothing can be told from one that clears.
    g_setReady = 0;
    g_needRedraw = true;
    m_gl->Clear(0.5f, 0.5f, 0.5f, 1);
    // A normal frame leaves the grey untouched, so the centre still reads 0.5 grey.
    m_drawer->DrawScene(false);
    EXPECT_EQ(Pixel(80, 60), Rgba(0.5f, 0.5f, 0.5f));  // nothing at all
    m_drawer->DrawScene(true);                         // a repaint: the blank
    // The repaint path clears to transparent black instead: no pixel is lit, the corner reads all
    // zeros, and no world pass has run.
    EXPECT_EQ(m_gl->LitCount(), 0);
    EXPECT_EQ(Pixel(3, 3), (GlRgba{0, 0, 0, 0}));
    EXPECT_EQ(WorldCalls(), 0);
    EXPECT_EQ(m_gl->Error(), 0u);
}

TEST_F(SceneFrame, OneViewShowsItsBackgroundAndNoOutline)
{
    g_needRedraw = true;
    // One requested frame runs the world pass once and consumes the request.
    m_drawer->DrawScene(false);
    EXPECT_EQ(WorldCalls(), 1);
    EXPECT_FALSE(g_needRedraw);
    const GlRgba background = Rgba(0.2f, 0.4f, 0.6f);
    // The four probes sit at corners and edges, away from the centre marker, so each shows the
    // view's background.
    for (const auto& p : {QPoint(0, 0), QPoint(159, 119), QPoint(10, 60), QPoint(150, 5)})
        EXPECT_EQ(Pixel(p.x(), p.y()), background) << p.x() << " " << p.y();
    // The centre is where the world pass draws red.
    EXPECT_EQ(Pixel(80, 60), Rgba(1, 0, 0));
    int white = 0;
    // No near-white pixel anywhere: a single view gets no outline.
    for (const GlRgba& p : m_gl->ReadAll()) white += p.r > 230 && p.g > 230 && p.b > 230;
    EXPECT_EQ(white, 0);

    // Without a request and without continuous redraw the frame draws nothing.
    const QString out = CapturedStdout([this] { m_drawer->DrawScene(false); });
    // The skipped frame prints "nothing" and the current tick, and the world-pass count stays at
    // one.
    EXPECT_EQ(out, QString("nothing %1\n").arg(g_tickNow));
    EXPECT_EQ(WorldCalls(), 1);
    EXPECT_EQ(m_gl->Error(), 0u);
}

TEST_F(SceneFrame, SeveralViewsGetOutlinesOrderAndACyclingHue)
{
    PortClass* a = m_drawer->m_ports.front();
    a->SetRect(20, 20, 60, 50);
    // View a covers x 20..80, y 20..70; view b covers x 60..130, y 45..95 with a blue background,
    // so they overlap on x 60..80, y 45..70, where the probe at (70, 55) sits.
    PortClass* b = AddView(60, 45, 70, 50, 0, 0, 1);
    // a is both the current and the last view, and the mouse at (25, 25) lies inside it.
    g_port = m_drawer->m_lastPort = a;
    g_mouse.x = g_mouse.y = 25;
    m_drawer->m_drawOrder = {0, 1};
    // Starting just under 120 makes the hue step visible: one frame moves it from 119.97 to
    // 120.02, a step of 0.05.
    g_multiViewHue = 119.97f;
    g_needRedraw = true;
    m_drawer->DrawScene(false);

    EXPECT_NEAR(g_multiViewHue, 120.02f, 1e-4);
    // (150, 5) lies outside both views, so it shows the clear colour between them.
    EXPECT_TRUE(Near(Pixel(150, 5), Rgba(0.1f, 1, 0.1f)));  // hue 120, saturation 0.9
    // Each of the two views runs the world pass once in this frame.
    EXPECT_EQ(WorldCalls(), 2);
    EXPECT_TRUE(Near(Pixel(30, 30), Rgba(0.2f, 0.4f, 0.6f)));
    EXPECT_TRUE(Near(Pixel(120, 88), Rgba(0, 0, 1)));
    // The first entry of the drawing order is drawn last, on top.
    EXPECT_TRUE(Near(Pixel(70, 55), Rgba(0.2f, 0.4f, 0.6f)));
    // Outlines across the left edges, outside the views: 10 px for the
    // current view (half of it outside), 3 px for the other.
    const int current = WhiteRun(*m_gl, 40, 8, 20);
    // Row 40 crosses a's left edge at x 20 and misses b, which starts at y 45; row 85 crosses b's
    // left edge at x 60 below a's bottom at 70. Half of each outline lies outside: 10 / 2 = 5 px
    // and 3 / 2 = 1.5 px, hence the windows 4..6 and 1..2.
    const int other = WhiteRun(*m_gl, 85, 50, 60);
    EXPECT_GE(current, 4);
    EXPECT_LE(current, 6);
    EXPECT_GE(other, 1);
    EXPECT_LE(other, 2);

    // The reversed order puts b on top in the overlap, while the current view and b's size stay as
    // they were.
    m_drawer->m_drawOrder = {1, 0};
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    EXPECT_TRUE(Near(Pixel(70, 55), Rgba(0, 0, 1)));
    EXPECT_EQ(g_port, a);
    EXPECT_EQ(b->w, 70);

    // The pause's background-only frame clears every view and the space between.
    g_popupOpen = -1;
    m_gl->Clear();
    m_drawer->DrawScene(false);
    EXPECT_TRUE(Near(Pixel(30, 30), Rgba(0.2f, 0.4f, 0.6f)));
    EXPECT_TRUE(Near(Pixel(120, 88), Rgba(0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(150, 5), Rgba(0.1f, 1, 0.1f)));
    // The count reaches 4 through the second two-view frame alone; the paused frame adds no world
    // pass.
    EXPECT_EQ(WorldCalls(), 4);
    EXPECT_EQ(m_gl->Error(), 0u);
}

// Each view's minimap frames that view's own groups, whichever view the
// frame drew before it.
TEST_F(SceneFrame, EachViewsMinimapFramesItsOwnGroups)
{
    PortClass* a = m_drawer->m_ports.front();
    a->SetRect(0, 0, 80, kHeight);
    PortClass* b = AddView(80, 0, 80, kHeight, 0, 0, 0);
    // The two views split the width in halves; b's fit request is cleared so its camera keeps what
    // SaveView stores.
    b->camera.fitRequest = 0;
    g_port = m_drawer->m_lastPort = a;
    m_drawer->m_drawOrder = {0, 1};
    struct Side {
        PortClass* view;
        Vec3f at;
        float colour[3];
        std::vector<int> members;
    };
    // The groups sit far apart, at the origin and at (5000, 3000), and get distinct colours, so
    // the colours inside a minimap tell whose group it frames.
    const Side sides[] = {{a, Vec3f(0, 0, 0), {1, 0, 1}, {0, 1}}, {b, Vec3f(5000, 3000, 0), {0, 1, 1}, {2, 3}}};
    for (const Side& s : sides) {
        // Activating the view before building its group, and saving it afterwards, ties the group,
        // the minimap rectangle and the camera to that view.
        m_drawer->ActivateView(s.view);
        ClusterClass* g = clustertest::NewGroup(false, "G");
        g->AddObjects(s.members);
        for (int obj : s.members) g_objGroup[obj] = g->id;
        g->Place(s.at, false, false);
        SetColour(g->colour, s.colour[0], s.colour[1], s.colour[2]);
        g_dOptions.showMiniMap = true;
        // Each minimap sits 5 px inside its own view's left edge and 5 px above the bottom, 70 by
        // 50.
        const int rect[4] = {s.view->x + 5, 5, 70, 50};
        std::copy(rect, rect + 4, s.view->miniMapRect);
        m_drawer->SaveView(s.view);
    }
    m_drawer->ActivateView(a);
    // Two frames, so in the second one each view is drawn after both views have been drawn once.
    for (int frame = 0; frame < 2; ++frame) {
        g_needRedraw = true;
        m_drawer->DrawScene(false);
    }
    for (const Side& s : sides) {
        SCOPED_TRACE(&s == &sides[0] ? "the current view" : "the other view");
        const Side& other = &s == &sides[0] ? sides[1] : sides[0];
        const int* r = s.view->miniMapRect;
        int own = 0, others = 0;
        // Counts the pixels of each colour inside the view's own minimap: more than 20 of its own
        // group's colour, none of the other's.
        for (const GlRgba& p : m_gl->ReadRect(r[0], r[1], r[2], r[3])) {
            own += Near(p, Rgba(s.colour[0], s.colour[1], s.colour[2]));
            others += Near(p, Rgba(other.colour[0], other.colour[1], other.colour[2]));
        }
        EXPECT_GT(own, 20);
        EXPECT_EQ(others, 0);
    }
    EXPECT_EQ(m_gl->Error(), 0u);
}

TEST_F(SceneFrame, RenderPauseDrawsOneMoreFrameThenOnlyTheBackground)
{
    // A popup value of 1 asks for the pause: this frame still draws fully and then sets the value
    // to -1.
    g_popupOpen = 1;
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    EXPECT_EQ(Pixel(80, 60), Rgba(1, 0, 0));
    EXPECT_EQ(g_popupOpen, -1);

    // Cleared so the next pixels come only from the paused frame: the red marker is gone, the
    // background fills the centre and the world-pass count stays at one.
    m_gl->Clear();
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    EXPECT_EQ(Pixel(80, 60), Rgba(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(Pixel(2, 2), Rgba(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(WorldCalls(), 1);
    EXPECT_TRUE(m_drawer->FrameWillDraw());  // the paused view is kept cleared

    // Clearing the pause brings back a full frame and leaves the value at 0.
    g_popupOpen = 0;
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    EXPECT_EQ(Pixel(80, 60), Rgba(1, 0, 0));
    EXPECT_EQ(WorldCalls(), 2);
    EXPECT_EQ(g_popupOpen, 0);
}

TEST_F(SceneFrame, ResizeRescalesEveryViewAndRedrawsOnce)
{
    m_drawer->m_ports.front()->SetRect(0, 0, 80, 120);
    PortClass* b = AddView(80, 0, 80, 120, 0, 0, 1);
    // Two side-by-side views of 80 by 120; with no request pending FrameWillDraw starts false.
    g_needRedraw = false;
    EXPECT_FALSE(m_drawer->FrameWillDraw());
    QResizeEvent resize(QSize(200, 100), QSize(kWidth, kHeight));
    // The resize to 200 by 100 is sent to the viewport, and the drawer prints the new size and the
    // new scene viewport.
    const QString out = CapturedStdout([&] { QCoreApplication::sendEvent(m_view.viewport(), &resize); });
    EXPECT_TRUE(out.contains("nsize 200 100 \n")) << out.toStdString();
    EXPECT_TRUE(out.contains("_vp 0 0 200 100 \n")) << out.toStdString();
    const int* vp = m_drawer->m_sceneViewport;
    EXPECT_EQ(QRect(vp[0], vp[1], vp[2], vp[3]), QRect(0, 0, 200, 100));
    const PortClass* a = m_drawer->m_ports.front();
    // Each view keeps its share of the width, half of 200 = 100 px, and takes the whole new height
    // of 100.
    EXPECT_EQ(QRect(a->x, a->y, a->w, a->h), QRect(0, 0, 100, 100));
    EXPECT_EQ(QRect(b->x, b->y, b->w, b->h), QRect(100, 0, 100, 100));
    // The camera's pixel area is the new scene's 200 × 100 = 20000.
    EXPECT_FLOAT_EQ(g_camera.pixelArea, 20000);
    EXPECT_EQ(g_viewport[2], 200);

    // The resize itself leaves one redraw to do, which the next frame consumes.
    EXPECT_TRUE(m_drawer->FrameWillDraw());
    m_drawer->DrawScene(false);
    EXPECT_FALSE(m_drawer->FrameWillDraw());
}

TEST_F(SceneFrame, MiddleDragRotatesOncePerFrameByTheSummedMove)
{
    g_objIs3D[1] = 1;  // turns about two axes: steps do not add up like one turn
    const Quatf start = g_objRotation[1];
    ObjectRotate(1, 60, 40);
    const Quatf once = g_objRotation[1];
    // The reference turn is one ObjectRotate by the whole move; its result is kept and the start
    // rotation put back.
    g_objRotation[1] = start;

    g_mouse.x = g_mouse.y = 50;
    MyBuffer* buffer = m_drawer->NewBuffer(false);
    // Twenty moves of (+3, -2) add up to 60 and 40 px, the sizes of the reference move; each one
    // bumps pending on the same buffer.
    for (int i = 0; i < 20; ++i) {
        g_mouse.x += 3;
        g_mouse.y -= 2;
        ++buffer->pending;
        buffer->object = 1;
    }
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    const Quatf& q = g_objRotation[1];
    // One frame applies a single turn by the summed move, matching the reference to 1e-5, and
    // resets pending to 0.
    EXPECT_NEAR(q.w, once.w, 1e-5);
    EXPECT_NEAR(q.x, once.x, 1e-5);
    EXPECT_NEAR(q.y, once.y, 1e-5);
    EXPECT_NEAR(q.z, once.z, 1e-5);
    EXPECT_EQ(buffer->pending, 0);
    g_needRedraw = true;
    m_drawer->DrawScene(false);  // nothing pending: no turn
    EXPECT_NEAR(g_objRotation[1].w, once.w, 1e-6);

    // Shift at the press turns every object.
    for (int obj = 0; obj < g_objCount; ++obj) g_objRotation[obj] = Quatf();
    // A buffer made with Shift held at the press turns every object, not only object 2.
    buffer = m_drawer->NewBuffer(true);
    g_mouse.x += 30;
    buffer->pending = 1;
    buffer->object = 2;
    g_needRedraw = true;
    m_drawer->DrawScene(false);
    // Every rotation has left the identity, including those of objects other than the buffer's.
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_FALSE(g_objRotation[obj] == Quatf()) << obj;
}

TEST_F(SceneFrame, GroupSliderFramesTheChosenGroup)
{
    // Without labels the slider does nothing.
    const CameraState before = g_camera;
    // With no labels yet the slot leaves the camera as it was.
    m_drawer->vslidechanged(0);
    EXPECT_FALSE(g_camera.Differs(before));

    std::vector<ClusterClass*> groups;
    for (int i = 0; i < 3; ++i) {
        ClusterClass* g = clustertest::NewGroup(false, QString("g%1").arg(i));
        // The content box spans x -20..0 and y -10..0, so each group's centre is its position plus
        // (-10, -5); empty label and handle boxes add nothing to it.
        g->contentBox = Box3f(-20, -10, 0, 0, 0, 0);
        g->labelBox = g->handleBox = Box3f();
        g->position = Vec3f(100.0f * float(i), 0, 0);
        groups.push_back(g);
    }
    // Labels in slider order g2, g0, g1 with ids 2, 0, 1: value 0 picks id 2, value 2 picks id 1.
    m_drawer->SetGroupSlider({"g2", "g0", "g1"}, {2, 0, 1});
    // The maximum is the last index, 2; the two end labels show the first and the last name.
    EXPECT_EQ(m_drawer->m_slider->maximum(), 2);
    EXPECT_EQ(m_drawer->m_t1->text(), "g2");
    EXPECT_EQ(m_drawer->m_t2->text(), "g1");
    EXPECT_TRUE(m_drawer->m_sliderProxy->isVisible());

    m_drawer->vslidechanged(0);
    // Value 0 frames g2 at x 200: centre (200 - 10, -5) = (190, -5).
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(190, -5, 0)));
    EXPECT_EQ(m_drawer->m_slider->toolTip(), "g2");
    EXPECT_EQ(g_camera.animStep, 50);  // at once, no flight
    m_drawer->m_slider->setValue(2);
    // Setting the value reaches the same slot through the slider; value 2 frames g1 at x 100,
    // giving (90, -5).
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(90, -5, 0)));
    m_drawer->HideGroupSlider();
    EXPECT_FALSE(m_drawer->m_sliderProxy->isVisible());
}

TEST_F(SceneFrame, SceneTexturesAreCompiledIn)
{
    delete m_drawer;
    m_drawer = nullptr;
    // The fixture's drawer is removed so each construction below loads its textures afresh; the
    // view holds no scene while no drawer exists.
    m_view.m_scene = nullptr;
    // A colour background path that cannot exist makes the background load fail.
    g_dOptions.backgroundImageColor = "/nonexistent/back.png";
    const char* const failures[] = {"no CloudTexture", "no MaskTexture", "no GradientTexture", "no 3dbuttonTexture",
                                    "no Lock Texture",  "no UndefinedTexture", "no PadTexture", "no CadreTexture"};
    // In both colour modes every built-in texture loads: each id is nonzero and no failure line
    // appears.
    for (bool colour : {true, false}) {
        g_colorMode = colour;
        const QString err = CapturedStderr([this] { m_drawer = new GLDrawer(&m_widget, &m_view, nullptr); });
        for (unsigned id : {g_texCloud, g_texMask, g_texGradient, g_tex3dButtons, g_texLock, g_texUndefined, g_texPad,
                            g_texFrame, g_texNebula, g_texBoxCluster, g_texBoxMol, g_texBoxHandle})
            EXPECT_NE(id, 0u);
        for (const char* text : failures) EXPECT_FALSE(err.contains(text)) << text;
        EXPECT_EQ(g_backgroundTexture, -1);
        // The background texture stays -1 in both modes; the failure naming the colour picture is
        // printed only in colour mode.
        if (colour) EXPECT_TRUE(err.contains("no BackTex /nonexistent/back.png\n")) << err.toStdString();
        delete m_drawer;
        m_drawer = nullptr;
    }
    g_colorMode = true;

    // Texels of the cadre: edge strips sampled where the border runs straight.
    const QImage cadre = QImage(":/SirelMain/0Data/cadre3.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(cadre.isNull());
    // The samples below treat the picture as n by n, positions given as fractions of n.
    const int n = cadre.width();
    // alphaRow reads alpha along row v · n from x 0.681 n to the right edge, a strip crossing the
    // right border.
    const auto alphaRow = [&](double v) {
        QVector<int> row;
        for (int x = int(0.681 * n); x < n; ++x) row << qAlpha(cadre.pixel(x, int(v * n)));
        return row;
    };
    const QVector<int> middle = alphaRow(0.5);
    EXPECT_EQ(alphaRow(0.688), middle);
    EXPECT_EQ(alphaRow(0.698), middle);
    // Rows at 0.5, 0.688 and 0.698 of the height agree exactly, so the border runs straight there,
    // and it is nearly opaque somewhere along the strip.
    EXPECT_GT(*std::max_element(middle.begin(), middle.end()), 200);
    EXPECT_EQ(qAlpha(cadre.pixel(n / 2, n / 2)), 0);        // the middle is left open
    EXPECT_EQ(qAlpha(cadre.pixel(n - 2, n - 2)), 0);        // rounded corners
    EXPECT_GT(qAlpha(cadre.pixel(n / 2, n - 1 - n / 10)), 200);  // the border itself

    // Unregistered pictures: each failure is traced and leaves 0.
    Q_CLEANUP_RESOURCE(SirelMain);
    // With the resource unregistered every load fails; it is registered again right after the
    // construction so later tests find the pictures.
    const QString err = CapturedStderr([this] { m_drawer = new GLDrawer(&m_widget, &m_view, nullptr); });
    Q_INIT_RESOURCE(SirelMain);
    // The cloud's failure line names its resource path; the failed loads leave their ids at 0.
    EXPECT_TRUE(err.contains("no CloudTexture :/SirelMain/0Data/CloudTexture.png\n")) << err.toStdString();
    for (const char* text : failures) EXPECT_TRUE(err.contains(text)) << text;
    EXPECT_EQ(g_texCloud, 0u);
    EXPECT_EQ(g_texNebula, 0u);
    EXPECT_EQ(g_texBoxHandle, 0u);
    // The drawer built without pictures becomes the view's scene again.
    m_view.m_scene = m_drawer;
}

TEST_F(SceneFrame, BackgroundPictureReloadFailureIsTraced)
{
    g_backgroundTexture = -1;
    g_dOptions.backgroundImageBW = "bw.png";
    // Both picture names are set, and neither can be loaded.
    g_dOptions.backgroundImageColor = "colour.png";
    QString err;
    // stdout and stderr are captured at once: stderr gets the failure naming both files, stdout
    // exactly one "Cannot load texture: " line.
    const QString out = CapturedStdout([&err] { err = CapturedStderr([] { SetBackgroundTexture(true); }); });
    EXPECT_TRUE(err.contains("no BackTex bw.png colour.png\n")) << err.toStdString();
    EXPECT_EQ(g_backgroundTexture, -1);
    EXPECT_EQ(out.count("Cannot load texture: "), 1) << out.toStdString();
    // A reload in the other mode also leaves no texture.
    SetBackgroundTexture(false);
    EXPECT_EQ(g_backgroundTexture, -1);
}

// ---- repaints through Qt on a shown view

namespace {

// Paints of the widget it watches, and timer events (the frame timer's
// ticks) of the scene it watches.
class PaintCounter : public QObject {
public:
    // paints counts Paint events of the widget; ticks counts Timer events of the drawer, which
    // receives its frame timer's ticks.
    int paints = 0;
    int ticks = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::Timer) ++ticks;
        // Returns false so every event still reaches its target; the filter only counts.
        return false;
    }
};

// A viewport that keeps its drawn back buffer readable: no swap after painting.
class UnswappedGLWidget : public QGLWidget {
public:
    explicit UnswappedGLWidget(const QGLFormat& format) : QGLWidget(format) { setAutoBufferSwap(false); }
};

GlRgba BackBufferPixel(int x, int y)
{
    GlRgba p;
    // Reads from the default framebuffer's back buffer at GL coordinates, origin bottom left; pack
    // alignment 1 writes exactly the pixel's four bytes into p with no row padding.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

}  // namespace

using SceneRepaint = clustertest::Test;

TEST_F(SceneRepaint, IdleNeverRepaintsAndQtsOwnRepaintDrawsTheWholeFrame)
{
    SavedSceneState saved;
    clustertest::Start(2);
    g_dOptions = DOptions();
    g_dOptions.alwaysRefresh = false;
    g_dOptions.contextHelpOn = false;
    SetColour(g_dOptions.backColor, 0.2f, 0.4f, 0.6f);
    g_setReady = 1;
    g_popupOpen = 0;
    g_singleViewReady = 0;
    g_needRedraw = false;
    // A clean scene: default options, redraw on request only, a data set ready, no pause and no
    // pending request.
    CameraStartValues();

    GraphicsView view;
    auto* widget =
        new UnswappedGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::AlphaChannel | QGL::StencilBuffer));
    view.setViewport(widget);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kWidth, kHeight);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(widget->isValid());
    widget->makeCurrent();
    // The view must be exposed and the context valid and current before GLEW and the drawer's GL
    // setup run.
    ASSERT_TRUE(GlTestInitGlew());
    auto* drawer = new GLDrawer(widget, &view, nullptr);
    view.m_scene = drawer;
    view.setScene(drawer);
    drawer->InitGL();
    drawer->SceneResized(widget->width(), widget->height());
    // Sizing the scene to the widget and clearing both fit requests keeps the camera still between
    // frames.
    drawer->m_ports.front()->camera.fitRequest = g_camera.fitRequest = 0;
    // The world pass draws only the red marker that the centre probe checks.
    g_worldPasses.front().draw = [](int, PortClass*) { DrawRedMarker(); };
    PaintCounter counter;
    widget->installEventFilter(&counter);
    // Paints are counted on the widget, timer ticks on the drawer.
    drawer->installEventFilter(&counter);
    const int w = widget->width(), h = widget->height();

    // A requested frame is drawn by the next tick.
    g_needRedraw = true;
    // Up to 10 s for a frame tick to turn the request into a paint.
    ASSERT_TRUE(QTest::qWaitFor([&counter] { return counter.paints >= 1; }, 10000));
    widget->makeCurrent();
    const GlRgba centre = BackBufferPixel(w / 2, h / 2), corner = BackBufferPixel(2, 2);
    EXPECT_EQ(centre, Rgba(1, 0, 0));
    // Centre red and corner background: the frame was drawn.
    EXPECT_EQ(corner, Rgba(0.2f, 0.4f, 0.6f));

    // Idle: no request, no continuous redraw, no repaint however many ticks.
    counter.paints = 0;
    counter.ticks = 0;
    // Thirty idle ticks pass without a single paint.
    ASSERT_TRUE(QTest::qWaitFor([&counter] { return counter.ticks >= 30; }, 30000));
    EXPECT_EQ(counter.paints, 0);

    // A repaint Qt starts itself draws the whole frame again over whatever the
    // buffer held.
    widget->makeCurrent();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 1, 1);
    // Magenta over the whole buffer, with the scissor off so the clear reaches every pixel; any
    // pixel left magenta would show a partial redraw.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(g_needRedraw);
    // repaint paints at once, so exactly one Paint is counted before the buffer is read.
    widget->repaint();
    EXPECT_EQ(counter.paints, 1);
    widget->makeCurrent();
    // Both probes match the earlier frame: the whole frame was drawn again though no redraw was
    // requested.
    EXPECT_EQ(BackBufferPixel(w / 2, h / 2), centre);
    EXPECT_EQ(BackBufferPixel(2, 2), corner);

    widget->removeEventFilter(&counter);
    g_worldPasses = WorldPassesDefault();
    // The scene is detached from the view before the drawer is deleted.
    view.m_scene = nullptr;
    view.setScene(nullptr);
    delete drawer;
}

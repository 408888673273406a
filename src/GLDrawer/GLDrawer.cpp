/*
 * Drives the program's single OpenGL-backed scene: an 8 ms coarse timer asks Qt for a repaint only
 * when FrameWillDraw says a frame is due, and Qt's background pass then runs DrawScene. DrawScene
 * either blanks the buffer before data is ready, clears only backgrounds while a popup holds
 * rendering, draws the one view directly, or draws every view in drawing order with outlines. The
 * constructor moves the object arrays and groups loaded before the scene existed into the first
 * PortClass, and the destructor moves them back into those same globals. Each drawn frame emits
 * updatebuf, which lets the current MyBuffer apply the middle-drag rotation once, and each paint
 * pass feeds the once-a-second status counters.
 */
#include "GLDrawer/GLDrawer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QToolTip>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/HsvRgb.h"
#include "ContextHelp/ContextHelp.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "opengl/GLStartup.h"
#include "opengl/GLStateCache.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

int g_popupOpen = 0;
bool g_needRedraw = false;
float g_cellWidth = 10.0f;
float g_cellHeight = 10.0f;
uint32_t g_tickNow = 0;
uint32_t g_tickPrev = 0;
uint32_t g_frameMs = 0;
int g_windowMinimized = 0;
int g_statusHoverObject = -1;
// Cleared by DrawSeveralViews, so the first one-view frame after several views sets the viewport
// and background colour again.
char g_singleViewReady = 0;
float g_multiViewHue = 0;
int g_frameCount = 0;
int g_selectedShown = 0;
int g_filteredShown = 0;
PortClass* g_port = nullptr;
int g_pinnedObject = -1;
unsigned g_texCloud = 0, g_texMask = 0, g_texGradient = 0, g_tex3dButtons = 0, g_texLock = 0, g_texUndefined = 0,
         g_texPad = 0, g_texFrame = 0, g_texNebula = 0, g_texBoxCluster = 0, g_texBoxMol = 0, g_texBoxHandle = 0;
StatusTextState g_statusTextState;

// ---------------------------------------------------------------- status and cursor

QString StatusCountsText(int selected, int filtered, int deleted, int objects)
{
    QString text;
    // Each label goes through translate with an empty context and its count is padded to four
    // places, so 3 becomes "   3 ".
    const auto add = [&text](const char* label, int count) {
        if (count > 0) text += QCoreApplication::translate("", label) + QString::asprintf("%4d ", count);
    };
    add("Selected:", selected);
    add("Filtered:", filtered);
    add("Deleted:", deleted);
    // The slash appears only after at least one count. Selected 3, filtered 0, deleted 2 and 120
    // objects give "Selected:   3 Deleted:   2 /  120"; all zeros give an empty string.
    if (!text.isEmpty()) text += QString::asprintf("/%4d", objects);
    return text;
}

void StatusTextUpdate(uint32_t now)
{
    StatusTextState& s = g_statusTextState;
    // The first call becomes the reference tick, so the first interval is measured from it rather
    // than from tick 0.
    if (!s.started) {
        s.started = true;
        s.lastTick = now;
    }
    const uint32_t elapsed = TickDiff(now, s.lastTick);
    if (elapsed >= 1000) {
        const QString text = StatusCountsText(g_selectedShown, g_filteredShown, g_nbDeleted, g_objCount);
        // Field 3 is rewritten only when the text differs from the last one written.
        if (text != s.lastText) {
            MainStatusText(text, 3);
            s.lastText = text;
        }
        if (g_opt.showFps)
            MainStatusText(QString::asprintf("Fps:%5.1f Zoom:%5.2f", double(g_frameCount) * 1000.0 / elapsed,
                                             double(g_camera.distance)),
                           4);
        g_frameCount = 0;
        s.lastTick = now;
    }
    // This runs after the reset, so the current repaint counts toward the next one-second window.
    g_frameCount += 1;
}

void StatusHoverUpdate()
{
    const int obj = ObjSelect;
    // The fields are left alone while the hovered object stays the same, so they are not rewritten
    // every frame.
    if (obj == g_statusHoverObject) return;
    if (obj >= 0 && obj < g_objCount) {
        // If the label array at index 2 is absent, field 0 is cleared to an empty string.
        MainStatusText(g_objLabel[2] ? g_objLabel[2][obj] : QString(), 0);
        const int group = g_objGroup ? g_objGroup[obj] : -1;
        // The group name is shown only when the group array, the cluster vector, both index bounds
        // and the cluster pointer all check out; otherwise field 1 gets a single space.
        const bool known = g_clusters && group >= 0 && group < g_clusterCount && size_t(group) < g_clusters->size() &&
                           (*g_clusters)[size_t(group)];
        MainStatusText(known ? (*g_clusters)[size_t(group)]->shortName : QStringLiteral(" "), 1);
    } else if (obj == -1) {
        MainStatusText(QStringLiteral(" "), 0);
        MainStatusText(QStringLiteral(" "), 1);
    }
    g_statusHoverObject = obj;
}

int SceneCursorState(int graphSelect, bool lassoActive, bool onMoveCorner, bool onResizeCorner)
{
    // Later checks override earlier ones: with the lasso active and the mouse on a resize corner,
    // the result is 7.
    int state = graphSelect >= 0 ? 1 : 0;
    if (lassoActive) state = 2;
    if (onMoveCorner) state = 9;
    if (onResizeCorner) state = 7;
    return state;
}

static Qt::CursorShape CursorShape(int state)
{
    // Any state without a case, 0 included, gives the arrow cursor.
    switch (state) {
    case 1: return Qt::CrossCursor;
    case 2: return Qt::PointingHandCursor;
    case 9: return Qt::SizeAllCursor;
    case 7: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

void SceneLineSetup()
{
    GLStateEnable(GL_LINE_SMOOTH);
    GLStateLineWidth(g_camera.distance < 150 ? 1.7f : 1.0f);
}

void SceneResourcesInit()
{
    // A function-local static is initialised only once, so the resource registration runs at most
    // once however many scenes are built.
    static const bool done = [] {
        Q_INIT_RESOURCE(SirelMain);
        return true;
    }();
    (void)done;
}

void ApplyBackgroundColor()
{
    // The colour is stored for the current colour mode, and the port copy is written only when a
    // current view exists.
    float* slot = g_colorMode ? g_dOptions.backColorColor : g_dOptions.backColorBW;
    for (int i = 0; i < 4; ++i) {
        slot[i] = g_dOptions.backColor[i];
        g_backgroundColor[i] = g_dOptions.backColor[i];
        if (g_port) g_port->backgroundColor[i] = g_dOptions.backColor[i];
    }
}

void MyBuffer::PerformUpdate()
{
    // There is nothing to do without an object or an accumulated drag. Clearing pending makes each
    // batch of movement rotate just once.
    if (object < 0 || pending == 0) return;
    pending = 0;
    // dx is the current x minus the reference, while dy is the reference minus the current y.
    const float dx = float(g_mouse.x - refX), dy = float(refY - g_mouse.y);
    // If Shift was held at the press, every object rotates; otherwise only the pressed one does.
    if (shiftAtPress)
        ObjectRotateAll(dx, dy);
    else
        ObjectRotate(object, dx, dy);
    // The reference moves up to the mouse, so the next frame rotates only by movement made after
    // this one.
    refX = g_mouse.x;
    refY = g_mouse.y;
}

// ---------------------------------------------------------------- construction

GLDrawer::GLDrawer(QGLWidget* glWidget, GraphicsView* view, QObject* parent)
    : QGraphicsScene(parent), m_glWidget(glWidget), m_view(view)
{
    // The resources are registered first because InitTextures below loads its pictures from ":/"
    // resource paths.
    SceneResourcesInit();
    m_contextHelp = new ContextHelp(this);

    // The help overlay starts hidden at 1000×1000. drawForeground later shrinks it to the help's
    // bounding box.
    m_helpProxy = new QGraphicsProxyWidget();
    m_helpProxy->setWidget(new HelpWidget(nullptr, m_contextHelp));
    m_helpProxy->setFlag(QGraphicsItem::ItemIsMovable);
    m_helpProxy->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    m_helpProxy->setWindowFlags(Qt::FramelessWindowHint);
    addItem(m_helpProxy);
    m_helpProxy->hide();
    m_helpProxy->resize(1000, 1000);

    // The slider strip holds a first label, a stretching scroll bar and a last label.
    // SetGroupSlider later replaces the 0..100 range with one step per label.
    auto* frame = new QFrame();
    frame->setObjectName("frame");
    frame->setWindowOpacity(0.5);
    frame->setMaximumSize(16777215, 20);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Active, QPalette::Window, QColor(170, 255, 255));
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(171, 171, 171));
    frame->setPalette(palette);
    auto* layout = new QHBoxLayout(frame);
    layout->setObjectName("horizontalLayout_2");
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    m_t1 = new QLabel(frame);
    m_t1->setObjectName("m_t1");
    m_slider = new QScrollBar(frame);
    m_slider->setObjectName("m_slider");
    m_slider->setMinimumSize(0, 0);
    m_slider->setMaximumSize(16777215, 16777215);
    m_slider->setBaseSize(0, 0);
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setRange(0, 100);
    connect(m_slider, &QScrollBar::valueChanged, this, &GLDrawer::vslidechanged);
    m_t2 = new QLabel(frame);
    m_t2->setObjectName("m_t2");
    m_t2->setAutoFillBackground(true);
    m_t2->setWindowOpacity(1);
    layout->addWidget(m_t1, 0);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_t2, 0);
    m_sliderProxy = addWidget(frame);
    m_sliderProxy->setGeometry(QRectF(0, 0, width(), frame->height() / 2.0));
    m_sliderProxy->setVisible(g_opt.groupSlider);

    setFont(QApplication::font());
    m_hideAction = new QAction(QCoreApplication::translate("", "Hide"), this);
    m_hideAction->setStatusTip(QCoreApplication::translate("", "Hide the Property"));
    connect(m_hideAction, &QAction::triggered, this, &GLDrawer::on_ColHideMenu);

    // The context is made current before binding textures and setting up extensions, because both
    // need a live GL context.
    m_glWidget->makeCurrent();
    InitTextures();
    initextensions();

    // The global pointers are remembered so the destructor can return the first view's data to
    // them.
    m_standInArrays = g_objViewArrays;
    m_standInGroups = g_clusters;
    // This 500×500 rectangle matches the default m_sceneViewport until the first SceneResized.
    auto* first = new PortClass(g_objCount, 0, 0, 500, 500, this);
    // What was loaded before the scene existed is the first view's state.
    if (g_objViewArrays && !g_objViewArrays->group.empty()) {
        // Arrays move only when they hold groups, and the global is then reset to an empty
        // default.
        first->arrays = std::move(*g_objViewArrays);
        *g_objViewArrays = ObjectViewArrays();
    }
    if (g_clusters) {
        // The vector is cleared after the move, so the groups belong to the first view alone while
        // the scene lives.
        first->groups = std::move(*g_clusters);
        g_clusters->clear();
    }
    first->TakeGroupingNames();
    first->destGroupIndex = g_destGroupIndex;
    first->currentObject = g_currentObject;
    // The saved rectangle starts equal to the current one, so un-maximising has a rectangle to
    // return to.
    first->savedW = first->w;
    first->savedH = first->h;
    m_ports.push_back(first);
    g_port = m_lastPort = first;
    first->pgViewState = Pg_NewViewState();
    ApplyBackgroundColor();

    // The drawing order holds indices into m_ports, starting with the one entry for the first
    // view.
    m_drawOrder = {0};
    LoadView(first);
    ActivateView(first);
    TmpWindowLayout();
    AnimTrailsReset();

    glEnable(GL_LINE_SMOOTH);
    m_glWidget->setMouseTracking(true);
    m_helpProxy->setVisible(g_dOptions.contextHelpOn);
    // The timer id is kept so timerEvent can recognise it and the destructor can stop it.
    m_frameTimer = startTimer(8, Qt::CoarseTimer);
}

GLDrawer::~GLDrawer()
{
    // The frame timer is stopped first, so no timer event reaches a scene that is being taken
    // apart.
    if (m_frameTimer >= 0) killTimer(m_frameTimer);
    removeItem(m_helpProxy);
    delete m_helpProxy;
    delete m_buffer;
    if (m_ports.empty()) return;
    // The first view's state goes back where it came from; the others go.
    PortClass* first = m_ports.front();
    if (m_standInArrays) {
        *m_standInArrays = std::move(first->arrays);
        // The returned arrays are reactivated so the live state points at them again.
        ObjectViewArraysActivate(m_standInArrays);
    }
    if (m_standInGroups) {
        *m_standInGroups = std::move(first->groups);
        // The first view's group vector is left empty after the move.
        first->groups.clear();
        g_clusters = m_standInGroups;
        // The count is resynchronised to the vector size unless the vector is empty and the count
        // is already 0 or less.
        if (!g_clusters->empty() || g_clusterCount > 0) g_clusterCount = int(g_clusters->size());
    }
    // The current-view pointer is cleared before any view is forgotten.
    g_port = nullptr;
    for (PortClass* port : m_ports) ForgetView(port);
    m_ports.clear();
    PortLivePointersSet(nullptr);
}

void GLDrawer::InitGL()
{
    QtImGui::initialize(m_glWidget, true);
    Pg_GLInit();
    GLStateReset();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    // Clearing and swapping twice blanks both the front and back buffers, so no leftover content
    // is shown before the first frame.
    if (m_view && m_view->isVisible())
        for (int i = 0; i < 2; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m_glWidget->swapBuffers();
        }
    CameraSetProjection();
    m_contextHelp->LoadIcons();
}

namespace {

struct SceneTexture {
    // Points at the global that receives the texture id.
    unsigned* id;
    const char* path;
    const char* failure;  // null: no trace
};

}  // namespace

void GLDrawer::InitTextures()
{
    const auto load = [this](const QString& path) -> unsigned {
        const QImage image(path);
        // A picture that fails to load gives 0 instead of a bound texture.
        return image.isNull() ? 0 : unsigned(m_glWidget->bindTexture(image, GL_TEXTURE_2D, GL_RGBA));
    };
    // The pad picture depends on the colour mode. The last four entries have no failure message.
    const SceneTexture table[] = {
        {&g_texCloud, ":/SirelMain/0Data/CloudTexture.png", "no CloudTexture %s\n"},
        {&g_texMask, ":/SirelMain/0Data/MaskTexture.png", "no MaskTexture"},
        {&g_texGradient, ":/SirelMain/0Data/gradient.png", "no GradientTexture"},
        {&g_tex3dButtons, ":/SirelMain/0Data/buttons2a.png", "no 3dbuttonTexture"},
        {&g_texLock, ":/SirelMain/0Data/Lock.png", "no Lock Texture"},
        {&g_texUndefined, ":/SirelMain/0Data/Undefined.png", "no UndefinedTexture"},
        {&g_texPad,
         g_colorMode ? ":/SirelMain/0Data/bigs/pad-buttons.png" : ":/SirelMain/0Data/bigsBW/pad-buttonsBW.png",
         "no PadTexture"},
        {&g_texFrame, ":/SirelMain/0Data/cadre3.png", "no CadreTexture"},
        {&g_texNebula, ":/SirelMain/0Data/bigsBW/nebula.png", nullptr},
        {&g_texBoxCluster, ":/SirelMain/0Data/bigsBW/boxcluster.png", nullptr},
        {&g_texBoxMol, ":/SirelMain/0Data/bigsBW/boxmol.png", nullptr},
        {&g_texBoxHandle, ":/SirelMain/0Data/bigsBW/boxhandle.png", nullptr},
    };
    for (const SceneTexture& t : table) {
        *t.id = load(QString::fromLatin1(t.path));
        // A failure is traced only for entries that carry a message.
        if (*t.id == 0 && t.failure) DebugTrace(__FILE__, "GLDrawer::InitTextures", __LINE__, t.failure, t.path);
    }
    // Both background pictures are loaded, and the colour mode picks the live one. A missing live
    // picture is marked -1, not 0.
    g_backgroundTextureColor = int(load(g_dOptions.backgroundImageColor));
    g_backgroundTextureBW = int(load(g_dOptions.backgroundImageBW));
    g_backgroundTexture = g_colorMode ? g_backgroundTextureColor : g_backgroundTextureBW;
    if (g_backgroundTexture == 0) {
        const QString& path = g_colorMode ? g_dOptions.backgroundImageColor : g_dOptions.backgroundImageBW;
        DebugTrace(__FILE__, "GLDrawer::InitTextures", __LINE__, "no BackTex %s\n", path.toLocal8Bit().constData());
        g_backgroundTexture = -1;
    }
}

// ---------------------------------------------------------------- the frame clock

bool GLDrawer::FrameWillDraw() const
{
    // A minimised window never draws. Otherwise any pending request, forced refresh, popup pause
    // (-1), or dirty group list or home-group flag makes the frame draw.
    if (g_windowMinimized) return false;
    return g_needRedraw || g_dOptions.alwaysRefresh || g_popupOpen < 0 || g_clusterListDirty || g_homeGroupsChanged;
}

void GLDrawer::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // These two timers are killed on their first tick and their ids set to -1, which marks them
    // expired. Their ticks never trigger a repaint.
    if (id == m_middleClickTimer || id == m_contextMenuTimer) {
        killTimer(id);
        (id == m_middleClickTimer ? m_middleClickTimer : m_contextMenuTimer) = -1;
        return;
    }
    // An undrawn back buffer must never be presented: repaint only to draw.
    if (FrameWillDraw()) {
        // update() leads through drawBackground to DrawScene(true).
        update();
    } else if (g_setReady && !g_windowMinimized && ObjListsWaiting()) {
        // Idle time builds the lists still waiting, a slice at a time, so the
        // window goes on answering; nothing shown changes.
        m_glWidget->makeCurrent();
        // The context is made current because this GL work runs outside a paint event. One slice
        // is built per timer tick.
        ObjGenListsPending(10);
    }
}

void GLDrawer::drawBackground(QPainter* painter, const QRectF&)
{
    // Each paint pass also counts one repaint toward the frames-per-second figure.
    StatusText();
    painter->beginNativePainting();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    DrawScene(true);
    painter->endNativePainting();
    // These states are left off for the QPainter items drawn after the native GL pass.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

void GLDrawer::drawForeground(QPainter* painter, const QRectF& rect)
{
    if (g_windowMinimized) return;
    // This is the same gate DrawScene uses when not repainting; it traces the tick and draws no
    // items.
    if (!g_needRedraw && !g_dOptions.alwaysRefresh) {
        printf("nothing %u\n", g_tickNow);
        return;
    }
    QGraphicsScene::drawForeground(painter, rect);
    if (!g_dOptions.contextHelpOn) return;
    m_contextHelp->UpdateState(false, false);
    const QRect box = m_contextHelp->BoundingRect();
    // The overlay sits against the right edge of the scene, 15 below g_previewRect[3].
    m_helpProxy->setPos(width() - box.width(), g_previewRect[3] + 15);
    // The overlay takes the mouse only where it is drawn.
    if (m_helpProxy->size().toSize() != box.size()) m_helpProxy->resize(box.size());
    m_helpProxy->update();
}

void GLDrawer::StatusText() { StatusTextUpdate(PlatformTickCount()); }

// ---------------------------------------------------------------- one frame

void GLDrawer::DrawScene(bool repaint)
{
    // The dirty flags are consumed here, so the combos refresh once per change before anything is
    // drawn.
    if (g_clusterListDirty) {
        g_clusterListDirty = false;
        GroupCombosRefresh();
        if (g_opt.groupSlider) ClusterSendNameList();
    }
    if (g_homeGroupsChanged) {
        g_homeGroupsChanged = false;
        DestinationComboRefresh();
    }
    if (!g_setReady) {
        // Only a Qt-started repaint clears; a timer-driven call with no data simply returns.
        if (repaint) {
            // Nothing to show yet: the blank, never a stale buffer.
            m_glWidget->makeCurrent();
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        return;
    }
    // During a popup pause, only backgrounds are cleared.
    if (g_popupOpen < 0) {
        DrawBackgroundOnly();
        return;
    }
    if (g_windowMinimized) return;
    // With repaint true this never returns early, so any paint Qt starts draws a whole frame.
    if (!repaint && !g_needRedraw && !g_dOptions.alwaysRefresh) {
        printf("nothing %u\n", g_tickNow);
        return;
    }

    m_glWidget->makeCurrent();
    // Both matrices are pushed here and popped at the end, so the frame leaves the caller's
    // matrices as they were.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLStateReset();

    // A frozen screen keeps the clock still, which stops animations. Ticks 1000 then 1016 give a
    // 16 ms frame.
    if (!g_dOptions.screenFrozen) {
        g_tickPrev = g_tickNow;
        g_tickNow = PlatformTickCount();
        g_frameMs = g_tickNow - g_tickPrev;
    }
    StatusHoverUpdate();
    const int cursor = SceneCursorState(GraphSelect, g_lassoActive, m_moveCornerPort, m_resizeCornerPort);
    // The viewport cursor is set only when the state changes.
    if (cursor != m_cursorState) {
        m_cursorState = cursor;
        if (m_view) m_view->viewport()->setCursor(CursorShape(cursor));
    }
    if (!g_destGroupLabel.isEmpty()) MainStatusText(g_destGroupLabel, 2);
    // This drives the current MyBuffer's rotation step for this frame.
    emit updatebuf();

    if (m_ports.size() == 1) {
        PortClass* view = m_ports.front();
        if (!g_singleViewReady) {
            glViewport(m_sceneViewport[0], m_sceneViewport[1], m_sceneViewport[2], m_sceneViewport[3]);
            SetViewport(m_sceneViewport[0], m_sceneViewport[1], m_sceneViewport[2], m_sceneViewport[3]);
            std::copy(view->backgroundColor, view->backgroundColor + 4, g_backgroundColor);
            g_singleViewReady = 1;
        }
        // The single view's colour options become the live ones before it is drawn.
        g_colorOpts = view->colorOpts;
        DrawPort(1, view);
        // The camera is stored back so the view keeps this frame's camera changes.
        view->camera = g_camera;
    } else {
        DrawSeveralViews();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    // A frame drawn while a popup is open (1) turns the pause into -1, so later frames draw
    // backgrounds only.
    if (g_popupOpen == 1) g_popupOpen = -1;
}

namespace {

void SetViewportTo(const int* r)
{
    glViewport(r[0], r[1], r[2], r[3]);
    SetViewport(r[0], r[1], r[2], r[3]);
}

// Window pixels over the whole scene.
void LoadScreenProjection(const int* scene)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Units are window pixels, with depth running from -50 to 24.
    glOrtho(scene[0], scene[0] + scene[2], scene[1], scene[1] + scene[3], -50, 24);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The hue is truncated and wrapped: 365.3 becomes 5 degrees, at saturation 0.9 and value 1.
void MultiViewClearColour(float* rgba) { HsvToRgb(rgba, float(int(g_multiViewHue) % 360), 0.9f, 1); }

}  // namespace

void GLDrawer::DrawSeveralViews()
{
    // Cleared so that a later return to one view reapplies the viewport and background.
    g_singleViewReady = 0;
    // The current view's camera and state are saved before other views take over the live state.
    if (g_camera.Differs(g_port->camera)) g_port->camera = g_camera;
    SaveViewIfChanged(g_port);
    SaveView(g_port);
    PickViewUnderMouse();
    // The mouse is restored before each view, so one view's drawing cannot change the mouse the
    // next view sees.
    const MouseState mouse = g_mouse;

    SetViewportTo(m_sceneViewport);
    g_multiViewHue += 0.05f;
    float clear[4];
    MultiViewClearColour(clear);
    glClearColor(clear[0], clear[1], clear[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    LoadScreenProjection(m_sceneViewport);
    glColor4f(1, 0, 1, 1);
    glPointSize(10);

    // The drawing order is walked from its end, so index 0 is drawn last and ends up on top.
    for (int i = m_drawOrder.size() - 1; i >= 0; --i) {
        PortClass* view = m_ports[size_t(m_drawOrder[i])];
        // The current view gets a 10-pixel outline and the others a 3-pixel one.
        GLStateLineWidth(view == g_port ? 10 : 3);
        glViewport(m_sceneViewport[0], m_sceneViewport[1], m_sceneViewport[2], m_sceneViewport[3]);
        LoadScreenProjection(m_sceneViewport);
        // The previous view's background left its scissor on: every outline shows whole.
        GLStateDisable(GL_SCISSOR_TEST);
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_BLEND);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColor3f(1, 1, 1);
        // The outline uses scene pixel coordinates from the screen projection above.
        const float x = float(view->x), y = float(view->y), w = float(view->w), h = float(view->h);
        glBegin(GL_LINES);
        glVertex2f(x, y);
        glVertex2f(x, y + h);
        glVertex2f(x, y + h);
        glVertex2f(x + w, y + h);
        glVertex2f(x + w, y + h);
        glVertex2f(x + w, y);
        glVertex2f(x + w, y);
        glVertex2f(x, y);
        glEnd();

        g_mouse = mouse;
        ActivateView(view);
        const int rect[4] = {view->x, view->y, view->w, view->h};
        SetViewportTo(rect);
        SceneLineSetup();
        // Only the current view is drawn as active.
        DrawPort(view == g_port, view);
        SaveView(view);
    }

    // The current view is reactivated so that input handled after the frame works on it.
    ActivateView(g_port);
    const int rect[4] = {g_port->x, g_port->y, g_port->w, g_port->h};
    SetViewportTo(rect);
    SceneLineSetup();
    double wx = 0, wy = 0;
    MouseToWorld(&wx, &wy);

    // A pending resize is applied after drawing: it takes that view's camera, relayouts,
    // recomputes the projection and stores the camera back, and the wheel delta is dropped.
    if (PortClass* resized = g_pendingResizePort) {
        g_camera = resized->camera;
        resized->ApplyLayout(g_pendingResizeW, g_pendingResizeH);
        CameraSetProjection();
        resized->camera = g_camera;
        g_mouse.wheel = 0;
        g_pendingResizePort = nullptr;
    }
}

void GLDrawer::DrawBackgroundOnly()
{
    m_glWidget->makeCurrent();
    GLStateReset();
    // With one view, only its background is drawn.
    if (m_ports.size() <= 1) {
        DrawPortBackground();
        return;
    }
    // Every view and the space between them, or a stale buffer would show.
    glViewport(m_sceneViewport[0], m_sceneViewport[1], m_sceneViewport[2], m_sceneViewport[3]);
    float clear[4];
    MultiViewClearColour(clear);
    glClearColor(clear[0], clear[1], clear[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The live viewport and colour are copied here and restored after the loop.
    const std::vector<int> viewport(g_viewport, g_viewport + 4);
    const std::vector<float> live(g_backgroundColor, g_backgroundColor + 4);
    for (int i = m_drawOrder.size() - 1; i >= 0; --i) {
        const PortClass* view = m_ports[size_t(m_drawOrder[i])];
        const int rect[4] = {view->x, view->y, view->w, view->h};
        std::copy(rect, rect + 4, g_viewport);
        glViewport(rect[0], rect[1], rect[2], rect[3]);
        // The current view uses the live colour; the others use their stored ones.
        const float* colour = view == g_port ? live.data() : view->backgroundColor;
        std::copy(colour, colour + 4, g_backgroundColor);
        DrawPortBackground();
    }
    std::copy(viewport.begin(), viewport.end(), g_viewport);
    std::copy(live.begin(), live.end(), g_backgroundColor);
    glViewport(g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]);
}

// ---------------------------------------------------------------- resize, slider, help

void GLDrawer::SceneResized(int w, int h)
{
    printf("nsize %d %d \n", w, h);
    setSceneRect(0, 0, w, h);
    if (m_sliderProxy)
        m_sliderProxy->setGeometry(QRectF(0.1 * w, 0, w - 0.2 * w, m_sliderProxy->size().height()));
    for (PortClass* port : m_ports) port->ScaleToScene(w, h);
    m_sceneViewport[0] = m_sceneViewport[1] = 0;
    m_sceneViewport[2] = w;
    m_sceneViewport[3] = h;
    // A scene of 800×600 gives an area of 480000; at distance 100, the area per distance is 4800.
    g_camera.pixelArea = float(w) * float(h);
    g_camera.areaPerDistance = g_camera.pixelArea / g_camera.distance;
    if (g_port) {
        g_port->camera.pixelArea = g_camera.pixelArea;
        g_port->camera.areaPerDistance = g_camera.areaPerDistance;
    }
    printf("_vp %d %d %d %d \n", 0, 0, w, h);
    fflush(stdout);
    // The context is made current before the GL viewport is set outside a paint event.
    m_glWidget->makeCurrent();
    SetViewportTo(m_sceneViewport);
    g_needRedraw = true;
}

void GLDrawer::SetGroupSlider(const QStringList& labels, const QList<int>& groups)
{
    // Empty or mismatched lists are ignored. Five labels give slider positions 0..4.
    if (labels.isEmpty() || labels.size() != groups.size()) return;
    m_sliderLabels.assign(labels.begin(), labels.end());
    m_sliderGroups.assign(groups.begin(), groups.end());
    m_slider->setMaximum(labels.size() - 1);
    m_t1->setText(labels.first());
    m_t2->setText(labels.last());
    m_sliderProxy->show();
}

void GLDrawer::HideGroupSlider() { m_sliderProxy->hide(); }

void GLDrawer::vslidechanged(int position)
{
    // Positions without a label are ignored.
    if (m_sliderLabels.empty() || position < 0 || size_t(position) >= m_sliderLabels.size()) return;
    const QString& label = m_sliderLabels[size_t(position)];
    QToolTip::showText(QCursor::pos(), label);
    m_slider->setToolTip(label);
    // The slider zooms on the group stored at the same position as the label.
    ZoomOnCluster(m_sliderGroups[size_t(position)], false);
}

void GLDrawer::ShowContextHelp(bool show) { m_helpProxy->setVisible(show); }

void GLDrawer::on_ColHideMenu() {}

void GLDrawer::CapturePosition()
{
    // The mouse position at the right press is stored as floats.
    m_rightPress[0] = float(g_mouse.x);
    m_rightPress[1] = float(g_mouse.y);
}

MyBuffer* GLDrawer::NewBuffer(bool shift)
{
    // The previous record is deleted, which also drops its connection to updatebuf, before the new
    // one is made.
    delete m_buffer;
    m_buffer = new MyBuffer(this);
    m_buffer->shiftAtPress = shift ? 1 : 0;
    // The reference is the mouse position at the press, so the first rotation is measured from
    // there.
    m_buffer->refX = g_mouse.x;
    m_buffer->refY = g_mouse.y;
    connect(this, &GLDrawer::updatebuf, m_buffer, &MyBuffer::PerformUpdate);
    return m_buffer;
}

// ---------------------------------------------------------------- the view widget

GraphicsView::GraphicsView(QWidget* parent) : QGraphicsView(parent)
{
    // Strong focus lets the view receive keys, and mouse tracking reports hover without a button.
    // A full viewport update suits a scene redrawn whole.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

GraphicsView::~GraphicsView() = default;

void GraphicsView::enterEvent(QEvent* event)
{
    // This flag records whether the mouse is inside the view.
    g_mouseInView = true;
    QGraphicsView::enterEvent(event);
}

void GraphicsView::leaveEvent(QEvent* event)
{
    g_mouseInView = false;
    QGraphicsView::leaveEvent(event);
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    // The scene resizes to the new viewport size before the base handler runs.
    if (m_scene) m_scene->SceneResized(event->size().width(), event->size().height());
    QGraphicsView::resizeEvent(event);
}

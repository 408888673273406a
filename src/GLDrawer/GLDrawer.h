// The scene host and its frame.  GLDrawer is the one scene of the program: a
// QGraphicsScene drawn with fixed-function OpenGL in its background pass and
// shown by GraphicsView through a QGLWidget viewport.  It owns the views and
// their drawing order, runs the 8 ms frame clock, decides each frame whether
// anything is drawn, loads the scene textures, keeps the status counters and
// hosts the group slider and the context-help overlay.  Nothing draws
// directly: operations change data and set g_needRedraw.
#pragma once

#include <cstdint>
#include <vector>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ClusterClass;
class ContextHelp;
class GraphicsView;
class PortClass;
class QAction;
class QColor;
class QGraphicsSceneWheelEvent;
class QKeyEvent;
class QPoint;
class QGLWidget;
class QGraphicsProxyWidget;
class QGraphicsSceneMouseEvent;
class QLabel;
class QScrollBar;
class SceneInput;
struct ObjectViewArrays;

// Render pause: 0 draw normally; 1 while a popup, dialog or long operation is
// open; -1 once a frame drew with 1 (then only the background is cleared).
extern int g_popupOpen;

// The request for the next frame, set by every operation that changes what is shown.
extern bool g_needRedraw;

// The standard object cell in scene units.
extern float g_cellWidth;
extern float g_cellHeight;

// Millisecond tick taken at the start of each drawn frame: the clock of every
// animation.  Differences are unsigned 32-bit, so a wrap-around is harmless.
extern uint32_t g_tickNow;
extern uint32_t g_tickPrev;   // g_tickNow of the previous drawn frame
extern uint32_t g_frameMs;    // their difference: scales held-key steps

extern int g_windowMinimized;       // the main window is minimised
extern int g_statusHoverObject;     // object the hover status fields show, -1 none
extern char g_singleViewReady;      // a one-view frame has set viewport and background
extern float g_multiViewHue;        // hue of the clear colour behind several views
extern int g_frameCount;            // repaints since the last status update
extern int g_selectedShown;         // counted by the last frame's drawing
extern int g_filteredShown;

// The current view.
extern PortClass* g_port;
// The pinned object that replaces the hovered one, -1 none (every view starts without).
extern int g_pinnedObject;

// The scene textures (0 when a picture could not be loaded).
extern unsigned g_texCloud, g_texMask, g_texGradient, g_tex3dButtons, g_texLock, g_texUndefined, g_texPad,
    g_texFrame, g_texNebula, g_texBoxCluster, g_texBoxMol, g_texBoxHandle;

// Status-bar text of the counters: "Selected:", "Filtered:" and "Deleted:"
// each with its count when positive, then "/" and the object count; empty
// when all three are 0.
QString StatusCountsText(int selected, int filtered, int deleted, int objects);
// The counters and frames-per-second fields, at most once a second (now is
// the millisecond tick); every call counts one repaint.
void StatusTextUpdate(uint32_t now);
struct StatusTextState {
    bool started = false;  // the first call is the first reference
    uint32_t lastTick = 0;
    QString lastText;      // written to field 3 only when it changes
};
extern StatusTextState g_statusTextState;
// Fields 0 and 1 follow the object under the mouse when it changes.
void StatusHoverUpdate();
// Cursor state of the frame: 1 over a plot panel, 0 otherwise; 2 with the
// lasso; 9 on a view's move corner; 7 on a resize corner (later ones win).
int SceneCursorState(int graphSelect, bool lassoActive, bool onMoveCorner, bool onResizeCorner);

// Line smoothing on; line width 1.7 closer than camera distance 150, else 1.
void SceneLineSetup();
// g_dOptions.backColor becomes the current look's background colour, the
// current view's and the live clear colour.
void ApplyBackgroundColor();
// The group's colour (and its inner group's), channels 0..1.
void GroupSetColour(int group, const QColor& colour);
// Compiles the scene's pictures into the program (once).
void SceneResourcesInit();

// The mouse-press record of the current press.  A middle drag adds to
// pending; the next frame rotates once by the movement since (refX, refY).
class MyBuffer : public QObject {
    Q_OBJECT
public:
    explicit MyBuffer(QObject* parent = nullptr) : QObject(parent) {}

    int shiftAtPress = 0;
    int pending = 0;
    int object = -1;
    int refX = 0, refY = 0;

signals:
    void UpdateDone();

public slots:
    void PerformUpdate();
};

class GLDrawer : public QGraphicsScene {
    Q_OBJECT
public:
    // The GL widget's context is made current and stays usable for GL calls
    // outside paint events.
    GLDrawer(QGLWidget* glWidget, GraphicsView* view, QObject* parent);
    // Frees the views; the first view's groups and arrays go back to the
    // stand-ins the live globals point at while no scene exists.
    ~GLDrawer() override;

    void InitGL();
    void InitTextures();
    // One frame.  A repaint that Qt starts itself draws as if a redraw were
    // requested (repaint true): under GLX the back buffer is undefined after a
    // swap, so nothing may be presented that was not drawn whole.
    void DrawScene(bool repaint = false);
    void StatusText();
    // Whether the next frame draws: what the frame timer asks a repaint for.
    bool FrameWillDraw() const;
    // The scene was resized to w x h (GL pixels).
    void SceneResized(int w, int h);

    // Group slider.
    void SetGroupSlider(const QStringList& labels, const QList<int>& groups);
    void HideGroupSlider();
    void ShowContextHelp(bool show);

    // A fresh mouse-press record (Shift flag, position) for the frame's rotation step.
    MyBuffer* NewBuffer(bool shift);

    // Input (MouseKeyboard.cpp): the prologue every mouse handler runs; the
    // handlers' work, made at the first event.
    void PreEvent(QGraphicsSceneMouseEvent* event);
    SceneInput* Input();

    // Views.  The view commands do nothing without a current view or, where
    // they need them, two views.
    // A view grouped by a chosen property, a third of the scene at the mouse, on top.
    void NewView();
    // Deletes the current view; the last one stays.
    void DeleteView();
    // Closes every view but the first, which gets the whole scene.
    void CloseOtherViews();
    // Tiles up to four views; more are packed keeping their sizes, or left.
    void ReorganizeViews();
    void CurrentViewToFront();
    void SendViewToBack();
    void NextView();      // the last of the drawing order to the front
    void PreviousView();  // the first to the end
    // The current view fills the scene, or returns to its saved rectangle.
    void UnMaximizeView();
    // Fronts the view named after the property, else regroups the current one.
    void ShowViewOrRegroup(const QString& property, int mode);
    // The window's controls and the grouping names from the view, then ActivateView.
    void LoadView(PortClass* view);
    // Points the live state at the view; refuses a view with fewer rows than
    // the object table ("ActivateView!").
    void ActivateView(PortClass* view);
    void SaveView(PortClass* view);
    // SaveView without the minimap rectangle.
    void SaveViewNoRect(PortClass* view);
    void SaveViewIfChanged(PortClass* view);
    void SwitchView(PortClass* newView, PortClass* oldView);
    void PickViewUnderMouse();

    QAction* m_hideAction = nullptr;
    std::vector<PortClass*> m_ports;
    QGLWidget* m_glWidget = nullptr;
    GraphicsView* m_view = nullptr;
    ContextHelp* m_contextHelp = nullptr;
    QScrollBar* m_slider = nullptr;
    QGraphicsProxyWidget* m_sliderProxy = nullptr;
    QLabel* m_t1 = nullptr;
    QLabel* m_t2 = nullptr;
    std::vector<QString> m_sliderLabels;
    std::vector<int> m_sliderGroups;
    float m_rightPress[2] = {0, 0};
    int m_frameTimer = -1;
    int m_contextMenuTimer = -1;
    int m_middleClickTimer = -1;
    int m_cursorState = 0;
    int m_sceneViewport[4] = {0, 0, 500, 500};
    MyBuffer* m_buffer = nullptr;
    QList<int> m_drawOrder;
    PortClass* m_lastPort = nullptr;
    PortClass* m_resizeCornerPort = nullptr;
    PortClass* m_moveCornerPort = nullptr;
    PortClass* m_capturedPort = nullptr;
    QGraphicsProxyWidget* m_helpProxy = nullptr;

signals:
    void updatebuf();

public slots:
    void on_ColHideMenu();
    void CapturePosition();
    void vslidechanged(int position);

protected:
    void timerEvent(QTimerEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    SceneInput* m_input = nullptr;
    void DrawBackgroundOnly();
    void DrawSeveralViews();
    // Drops every pointer to the view, frees its plug-in state and destroys it.
    void ForgetView(PortClass* view);
    // The viewport steps after views were closed down to one.
    void OneViewLeft();

    // The stand-ins the first view took over.
    ObjectViewArrays* m_standInArrays = nullptr;
    std::vector<ClusterClass*>* m_standInGroups = nullptr;
};

// The view that shows the scene in a QGLWidget viewport.
class GraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    explicit GraphicsView(QWidget* parent = nullptr);
    ~GraphicsView() override;

    GLDrawer* m_scene = nullptr;

public slots:
    // The scene's context menu at a point in view coordinates (the scene's
    // right-click timer calls it); nothing over a plot panel, with a
    // modifier or after a right drag.
    void on_customContextMenuRequested(const QPoint& point);
    // Sub-groups the group under the mouse by the property the triggering
    // action carries in its data.
    void on_MenuClusterBy();
    // The colour of the group, else the super group, else the background.
    void on_SelectColor(const QColor& colour);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

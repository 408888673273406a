#include "TestSupport.h"

#include <GL/glew.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QTextCodec>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <iostream>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GraphWidget/LinePlot.h"
#include "GraphWidget/PlotSelectionTools.h"
#include "GroupPlot/GroupPlot.h"
#include "KeepAlive/KeepAlive.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/ConfigUI.h"
#include "Preferences/Options.h"
#include "Preferences/PasswordStore.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/MolportDialog.h"
#include "molspecific/NetManager.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "molspecific/VendorImport.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/GLStateCache.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/ObjectMoves.h"
#include "opengl/OffscreenImage.h"
#include "opengl/Particles.h"
#include "opengl/Overview.h"
#include "opengl/Sphere.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/CommandTable.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/Startup.h"
#include "tomove/Lasso.h"

QString TestDataPath(const QString& name) { return QString(VELDRA_TEST_DATA) + "/" + name; }

QString RdkitDataPath(const QString& relative) { return "/usr/share/RDKit/" + relative; }

bool RunOracle(const QString& script, const QStringList& args, QByteArray& out, QString* error, int timeoutMs)
{
    QProcess py;
    py.start("/usr/bin/python3", QStringList{QString(VELDRA_SOURCE_DIR) + "/" + script} + args);
    const bool ok = py.waitForFinished(timeoutMs) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0;
    out = ok ? py.readAllStandardOutput() : QByteArray();
    if (!ok && error) *error = QString::fromLocal8Bit(py.readAllStandardError());
    return ok;
}

QList<QByteArray> SdRecords(const QString& path)
{
    QFile file(path);
    QList<QByteArray> records;
    if (!file.open(QIODevice::ReadOnly)) return records;
    QByteArray record;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        record += line;
        if (line.startsWith("$$$$")) {
            records << record;
            record.clear();
        }
    }
    if (!record.trimmed().isEmpty()) records << record;
    return records;
}

bool WriteSdFile(const QString& path, const QList<QByteArray>& records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (const QByteArray& record : records)
        if (file.write(record) != record.size()) return false;
    return true;
}

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

struct ProgramState {
    DOptions dOptions;
    opt options;
    ColoredDispOptions colorOpts;
    PgOptions pgOptions;
    CameraState camera;
    float cellWidth = 0, cellHeight = 0;
    uint32_t tickNow = 0;
    int clusterCount = 0, homeClusterCount = 0, baseGroupingShown = 0;
    int setReady = 0, currentObject = 0;
    bool setModified = false, fingerprintsReady = false, undoRecording = false, dataFileIsWorkbook = false;
    QByteArray undoRecordingStack;
    QString groupByProperty, baseGroupProp;
    QStringList builtinColumns, tagProperties;
    QMap<QString, QStringList> tagSlots;
    QString dataDir, dataFile, fingerprintPath, logFileName, currentDir;
    std::streambuf* cerrBuffer = nullptr;
    std::streambuf* coutBuffer = nullptr;
    // What the start-up and the global defaults set.
    QString organisation, application, version;
    QLocale locale;
    QTextCodec* localeCodec = nullptr;
    QString defaultGroupProperty, noInfo, installDataDir, outputPath;
    char keyForward = 0, keyLeft = 0;
    void (*keepAliveHook)(const char*) = nullptr;
    uint32_t (*keepAliveClock)() = nullptr;
};

ProgramState& Saved()
{
    static ProgramState state;
    return state;
}

// The program globals kept as they are: saved by ProgramStateTake, put back
// by ProgramStateRestore, each listed once.
template <class Copy>
void EachGlobal(ProgramState& s, Copy copy)
{
    copy(s.dOptions, g_dOptions);
    copy(s.options, g_opt);
    copy(s.colorOpts, g_colorOpts);
    copy(s.pgOptions, g_pgOptions);
    copy(s.camera, g_camera);
    copy(s.cellWidth, g_cellWidth);
    copy(s.cellHeight, g_cellHeight);
    copy(s.tickNow, g_tickNow);
    copy(s.clusterCount, g_clusterCount);
    copy(s.homeClusterCount, g_homeClusterCount);
    copy(s.baseGroupingShown, g_baseGroupingShown);
    copy(s.setReady, g_setReady);
    copy(s.currentObject, g_currentObject);
    copy(s.setModified, g_setModified);
    copy(s.fingerprintsReady, g_fingerprintsReady);
    copy(s.undoRecording, g_undoRecording);
    copy(s.undoRecordingStack, g_undoRecordingStack);
    copy(s.groupByProperty, g_groupByProperty);
    copy(s.baseGroupProp, g_baseGroupProp);
    copy(s.builtinColumns, g_builtinColumns);
    copy(s.tagProperties, g_tagProperties);
    copy(s.tagSlots, g_tagSlots);
    copy(s.dataDir, g_dataDir);
    copy(s.dataFile, g_dataFile);
    copy(s.dataFileIsWorkbook, g_dataFileIsWorkbook);
    copy(s.fingerprintPath, g_fingerprintPath);
    copy(s.logFileName, g_logFileName);
    copy(s.defaultGroupProperty, g_defaultGroupProperty);
    copy(s.noInfo, g_noInfo);
    copy(s.installDataDir, g_installDataDir);
    copy(s.outputPath, g_outputPath);
    copy(s.keyForward, g_keyForward);
    copy(s.keyLeft, g_keyLeft);
    copy(s.keepAliveHook, g_keepAliveHook);
    copy(s.keepAliveClock, g_keepAliveClock);
}

}  // namespace

// Tests never reach the system keyring: passwords stay in memory unless a
// test hands the store a keyring of its own.
static void SessionOnlyPasswords()
{
    PasswordStoreSetKeyringFactory([] { return std::unique_ptr<PasswordKeyring>(); });
    PasswordStoreReset();
}

void ProgramStateTake()
{
    SessionOnlyPasswords();
    ProgramState& s = Saved();
    EachGlobal(s, [](auto& saved, const auto& live) { saved = live; });
    s.currentDir = QDir::currentPath();
    s.organisation = QCoreApplication::organizationName();
    s.application = QCoreApplication::applicationName();
    s.version = QCoreApplication::applicationVersion();
    s.locale = QLocale();
    s.localeCodec = QTextCodec::codecForLocale();
    s.cerrBuffer = std::cerr.rdbuf();
    s.coutBuffer = std::cout.rdbuf();
}

namespace {

// GL objects belong to the context of the test that made them, gone by now:
// their names are forgotten and the fonts and scaffold entries freed (GL
// calls without a current context do nothing).
void ForgetGlState()
{
    delete g_fontLarge;
    delete g_fontSmall;
    g_fontLarge = g_fontSmall = nullptr;
    for (ScaffEntry* entry : g_scaffoldLists) ScaffListDelete(entry);
    g_scaffoldLists.clear();
    g_molScaffoldLists.clear();
    g_scaffoldGrouping.clear();
    g_bondTubeList = 0;
    g_glowTexture = 0;
    g_objImageFbo = g_objImageColorTexture = g_objImageDepthTexture = 0;
    g_objImageWidth = g_objImageHeight = -1;
    std::fill(std::begin(g_particleTextures), std::end(g_particleTextures), 0u);
    g_particleLastTick = 0;
    g_particleStep = 0;
    g_sphereMesh = SphereMesh();
    g_glState = GLStateCache();  // a new context starts at GL's defaults
    g_lassoActive = false;
    g_lassoPoints.clear();
    g_lassoCount = 0;
    g_atomSelObject = -1;
}

}  // namespace

void ProgramStateRestore()
{
    ForgetGlState();
    // Scripting on with nothing queued: a left answer or a test that turned
    // scripting off must not reach the next test (a real dialog would block).
    ModalScript::Enable();
    // The workers read the molecule store: they go first.
    delete g_bgThread;
    delete g_flipflopThread;
    LogFileClose();
    ClusterDeleteAll();
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(0);
    g_refusedRecords.clear();
    Pg_UnlockDataDir();  // before g_opt goes back: it may switch the journal on
    FingerprintStoreClear(0);
    g_fingerprintsLoaded = false;
    g_fingerprintsReload = false;
    PropListReset();
    UndoRemoveStacks();

    ProgramState& s = Saved();
    // Trace lines go to the standard error stream: a stream left diverted or
    // failed would swallow the next test's lines.
    std::cerr.rdbuf(s.cerrBuffer);
    std::cout.rdbuf(s.coutBuffer);
    std::cerr.clear();
    std::cout.clear();
    EachGlobal(s, [](const auto& saved, auto& live) { live = saved; });
    g_tagAddedValues.clear();
    g_tagKnownValues.clear();
    g_tagProperty.clear();
    g_commandNames.clear();  // a main window fills it
    g_pressedKeys.clear();
    g_needRedraw = false;
    g_filters.clear();
    g_filterExpression.clear();
    ObjectBinWidthsReset();
    g_nbDeleted = 0;
    g_objViewTime.clear();
    g_clusterFirstObject.clear();
    g_sceneBoundsValid = false;
    g_selNavCursor = -1;
    g_plotSavedPositions.clear();
    g_plotSavedHidden.clear();
    // Moves, trails, floating labels and the frame's counters.
    g_animQueue->clear();
    g_trailObjects->clear();
    AnimTrailsClear();
    *g_trailCount = 0;
    g_trailSmoothing = 2;
    for (FloatLabel* label : g_floatLabels) delete label;
    g_floatLabels.clear();
    g_nbFloatLabels = 0;
    g_nbVisible = g_selectedVisible = g_selectedShown = 0;
    // The hover history and the minimap's blink.
    g_hoverObjects.clear();
    g_hoverStates.clear();
    g_hoverTicks.clear();
    g_miniMapBlink = MiniMapBlink();
    // The group plots' blink, ranges and zoom rectangle.
    g_plotBlink = false;
    g_plotBlinkTick = 0;
    g_plotZoomActive = false;
    std::fill(g_plotGlobalRange, g_plotGlobalRange + 4, 0.0f);
    g_randomEngine.seed(1);
    // The plot windows' curve counter and the lassos' last point.
    g_curveCounter = 0;
    g_lassoLastPoint = QPoint();
    QDir::setCurrent(s.currentDir);  // opening a set makes its folder current
    QCoreApplication::setOrganizationName(s.organisation);
    QCoreApplication::setApplicationName(s.application);
    QCoreApplication::setApplicationVersion(s.version);
    QLocale::setDefault(s.locale);
    QTextCodec::setCodecForLocale(s.localeCodec);
    g_firstShowPending = false;
    {
        // Every set opened with a window joins the recent files.
        QSettings settings;
        if (settings.contains(QStringLiteral("recentFileList"))) settings.remove(QStringLiteral("recentFileList"));
    }
    // The dark icon theme's style sheet belongs to the application.
    if (qApp && !qApp->styleSheet().isEmpty()) qApp->setStyleSheet(QString());
    PlatformSetOpenGLAnswer(-1);
    SessionOnlyPasswords();
    g_configCurrentPage = 0;
    // The vendor query's account, batches, proxy password and client limits.
    g_molportUser.clear();
    g_molportCode.clear();
    Pg_MolportBatchReset();
    NetManagerForgetProxyPassword();
    NetManager::lookupTimeoutMs = 60000;
    NetManager::replySizeCap = qint64(64) << 20;
    delete g_appFont;
    g_appFont = nullptr;
    ProjectSrand(1);
}

QString CapturedStdout(const std::function<void()>& act)
{
    testing::internal::CaptureStdout();
    act();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

QString CapturedStderr(const std::function<void()>& act)
{
    testing::internal::CaptureStderr();
    act();
    return QString::fromStdString(testing::internal::GetCapturedStderr());
}

QStringList ShownMessages()
{
    QStringList out;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::Message) out << s.text;
    return out;
}

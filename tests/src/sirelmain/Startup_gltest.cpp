// Start-up, the command line and shut-down of the whole window, in the test
// process and, for the ends of the process, in death tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "molspecific/PgMenu.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTextEdit>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTextCodec>

#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsScrambler.h"
#include "molspecific/NetManager.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "molspecific/WorkerThreads.h"
#include "platform/Platform.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/StartupFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "support/SettingsTestSupport.h"
#include "opengl/PortDrawing.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

using startuptest::FreshStore;
using startuptest::ProgramStore;
using startuptest::StartupRun;
using testing::HasSubstr;

namespace {

QString Cdk2() { return RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"); }
QString Bzr() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }
QString Egfr() { return RdkitDataPath("Contrib/PBF/testData/egfr.sdf"); }

// A copy of the file in the folder under the name.
QString CopyTo(const QTemporaryDir& dir, const QString& from, const QString& name)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(from, path)) << from.toStdString();
    return path;
}

// The molecule names of an SD file, as RDKit's own reader gives them.
QStringList OracleNames(const QString& path)
{
    QByteArray out;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/sd_oracle.py", {path}, out, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return {};
    }
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).object().value("records").toArray())
        names << v.toObject().value("name").toString();
    return names;
}

// Notes every splash screen shown and clicks it at once.
class SplashWatch : public QObject {
public:
    SplashWatch() { qApp->installEventFilter(this); }
    ~SplashWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<SplashScreen*>(obj)) {
            ++shown;
            QApplication::postEvent(obj, new QMouseEvent(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
        }
        return false;
    }
};

}  // namespace

TEST(StartupState, SettingsSplashAndLookAtStart)
{
    const struct {
        bool store;          // write the two keys
        bool blackAndWhite;  // stored look
        bool splash;         // stored splash
        bool expectBw;
        bool expectSplash;
    } cases[] = {{false, false, false, true, true}, {true, false, false, false, false}, {true, true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.store << " bw " << c.blackAndWhite);
        FreshStore(false);
        if (c.store) {
            auto store = ProgramStore();
            store->setValue("options/blackandwhite", c.blackAndWhite);
            store->setValue("options/splash", c.splash);
        }
        SplashWatch watch;
        StartupRun run({});
        ASSERT_TRUE(run.window);
        EXPECT_EQ(watch.shown, c.expectSplash ? 1 : 0);
        EXPECT_EQ(g_opt.blackAndWhite, c.expectBw);
        // The dark icon set comes with the dark style sheet.
        EXPECT_EQ(qApp->styleSheet().isEmpty(), !c.expectBw);
        // The plug-in's commands take the same icon set.
        ASSERT_NE(PgAction(PgWire), nullptr);
        const QString wire = QString(":/Pg_Mol/0Data/") + (c.expectBw ? "bigsBW/linesBW.png" : "Ico_Lines.xpm");
        EXPECT_EQ(PgAction(PgWire)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  QIcon(wire).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
        // The window is built in that look: its start page's link colour.
        EXPECT_TRUE(run.window->Form().Startlabel->text().contains(c.expectBw ? "#a0a0a0" : "#0000ff"));
    }
}

TEST(StartupState, WindowFoldersAndNames)
{
    FreshStore();
    StartupRun run({});
    ASSERT_TRUE(run.window);
    EXPECT_EQ(g_mainWindow, run.window);
    EXPECT_TRUE(run.window->isVisible());
    EXPECT_EQ(run.window->windowTitle(), "[*]");
    // Placed at 500, 100; the toolbars may make it wider than 700.
    EXPECT_EQ(run.window->geometry().topLeft(), QPoint(500, 100));
    EXPECT_GE(run.window->width(), 700);
    EXPECT_EQ(g_installDataDir, QCoreApplication::applicationDirPath() + "/Data/");
    EXPECT_EQ(QDir::currentPath(), QDir::homePath());
    EXPECT_EQ(g_clusterNameSeparator, QChar('\\'));
    EXPECT_EQ(QCoreApplication::organizationName(), "Quindrel");
    EXPECT_EQ(QCoreApplication::applicationName(), "Veldra");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.25");
    EXPECT_EQ(QLocale().language(), QLocale::English);
    char forward = 0, left = 0;
    NavigationKeysFor(QGuiApplication::inputMethod()->locale().country(), forward, left);
    EXPECT_EQ(g_keyForward, forward);
    EXPECT_EQ(g_keyLeft, left);
    ASSERT_TRUE(g_appFont);
    EXPECT_EQ(g_appFont->family(), "Arial");
    // Nothing stored: full screen; no file: nothing opened, no "-out", a journal.
    EXPECT_TRUE(run.window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(run.window->Form().action("actionFull_screen_mode")->isChecked());
    EXPECT_EQ(g_objCount, -1);
    EXPECT_TRUE(g_outputPath.isEmpty());
    EXPECT_FALSE(g_opt.noLog);
    EXPECT_EQ(g_logKeywords.size(), 46);
}

TEST(StartupState, DamagedStoredOptionsStillStart)
{
    const QList<QPair<QString, QByteArray>> stores[] = {
        {{"opt", QByteArray("\x00\x00\x00\x7f\x00\x00\x00\x08\x00D\x00O", 12)}, {"sopt", QByteArray("garbage")}},
        {{"opt", QByteArray()}, {"sopt", QByteArray("\x00\x00\x00\x7f", 4)}},
    };
    for (const auto& entries : stores) {
        QCoreApplication::setApplicationName("Veldra");
        settingstest::WriteStoreFile(entries);
        settingstest::ForgetCachedStore();
        ProgramStore()->setValue("options/splash", false);
        StartupRun run({});
        ASSERT_TRUE(run.window);
        EXPECT_TRUE(run.window->isVisible());
        EXPECT_TRUE(run.window->Form().Startlabel->isVisible());  // the start page
        EXPECT_EQ(run.window->windowTitle(), "[*]");
        EXPECT_EQ(g_opt.iconSize, 32);  // start-up values kept
    }
}

TEST(CommandLineOpen, FilesNamedTogetherOpenAsOneSet)
{
    QTemporaryDir dir;
    const QString cdk2 = CopyTo(dir, Cdk2(), "cdk2.sdf");
    const QString bzr = CopyTo(dir, Bzr(), "bzr.sdf");
    FreshStore();
    StartupRun run({cdk2.toUtf8(), bzr.toUtf8()});
    ASSERT_EQ(g_objCount, 210);
    for (int i = 0; i < g_objCount; ++i) ASSERT_TRUE(g_objAttribs[i].contains("SourceFile")) << i;
    EXPECT_EQ(g_objAttribs[0]["SourceFile"], cdk2);
    EXPECT_EQ(g_objAttribs[209]["SourceFile"], bzr);
    // The opener's title stays.
    EXPECT_EQ(run.window->windowTitle(), cdk2 + "[*]");
    EXPECT_EQ(g_setReady, 1);
}

TEST(CommandLineOpen, ANonAsciiNameOpensUnderTheCLocale)
{
    QTemporaryDir dir;
    const QString path = CopyTo(dir, Cdk2(), QString::fromUtf8("bzr_\u00e9.sdf"));
    // What the C locale gives file names: 8-bit, not UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    FreshStore();
    StartupRun run({path.toUtf8()});
    EXPECT_EQ(g_objCount, 47);
    EXPECT_EQ(g_dataFile, path);
}

TEST(CommandLineOpen, OutAndNoLogWriteTheSetAtCloseWithoutAJournal)
{
    QTemporaryDir dir;
    const QString input = CopyTo(dir, Cdk2(), "cdk2.sdf");
    const QString out = dir.filePath("out.sdf");
    FreshStore();
    StartupRun run({input.toUtf8(), "-out", out.toUtf8(), "-nolog"});
    ASSERT_EQ(g_objCount, 47);
    EXPECT_TRUE(g_opt.noLog);
    EXPECT_EQ(g_outputPath, out);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cdk2/log.log")));

    EXPECT_TRUE(run.window->close());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cdk2/log.log")));
    ASSERT_TRUE(QFileInfo::exists(out));
    const QStringList names = OracleNames(out);
    EXPECT_EQ(names.size(), 47);
    EXPECT_EQ(names, OracleNames(input));
}

TEST(CommandLineOpen, RelativeNamesAreTheStartingFoldersNotTheHomeFolders)
{
    QTemporaryDir dir;
    const QString start = dir.filePath(QString::fromUtf8("d\u00e9part"));
    ASSERT_TRUE(QDir().mkpath(start + "/data") && QDir().mkpath(start + "/out"));
    ASSERT_TRUE(QFile::copy(Cdk2(), start + "/data/x.sdf"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start));
    FreshStore();
    // Names looked up in the wrong folder end in the open dialog, whose
    // cancel ends the process with code 0: that end must fail the test.
    static bool inStartup = false;
    static const bool guarded = std::atexit([] {
        if (!inStartup) return;
        std::fputs("the process ended during the start-up on relative names\n", stderr);
        std::_Exit(1);
    }) == 0;
    ASSERT_TRUE(guarded);
    {
        inStartup = true;
        StartupRun run({"-out", "out/y.sdf", "data/x.sdf"});
        inStartup = false;
        ASSERT_EQ(g_objCount, 47);
        EXPECT_EQ(g_dataFile, start + "/data/x.sdf");
        EXPECT_EQ(run.window->windowTitle(), start + "/data/x.sdf[*]");
        EXPECT_TRUE(QFileInfo::exists(start + "/data/x/log.log"));
        EXPECT_EQ(g_outputPath, start + "/out/y.sdf");
        EXPECT_TRUE(run.window->close());
    }
    QDir::setCurrent(previous);
    const QString out = start + "/out/y.sdf";
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(OracleNames(out), OracleNames(start + "/data/x.sdf"));
}

TEST(ShutDown, TheCloseStepsInOrder)
{
    QTemporaryDir dir;
    const QString input = CopyTo(dir, Cdk2(), "cdk2.sdf");
    const QString out = dir.filePath("out.sdf");
    FreshStore();
    StartupRun run({input.toUtf8(), "-out", out.toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    QGuiApplication::clipboard()->setText("kept?");
    g_dOptions.splitterOn = true;
    g_spreadSheetOn = 1;
    run.window->ShowSpreadSheet();
    QStringList seen;
    // The spreadsheet closes after the preferences are saved.
    QObject::connect(run.window->sheetFrame, &QObject::destroyed, [&] {
        seen << "sheet";
        EXPECT_EQ(g_spreadSheetOn, 0);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        // The preferences were saved before, with the split mode off.
        auto store = ProgramStore();
        store->sync();
        EXPECT_TRUE(store->contains("options/opt"));
        EXPECT_TRUE(store->contains("options/sopt"));
        EXPECT_TRUE(store->contains("options/splash"));
        EXPECT_TRUE(store->contains("options/blackandwhite"));
        EXPECT_FALSE(store->value("options/opt").value<DOptions>().splitterOn);
        // The "-out" file is written after the sheet closed.
        EXPECT_FALSE(QFileInfo::exists(out));
    });

    EXPECT_TRUE(run.window->close());
    EXPECT_EQ(seen, QStringList{"sheet"});
    EXPECT_TRUE(QFileInfo::exists(out));
}

TEST(ShutDown, TheCurrentLooksColoursAreKept)
{
    const float back[4] = {0.1f, 0.2f, 0.3f, 1};
    const float fore[4] = {0.9f, 0.8f, 0.7f, 1};
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour look" : "black-and-white look");
        FreshStore();
        StartupRun run({});
        g_colorMode = colour;
        for (int i = 0; i < 4; ++i) {
            if (g_port) g_port->backgroundColor[i] = back[i];
            g_dOptions.backColor[i] = back[i];
            g_dOptions.foreColor[i] = fore[i];
            g_dOptions.backColorColor[i] = g_dOptions.backColorBW[i] = 0.5f;
            g_dOptions.foreColorColor[i] = g_dOptions.foreColorBW[i] = 0.5f;
        }
        run.window->close();
        const DOptions kept = ProgramStore()->value("options/opt").value<DOptions>();
        const float* keptBack = colour ? kept.backColorColor : kept.backColorBW;
        const float* keptFore = colour ? kept.foreColorColor : kept.foreColorBW;
        const float* otherBack = colour ? kept.backColorBW : kept.backColorColor;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(kept.backColor[i], back[i]);
            EXPECT_FLOAT_EQ(keptBack[i], back[i]);
            EXPECT_FLOAT_EQ(keptFore[i], fore[i]);
            EXPECT_FLOAT_EQ(otherBack[i], 0.5f);  // the other look's stay
        }
    }
}

TEST(ShutDown, ARunningFingerprintWorkerHasEndedBeforeThePreferencesAreSaved)
{
    QTemporaryDir dir;
    const QString egfr = CopyTo(dir, Egfr(), "egfr.sdf");
    FreshStore();
    StartupRun run({egfr.toUtf8()});
    ASSERT_EQ(g_objCount, 365);
    ASSERT_TRUE(g_bgThread);
    // The pass is held at its first object: it still runs at the close.
    fptest::ScopedGate gate(g_bgThread);
    gate.Arm(0);
    WorkerThreadStart(g_bgThread, g_dataDir + "FingerPrints", g_objCount);
    ASSERT_TRUE(gate.Reached());
    bool runningAtSave = true;
    g_spreadSheetOn = 1;
    run.window->ShowSpreadSheet();
    QObject::connect(run.window->sheetFrame, &QObject::destroyed,
                     [&] { runningAtSave = g_bgThread && g_bgThread->isRunning(); });
    EXPECT_TRUE(run.window->close());
    EXPECT_FALSE(runningAtSave);
}

TEST(ShutDown, StandardErrorGoesBackToItsFileAfterTheWindow)
{
    FreshStore();
    {
        StartupRun run({});
        std::cerr << "into the log view\n";
        EXPECT_THAT(run.window->LogView()->toPlainText().toStdString(), HasSubstr("into the log view"));
    }
    const QString err = CapturedStderr([] { std::cerr << "after the window\n" << std::flush; });
    EXPECT_EQ(err, "after the window\n");
}

// ---------------------------------------------------------------- ends of the process

namespace {

// The death tests' child: the start-up in a fresh process, splash off; what
// was shown and what was stored is printed at exit for the parent to read.
void ReportAtExit()
{
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        std::fprintf(stderr, "shown %d [%s] (%s)\n", int(s.kind), s.text.toUtf8().constData(),
                     s.title.toUtf8().constData());
    QSettings store(QStringLiteral("Quindrel"), QStringLiteral("Veldra"));
    std::fprintf(stderr, "stored options %d recent %d window %d keywords %d\n", int(store.contains("options/opt")),
                 int(store.contains("recentFileList")), g_mainWindow && g_mainWindow->isVisible() ? 1 : 0,
                 int(g_logKeywords.size()));
    std::fflush(stderr);
    // The child's settings folder: the test main's own is never cleaned up
    // when the process ends through exit.
    QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).removeRecursively();
}

// A data file of the child's own: "@empty" stands for an empty SD file in
// its settings folder, removed with it.
QByteArray ChildPath(const QByteArray& arg)
{
    if (arg != "@empty") return arg;
    const QString path = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/empty.sdf";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path.toUtf8();
}

[[noreturn]] void RunProgram(QList<QByteArray> args, bool openGL = true, bool storedPrefs = false)
{
    auto store = ProgramStore();
    store->clear();
    store->setValue("options/splash", false);
    if (storedPrefs) {
        store->setValue("options/blackandwhite", false);
        store->setValue("recentFileList", QStringList{"x.sdf"});
        store->setValue("options/opt", QVariant::fromValue(DOptions()));
    }
    store->sync();
    store.reset();
    PlatformSetOpenGLAnswer(openGL ? 1 : 0);
    g_logKeywords.clear();
    std::atexit(ReportAtExit);
    for (QByteArray& a : args) a = ChildPath(a);
    args.prepend("veldra");
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    std::exit(VeldraMain(argc, argv.data()) == 0 ? 3 : 4);  // the event loop must not be reached
}

class ProgramEnds : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(ProgramEnds, ClearprefFirstResetsThePreferencesAndShowsWhoAndWhat)
{
    const std::string expected = "shown 0 [User :" + QDir(QDir::homePath()).dirName().toStdString() +
                                 ":\nPreferences reset\nVeldra 1.25] ()\nstored options 0 recent 0 window 0";
    EXPECT_EXIT(RunProgram({"-clearpref"}, true, true), testing::ExitedWithCode(0), HasSubstr(expected));
}

TEST_F(ProgramEnds, FilesThatDoNotOpenOfferTheDialogWhoseCancelClosesTheWindow)
{
    const QList<QByteArray> lines[] = {{"/nonexistent-folder/missing.sdf"}, {"@empty"}, {"-out"}, {"x.sdf", "-clearpref"}};
    for (const auto& args : lines) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // The open-files dialog, cancelled; the close saved the preferences.
        EXPECT_EXIT(RunProgram(args), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr("shown 12 [] (Open Molecule Files)"), HasSubstr("stored options 1")));
    }
}

TEST_F(ProgramEnds, WithoutOpenGLTheProgramStopsBeforeTheGlobalDefaults)
{
    EXPECT_EXIT(RunProgram({}, false), testing::ExitedWithCode(0),
                HasSubstr("shown 0 [Sorry, Opengl is not supported on this machine. Cannot continue.] ()\n"
                          "stored options 0 recent 0 window 0 keywords 0"));
}

// ---------------------------------------------------------------- damaged settings

namespace {

// What the start-up left, printed at exit for the parent: the messages shown,
// two live fields (one from each stored record) and the stored file, read
// back through the store.
void ReportSettingsAtExit()
{
    int messages = 0;
    for (const ModalScript::Shown& s : ModalScript::ShownLog()) {
        if (s.kind != ModalScript::Kind::Message) continue;
        ++messages;
        std::fprintf(stderr, "message [%s]\n", s.text.toUtf8().constData());
    }
    auto store = ProgramStore();
    const QFileInfo file(store->fileName());
    const int kept = QDir(file.absolutePath()).entryList({file.fileName() + ".damaged*"}, QDir::Files).size();
    std::fprintf(stderr,
                 "settings: messages %d titleLength %d iconSize %d opt %d sopt %d recent [%s] open [%s] proxy [%s] "
                 "help %d kept %d\n",
                 messages, g_dOptions.titleLength, g_opt.iconSize, int(store->contains("options/opt")),
                 int(store->contains("options/sopt")),
                 store->value("recentFileList").toStringList().join('|').toUtf8().constData(),
                 store->value("shortcuts/Open...").toString().toUtf8().constData(),
                 store->value("proxy/hostName").toString().toUtf8().constData(),
                 int(store->value("Contexthelp/3").toBool()), kept);
    // Every value left in the file decodes, and what the plug-in took.
    for (const QString& key : store->allKeys()) store->value(key);
    std::fprintf(stderr, "also: x %d blackandwhite [%s] pg %d imageSize %d\n", int(store->contains("options/x")),
                 store->value("options/blackandwhite").toString().toUtf8().constData(),
                 int(store->contains("options/pg")), g_pgOptions.imageSize);
    std::fflush(stderr);
    QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).removeRecursively();
}

void CopyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to)) std::exit(6);
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The child: the fixture is the user's settings file (none when empty), then
// the program starts (with "-clearpref" when asked) and ends at once,
// unsaved.  An organisation fixture is the organisation's file in the user's
// folder and both files in the system's folder.
[[noreturn]] void StartOnSettingsFile(const QString& fixture, bool clearPref, const QString& organisation = QString())
{
    const QString path = ProgramStore()->fileName();
    QFile::remove(path);
    if (!fixture.isEmpty()) CopyFile(fixture, path);
    if (!organisation.isEmpty()) {
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, config + "/system");
        for (const char* name : {"/Quindrel.conf", "/system/Quindrel.conf", "/system/Quindrel/Veldra.conf"})
            CopyFile(organisation, config + name);
    }
    PlatformSetOpenGLAnswer(1);
    // "-clearpref" resets the stored splash before it is read.
    static SplashWatch splash;
    std::atexit(ReportSettingsAtExit);
    QList<QByteArray> args{"veldra"};
    if (clearPref) args << "-clearpref";
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    SirelMain* window = VeldraStartup(int(args.size()), argv.data());
    if (!organisation.isEmpty()) {
        // The readers off the start path: the vendor client's proxy and
        // service address, the scrambler's key.
        NetManager net(nullptr);
        ScramblerKeySetting();
    }
    std::exit(window && window->isVisible() ? 0 : 5);
}

}  // namespace

// Each fixture is a settings file the program wrote (recent files, context
// help, both option records, proxy, shortcuts) with one value damaged.
// Qt decodes a whole section at its first read, and some of its own types
// crash (a point list claiming 2^31 points) or throw std::bad_alloc (a list
// count of 2^31): every start died, and so did "-clearpref".  The program
// must start with the defaults for the damaged value alone, say so once and
// keep the file as it was beside the repaired one; "-clearpref" removes the
// stored preferences without reading them and keeps the rest.
TEST_F(ProgramEnds, ADamagedSettingsFileStartsWithTheDefaultsAndOneMessage)
{
    const QString keptGroups = " recent [/data/a.sdf|/data/b.sdf] open [F9] proxy [proxy.example] help 1";
    const struct {
        const char* fixture;
        const char* start;  // the stored records' fields and what is left of the file
        const char* plugin = "";  // the plug-in's stored record and live picture size
    } cases[] = {
        {"point_count", "titleLength 30 iconSize 16 opt 0 sopt 1"},
        {"named_point_list", "titleLength 30 iconSize 16 opt 0 sopt 1"},
        {"string_list_count", "titleLength 55 iconSize 32 opt 1 sopt 0"},
        {"truncated_record", "titleLength 30 iconSize 16 opt 0 sopt 1"},
        {"huge_string", "titleLength 30 iconSize 16 opt 0 sopt 1"},
        {"wrong_type", "titleLength 55 iconSize 32 opt 1 sopt 0"},
        {"shortcut_list_count", "titleLength 55 iconSize 16 opt 1 sopt 1"},
        {"recent_list_element",
         "titleLength 55 iconSize 16 opt 1 sopt 1 recent [] open [F9] proxy [proxy.example] help 1"},
        // The plug-in's record with a colour model word of 0x80 (and a
        // picture size of 200): refused whole, the plug-in's defaults taken.
        {"colour_model", "titleLength 55 iconSize 16 opt 1 sopt 1", "pg 0 imageSize 128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString fixture = TestDataPath(QString("options/settings/%1.conf").arg(c.fixture));
        ASSERT_TRUE(QFileInfo::exists(fixture));
        std::string start = std::string("settings: messages 1 ") + c.start;
        if (start.find("recent [") == std::string::npos) start += keptGroups.toStdString();
        start += " kept 1\n";
        EXPECT_EXIT(StartOnSettingsFile(fixture, false), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr(start), HasSubstr("message [Some stored preferences could not be read"),
                                   HasSubstr("Veldra.conf.damaged"), HasSubstr(c.plugin)));
        // The preferences go unread, whatever they hold; a damaged value
        // outside them goes too, kept in the copy.
        const bool outside = QString(c.fixture).startsWith("shortcut");
        EXPECT_EXIT(StartOnSettingsFile(fixture, true), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr("message [User :"), HasSubstr(":\nPreferences reset\nVeldra 1.25]"),
                                   HasSubstr("settings: messages 1 "),
                                   HasSubstr("opt 0 sopt 0 recent [] open [F9] proxy [proxy.example] help 1 kept " +
                                             std::string(outside ? "1" : "0"))));
    }
    // A healthy file changes in nothing and nobody is told.
    const QString intact = TestDataPath("options/settings/intact.conf");
    EXPECT_EXIT(StartOnSettingsFile(intact, false), testing::ExitedWithCode(0),
                HasSubstr("settings: messages 0 titleLength 55 iconSize 16 opt 1 sopt 1" + keptGroups.toStdString() +
                          " kept 0\n"));
}

// Each fixture's "x" in [options] is one stored variant: invalid values
// inside lists, maps and hashes and nested lists (Qt reads a string after an
// invalid value in the stream form settings use), and a list count near 2^31
// right after one item of each type the check follows.  The check walked past
// an invalid value without its string, lost step with Qt and let through a
// count Qt then took as a list size: std::bad_alloc at every start (code
// 134).  What the check keeps Qt must decode whole; what it cannot follow is
// taken out alone, and told.
TEST_F(ProgramEnds, EveryStoredVariantTheCheckKeepsIsOneQtDecodes)
{
    const struct {
        const char* fixture;
        bool kept;
    } cases[] = {
        {"list_invalid_first", false},  // the 29 bytes: a count of 1.9 billion
        {"map_invalid_value", false},
        {"hash_invalid_value", false},
        {"nested_list_invalid", false},
        {"invalid_with_text", false},
        {"list_invalid_as_written", true},  // as Qt writes it: invalid value, null string
        {"count_after_invalid", false},
        {"count_after_bool", false},
        {"count_after_int", false},
        {"count_after_uint", false},
        {"count_after_longlong", false},
        {"count_after_ulonglong", false},
        {"count_after_double", false},
        {"count_after_string", false},
        {"count_after_bytearray", false},
        {"count_after_stringlist", false},
        {"count_after_list", false},
        {"count_after_map", false},
        {"count_after_hash", false},
        {"count_after_rect", false},
        {"count_after_size", false},
        {"count_after_point", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString fixture = TestDataPath(QString("options/variants/%1.conf").arg(c.fixture));
        ASSERT_TRUE(QFileInfo::exists(fixture));
        const std::string start = c.kept ? "settings: messages 0 " : "settings: messages 1 ";
        const std::string told = c.kept ? start : "were reset to their defaults: options/x.\n";
        const std::string also = std::string("also: x ") + (c.kept ? "1" : "0") + " blackandwhite [false]";
        EXPECT_EXIT(StartOnSettingsFile(fixture, false), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr(start), HasSubstr(told), HasSubstr(also)));
    }
}

// The organisation's settings files (Quindrel.conf in the user's folder and
// in the system's, and the system's Veldra.conf) are files the program never
// writes and never checks.  Qt took every key Veldra.conf lacked from them
// and decoded their sections whole: a damaged value there (here in each
// group the program reads) ended every start with SIGSEGV, and "-clearpref"
// too.  The program takes its values from its own file alone.
TEST_F(ProgramEnds, ValuesComeFromTheProgramsOwnSettingsFileAlone)
{
    const QString organisation = TestDataPath("options/settings/organization_wide.conf");
    const QString intact = TestDataPath("options/settings/intact.conf");
    ASSERT_TRUE(QFileInfo::exists(organisation));
    EXPECT_EXIT(StartOnSettingsFile(QString(), false, organisation), testing::ExitedWithCode(0),
                HasSubstr("settings: messages 0 titleLength 30 iconSize 32 opt 0 sopt 0 recent [] open [] proxy [] "
                          "help 0 kept 0\n"));
    EXPECT_EXIT(StartOnSettingsFile(intact, false, organisation), testing::ExitedWithCode(0),
                HasSubstr("settings: messages 0 titleLength 55 iconSize 16 opt 1 sopt 1 recent "
                          "[/data/a.sdf|/data/b.sdf] open [F9] proxy [proxy.example] help 1 kept 0\n"));
    for (const QString& user : {QString(), intact}) {
        EXPECT_EXIT(StartOnSettingsFile(user, true, organisation), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr(":\nPreferences reset\nVeldra 1.25]"),
                                   HasSubstr("settings: messages 1 ")));
    }
}

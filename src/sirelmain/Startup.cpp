#include "sirelmain/Startup.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QInputMethod>
#include <QMouseEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTranslator>

#include "GLDrawer/GLDrawer.h"
#include "GraphWidget/GraphWidget.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsFile.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/GlobalsInit.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"
#include "tomove/JournalCompaction.h"
#include "tomove/PortClass.h"

QString g_installDataDir;
bool g_translatorLoaded = false;
QFont* g_appFont = nullptr;
bool g_firstShowPending = true;

namespace {

const char* const kOrganisation = "Quindrel";
const char* const kApplication = "Veldra";
const char* const kVersion = "1.25";
const int kSplashMs = 3000;

// Both translators live as long as the application object.
void LoadTranslations()
{
    const QString locale = QLocale::system().name();
    auto* app = new QTranslator(qApp);
    g_translatorLoaded = app->load(QStringLiteral("veldra_") + locale, g_installDataDir);
    if (!g_translatorLoaded) {
        delete app;
        return;
    }
    QCoreApplication::installTranslator(app);
    auto* qt = new QTranslator(qApp);
    if (qt->load(QStringLiteral("qt_") + locale, g_installDataDir))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

void ShowSplash()
{
    const QPixmap picture(QStringLiteral(":/Pg_Mol/0Data/splash3_round.png"));
    SplashScreen splash(picture);
    if (!picture.isNull()) splash.setMask(picture.mask());
    splash.show();
    splash.showMessage(QStringLiteral("Version: ") + kVersion + QStringLiteral(" Date: 2024"),
                       Qt::AlignHCenter | Qt::AlignBottom, Qt::black);
    SplashWait(splash, kSplashMs);
}

enum class ArgRole { Option, Skipped, DataFile, OutPath };

// The one walk over the arguments, shared by the parse and the resolution.
std::vector<ArgRole> ArgumentRoles(const QStringList& args)
{
    std::vector<ArgRole> roles(size_t(args.size()), ArgRole::DataFile);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-NSDocumentRevisionsDebugMode")) {
            roles[i] = ArgRole::Option;
            if (i + 1 < args.size()) roles[++i] = ArgRole::Skipped;  // its value
        } else if (arg == QLatin1String("-clearpref") || arg == QLatin1String("-nolog")) {
            // "-clearpref" only acts in the entry point, as the first argument
            roles[i] = ArgRole::Option;
        } else if (arg == QLatin1String("-out") && i + 1 < args.size()) {
            roles[i] = ArgRole::Option;
            roles[++i] = ArgRole::OutPath;
        }
    }
    return roles;
}

// The command line the window is given: main's vector with the resolved
// names in place of the relative ones.  Like main's, it lives to the end.
struct KeptArguments {
    std::vector<QByteArray> bytes;
    std::vector<char*> vector;
};

// Arguments that did not change keep their bytes as given.
KeptArguments& KeepArguments(int argc, char** argv, const QStringList& given, const QStringList& resolved)
{
    static KeptArguments kept;
    kept.bytes.clear();
    kept.vector.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        const int arg = i - 1;
        const bool changed = arg >= 0 && arg < resolved.size() && resolved[arg] != given[arg];
        kept.bytes.push_back(changed ? resolved[arg].toUtf8() : QByteArray(argv[i]));
    }
    for (QByteArray& bytes : kept.bytes) kept.vector.push_back(bytes.data());
    kept.vector.push_back(nullptr);
    return kept;
}

}  // namespace

CommandLine CommandLineParse(const QStringList& args)
{
    CommandLine line;
    const std::vector<ArgRole> roles = ArgumentRoles(args);
    for (int i = 0; i < args.size(); ++i) {
        switch (roles[i]) {
        case ArgRole::DataFile:
            line.files << args[i];
            break;
        case ArgRole::OutPath:
            line.outputPath = args[i];
            break;
        case ArgRole::Option:
            if (args[i] == QLatin1String("-nolog")) line.noLog = true;
            break;
        case ArgRole::Skipped:
            break;
        }
    }
    return line;
}

QStringList CommandLineResolve(const QStringList& args, const QString& startFolder)
{
    if (startFolder.isEmpty()) return args;
    QStringList resolved = args;
    const std::vector<ArgRole> roles = ArgumentRoles(args);
    for (int i = 0; i < args.size(); ++i) {
        const bool name = roles[i] == ArgRole::DataFile || roles[i] == ArgRole::OutPath;
        if (name && !args[i].isEmpty() && QDir::isRelativePath(args[i]))
            resolved[i] = QDir::cleanPath(startFolder + QLatin1Char('/') + args[i]);
    }
    return resolved;
}

QStringList CommandLineArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc && argv && argv[i]; ++i) args << QString::fromUtf8(argv[i]);
    return args;
}

void NavigationKeysFor(QLocale::Country country, char& forward, char& left)
{
    const bool azerty = country == QLocale::France;
    forward = azerty ? 'Z' : 'W';
    left = azerty ? 'Q' : 'A';
}

SplashScreen::SplashScreen(const QPixmap& picture)
    : QSplashScreen(picture, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::mousePressEvent(QMouseEvent* event)
{
    clicked = true;
    QSplashScreen::mousePressEvent(event);
}

bool SplashWait(SplashScreen& splash, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!splash.clicked && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return splash.clicked;
}

// The resource bundles are compiled into the static library, so each is
// registered by name before anything reads ":/" paths.
static void ResourceBundlesInit()
{
    Q_INIT_RESOURCE(Pg_Mol);
    Q_INIT_RESOURCE(SirelMain);
    Q_INIT_RESOURCE(qdarkstyle);
}

SirelMain* VeldraStartup(int argc, char** argv)
{
    ResourceBundlesInit();
    QCoreApplication::setOrganizationName(kOrganisation);
    QCoreApplication::setApplicationName(kApplication);
    QCoreApplication::setApplicationVersion(kVersion);
    QApplication::setQuitOnLastWindowClosed(true);
    // Paths are decoded and encoded as UTF-8 before any of them is opened.
    PlatformUseUtf8FileNames();

    // The group-name separator is left alone: the backslash on every platform.
    NavigationKeysFor(QGuiApplication::inputMethod()->locale().country(), g_keyForward, g_keyLeft);
    g_installDataDir = PlatformInstallDataDir();

    // Before anything reads the store: Qt would decode a damaged value of it
    // with no way back.  "-clearpref" takes the preferences out as text,
    // unread, so it works whatever they hold; the splash and the look then
    // follow the reset preferences.
    const QStringList args = CommandLineArguments(argc, argv);
    const bool clearPrefs = !args.isEmpty() && args.first() == QLatin1String("-clearpref");
    const SettingsCheck stored = SettingsStoreCheck(clearPrefs ? SettingsDrop::Preferences : SettingsDrop::Nothing);

    bool splash = true;
    bool blackAndWhite = true;
    {
        ProgramSettings settings;
        settings.beginGroup(QStringLiteral("options"));
        splash = settings.value(QStringLiteral("splash"), true).toBool();
        blackAndWhite = settings.value(QStringLiteral("blackandwhite"), true).toBool();
        settings.endGroup();
    }
    if (splash) ShowSplash();

    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyCountry));
    LoadTranslations();

    if (!PlatformHasOpenGL()) {
        MainMessage(QCoreApplication::translate("", "Sorry, Opengl is not supported on this machine. Cannot continue."));
        std::exit(0);
    }

    // The option record starts afresh here: the two settings read above go in after.
    GlobalsInit();
    g_opt.blackAndWhite = blackAndWhite;
    g_opt.splash = splash;

    auto* window = new SirelMain;  // becomes g_mainWindow
    window->SetIconTheme(blackAndWhite);
    // The user named the files from the folder the program started in; later
    // dialogs start from the home folder.
    KeptArguments& kept = KeepArguments(argc, argv, args, CommandLineResolve(args, QDir::currentPath()));
    QDir::setCurrent(QDir::homePath());
    window->BuildRecentFileMenu();

    if (clearPrefs) {
        OptionsReset();
        MainMessage(QStringLiteral("User :") + QDir(QDir::homePath()).dirName() + QStringLiteral(":\n") +
                    QStringLiteral("Preferences reset\n") + kApplication + QLatin1Char(' ') + kVersion);
        std::exit(0);
    }

    OptionsLoad(&g_dOptions, &g_opt);
    if (stored.Damaged()) MainMessage(SettingsCheckMessage(stored));
    window->CreateGLView();

    // The show opens the command line's files.
    window->SetArguments(int(kept.bytes.size()), kept.vector.data());
    g_firstShowPending = true;
    window->show();
    window->setGeometry(500, 100, 700, 500);
    // The title of a set opened just now stays.
    if (!g_setReady) MainSetCurrentFile(QString());
    delete g_appFont;
    g_appFont = new QFont(QStringLiteral("Arial"));
    if (g_opt.fullScreen) window->setMaximized(true);
    return window;
}

int VeldraMain(int& argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) app.reset(new QApplication(argc, argv));
    FreeTypeCheckStartup();
    SirelMain* window = VeldraStartup(argc, argv);
    QApplication::exec();
    delete window;
    return 0;
}

// ---------------------------------------------------------------- the window's ends

void SirelMain::SetArguments(int count, char** vector)
{
    argc = count;
    argv = vector;
}

void SirelMain::showEvent(QShowEvent*)
{
    if (!g_firstShowPending) return;
    g_firstShowPending = false;
    processInput(argc, argv);
}

void SirelMain::processInput(int argc, char** argv)
{
    g_popupOpen = 0;
    // At start-up the view exists by now; otherwise let it come.
    if (!view) QCoreApplication::processEvents();

    const CommandLine line = CommandLineParse(CommandLineArguments(argc, argv));
    g_opt.noLog = line.noLog;
    g_outputPath = line.outputPath;
    if (line.files.isEmpty()) return;

    // Until a set opens or the user gives up.
    int opened = ObjectOpenFiles(line.files);
    while (opened <= 0) {
        const QStringList chosen = Pg_OpenFilesDialog();
        if (chosen.isEmpty() || chosen.first().isEmpty()) {
            close();
            std::exit(0);
        }
        opened = ObjectOpenFiles(chosen);
    }
}

void SirelMain::closeEvent(QCloseEvent* event)
{
    // Without a journal the edits live only here: they are saved, dropped
    // on purpose, or the window stays.
    if (!m_saveAsked && CloseLosesEdits() && AskSaveBeforeClose() < 0) {
        event->ignore();
        return;
    }
    QGuiApplication::clipboard()->clear();
    // Nothing below may free or change what a worker pass still reads.
    WorkerThreadsAbort();
    WorkerThreadsWait();

    if (g_port) {
        for (int i = 0; i < 4; ++i) g_dOptions.backColor[i] = g_port->backgroundColor[i];
    }
    float* back = g_colorMode ? g_dOptions.backColorColor : g_dOptions.backColorBW;
    float* fore = g_colorMode ? g_dOptions.foreColorColor : g_dOptions.foreColorBW;
    for (int i = 0; i < 4; ++i) {
        back[i] = g_dOptions.backColor[i];
        fore[i] = g_dOptions.foreColor[i];
    }
    // The split mode is never stored as on.
    g_dOptions.splitterOn = false;
    OptionsSave(&g_dOptions, &g_opt);

    // Plot windows are top level and would go on selecting objects of a
    // closed session.
    for (GraphWidget* plot : QList<GraphWidget*>(plotWindows)) plot->close();
    g_spreadSheetOn = 0;
    ShowSpreadSheet();
    LogCleanup();
    Pg_SaveToOutFile();
    event->accept();
}

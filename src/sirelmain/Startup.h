// The program's entry and its end: start-up steps, the splash screen, the
// command line and the shut-down of the main window.
#pragma once

#include <QLocale>
#include <QSplashScreen>
#include <QString>
#include <QStringList>

class QFont;
class SirelMain;

extern QString g_installDataDir;  // the application folder followed by "/Data/"
extern bool g_translatorLoaded;   // the application's translation was installed
extern QFont* g_appFont;          // the application font, made after the window is shown
// Set at load and by the start-up; the first show of the window clears it
// and opens the command line's files.
extern bool g_firstShowPending;

// What the command line asks for.
struct CommandLine {
    QStringList files;   // data files, opened together as one set
    QString outputPath;  // "-out" path; empty when none
    bool noLog = false;  // "-nolog"
};
// The walk over the arguments after the program name.
CommandLine CommandLineParse(const QStringList& args);
// The arguments after the program name, each decoded as UTF-8.
QStringList CommandLineArguments(int argc, char** argv);
// The arguments with every relative data file and "-out" path made absolute
// against startFolder, options and their values left as they are.  Names
// are not expanded ("~" is the shell's); with no start folder nothing changes.
QStringList CommandLineResolve(const QStringList& args, const QString& startFolder);

// The scene's forward and left keys for the input locale's country.
void NavigationKeysFor(QLocale::Country country, char& forward, char& left);

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    explicit SplashScreen(const QPixmap& picture);
    ~SplashScreen() override;

    bool clicked = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
// Keeps events flowing until ms have passed or the splash was clicked;
// returns whether it was clicked.
bool SplashWait(SplashScreen& splash, int ms);

// Start-up from the application's identity to the shown window (the caller
// made the application object).  The orderly ends on the way ("-clearpref",
// no OpenGL, the open-files dialog cancelled) end the process with code 0.
SirelMain* VeldraStartup(int argc, char** argv);
// The whole program, which main only calls: an application object (the one
// that exists, else a new one), start-up, the event loop, the window deleted.
int VeldraMain(int& argc, char** argv);

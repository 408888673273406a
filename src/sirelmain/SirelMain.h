// The one main window.  It grows with the application shell; for now it holds
// what the user-interface helpers reach: the five status fields, the log view
// fed by the standard streams, the progress dialog, and the status-bar
// indicators of the two worker threads.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include "sirelmain/myQProgressBar.h"

class QCloseEvent;
class QProgressDialog;
class QShowEvent;
class StdRedirector;

class SirelMain : public QMainWindow {
    Q_OBJECT
public:
    explicit SirelMain(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SirelMain() override;

    // Status field 0..4; null for any other index.
    QLabel* StatusLabel(int index) const;
    // The log view; it has no parent until a help dialog takes it as a tab.
    QTextEdit* LogView() const { return m_logView; }
    // Worker indicator widgets (null while the worker does not report).
    QLabel* ThreadLabel(int pair) const { return pair == 2 ? m_threadLabel2 : m_threadLabel; }
    myQProgressBar* ThreadBar(int pair) const { return pair == 2 ? m_threadBar2 : m_threadBar; }

    // The progress dialog of MainProgressCreate (no parent window).
    QProgressDialog* m_progress = nullptr;

signals:
    // Another thread logs by emitting this; the text reaches the log view on
    // the GUI thread.
    void QueueMessage(const QString& text);

public slots:
    bool TextInputDialog(QString& out, QString title, QString label, QString defaultText);
    void ProgressBarCreate(int maximum, QString label);
    bool ProgressBarUpdate(int value, QString label);
    void ProgressBarDelete();
    // Worker reports: pair 1 is the flip-flop worker, pair 2 the fingerprint
    // worker.  A press on the bar calls the worker's aborted() slot.
    void onThreadStart(const QString& text, QObject* worker, int count);
    bool onThreadStep(int n);
    void onThreadStop();
    void onThreadStart2(const QString& text, QObject* worker, int count);
    bool onThreadStep2(int n);
    void onThreadStop2();
    void onThreadInfoBox(const QString& text, int seconds);
    void QueueMessageSlot(const QString& text);

    // ---- start-up, command line and shut-down (Startup.cpp)
public:
    // The command line the first show opens (kept, not copied).
    void SetArguments(int argc, char** argv);
    // Built by other parts of the window: the OpenGL view and the scene, the
    // icon set and style sheet, the recent-file entries, full screen, the
    // spreadsheet's dock.
    void CreateGLView();
    void SetIconTheme(bool dark);
    void BuildRecentFileMenu();
    void AddRecentFile(const QString& path);
    void ShowSpreadSheet();
public slots:
    // Applies the command-line options and opens the data files named there.
    void processInput(int argc, char** argv);
    void setMaximized(bool fullScreen);
    // Save, Save as, Save Selected, Close; and the similarity commands.
    void disableSaveMenu();
    void enableSaveMenu();
    void disableSimMenu();
    void enableSimMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The two worker threads, owned by the window, reporting to it.
    void CreateWorkerThreads();
    int m_argc = 0;
    char** m_argv = nullptr;
    // ---- end of start-up

private:
    void ThreadStart(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar, const QString& text, QObject* worker,
                     int count);
    bool ThreadStep(myQProgressBar* bar, int n);
    void ThreadStop(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar);
    void RemoveRedirectors();

    QPointer<myQProgressBar> m_threadBar;
    QPointer<QLabel> m_threadLabel;
    QPointer<myQProgressBar> m_threadBar2;
    QPointer<QLabel> m_threadLabel2;
    QPointer<QTextEdit> m_logView;
    QLabel* m_status[5] = {};
    StdRedirector* m_errRedirector = nullptr;
    StdRedirector* m_outRedirector = nullptr;
};

extern SirelMain* g_mainWindow;

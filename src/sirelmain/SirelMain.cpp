#include "sirelmain/SirelMain.h"

#include <iostream>

#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTextEdit>

#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/myQProgressBar.h"

SirelMain* g_mainWindow = nullptr;

SirelMain::SirelMain(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    g_mainWindow = this;

    // From here on trace lines and stream output show in the log view.
    m_logView = new QTextEdit;
    m_logView->setReadOnly(true);
    m_errRedirector = new StdRedirector(std::cerr, LogWindowAppend, m_logView);
    m_outRedirector = new StdRedirector(std::cout, LogWindowAppend, m_logView);
    // Whoever ends up owning the view, the streams get their buffers back
    // before it is gone.
    connect(m_logView, &QObject::destroyed, this, [this]() { RemoveRedirectors(); });

    // ---- the form, toolbars, command routing, dock and workers
    BuildWindow();
    InstallInputFilters();

    connect(this, &SirelMain::QueueMessage, this, &SirelMain::QueueMessageSlot);
    // The modified mark's place, before the command line's files open at
    // the first show.
    setWindowTitle(QStringLiteral("[*]"));
}

SirelMain::~SirelMain()
{
    if (g_mainWindow == this) g_mainWindow = nullptr;
    DestroyWindowParts();
    RemoveRedirectors();
    if (m_logView) {
        disconnect(m_logView, nullptr, this, nullptr);
        if (!m_logView->parent()) delete m_logView;
    }
    delete m_progress;
    m_progress = nullptr;
}

void SirelMain::RemoveRedirectors()
{
    delete m_outRedirector;
    m_outRedirector = nullptr;
    delete m_errRedirector;
    m_errRedirector = nullptr;
}

QLabel* SirelMain::StatusLabel(int index) const { return index >= 0 && index < 5 ? m_status[index] : nullptr; }

bool SirelMain::TextInputDialog(QString& out, QString title, QString label, QString defaultText)
{
    return MainTextInput(out, title, label, defaultText);
}

void SirelMain::ProgressBarCreate(int maximum, QString label) { MainProgressCreate(maximum, label); }

bool SirelMain::ProgressBarUpdate(int value, QString label) { return MainProgressUpdate(value, label); }

void SirelMain::ProgressBarDelete() { MainProgressClose(); }

void SirelMain::ThreadStart(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar, const QString& text,
                            QObject* worker, int count)
{
    // A second start without a stop reuses the widgets: adding them to the
    // status bar again would leave a stale entry behind after the stop.
    if (!label) {
        label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(label, 0);
    }
    if (!bar) {
        bar = new myQProgressBar(this);
        statusBar()->addWidget(bar, 0);
    }
    if (worker) connect(bar, SIGNAL(abort()), worker, SLOT(aborted()), Qt::UniqueConnection);
    label->setText(text);
    bar->setFixedHeight(12);
    bar->setRange(0, count);
}

bool SirelMain::ThreadStep(myQProgressBar* bar, int n)
{
    if (!bar) return false;
    bar->setValue(n);
    return bar->WasPressed();
}

void SirelMain::ThreadStop(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar)
{
    // Deleted later: the stop may arrive while the bar is handling its press.
    if (label) {
        statusBar()->removeWidget(label);
        label->deleteLater();
    }
    if (bar) {
        statusBar()->removeWidget(bar);
        bar->deleteLater();
    }
    label = nullptr;
    bar = nullptr;
}

void SirelMain::onThreadStart(const QString& text, QObject* worker, int count)
{
    ThreadStart(m_threadLabel, m_threadBar, text, worker, count);
}
bool SirelMain::onThreadStep(int n) { return ThreadStep(m_threadBar, n); }
void SirelMain::onThreadStop() { ThreadStop(m_threadLabel, m_threadBar); }

void SirelMain::onThreadStart2(const QString& text, QObject* worker, int count)
{
    ThreadStart(m_threadLabel2, m_threadBar2, text, worker, count);
}
bool SirelMain::onThreadStep2(int n) { return ThreadStep(m_threadBar2, n); }
void SirelMain::onThreadStop2() { ThreadStop(m_threadLabel2, m_threadBar2); }

void SirelMain::onThreadInfoBox(const QString& text, int seconds) { MainInfoPopup(text, seconds); }

void SirelMain::QueueMessageSlot(const QString& text)
{
    QByteArray bytes = text.toLocal8Bit();
    std::cerr.write(bytes.constData(), bytes.size());
}

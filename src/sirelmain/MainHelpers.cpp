#include "sirelmain/MainHelpers.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include "Preferences/Options.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/InfoPopup.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {
// A scripted "Stop" with no window to show the dialog on still ends the loop.
bool s_progressStoppedWithoutWindow = false;

// Updates show at most this often (the first and the last always): showing
// one repaints and runs the event loop, which costs more than the work
// between two calls of a fast loop.
constexpr qint64 kProgressShowMs = 100;
QElapsedTimer s_progressShown;
}  // namespace

void MainMessage(const QString& text) { ModalScript::Message(nullptr, text); }

void MainMessageC(const char* text) { MainMessage(QString::fromUtf8(text ? text : "")); }

bool MainAskOkCancel(const QString& title, const QString& text, const QString& informative)
{
    return ModalScript::Question(nullptr, title, text, informative, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

void MainInfoPopup(const QString& text, int seconds)
{
    if (ModalScript::RecordPopup(text, seconds)) return;
    QWidget* focus = QApplication::focusWidget();
    auto* note = new myInfoDlg(text, g_mainWindow);
    note->setAttribute(Qt::WA_DeleteOnClose);  // nothing refers to a closed note
    int ms = std::clamp(seconds, 0, INT_MAX / 1000) * 1000;
    QTimer::singleShot(ms, note, &QWidget::close);
    note->show();
    note->raise();
    if (focus) {
        focus->window()->activateWindow();
        focus->setFocus();
    }
}

void MainProgressCreate(int maximum, const QString& label)
{
    s_progressStoppedWithoutWindow = false;
    s_progressShown.invalidate();
    if (!g_mainWindow) return;
    auto* dlg = new QProgressDialog(SirelMain::tr("Progress"), SirelMain::tr("Stop"), 0, maximum);
    auto* labelWidget = new QLabel;
    labelWidget->setTextFormat(Qt::PlainText);  // labels may carry file or property names
    dlg->setLabel(labelWidget);
    if (QProgressDialog* old = g_mainWindow->m_progress) {
        // Later, not now: the old dialog may be inside its own setValue.
        old->hide();
        old->deleteLater();
    }
    g_mainWindow->m_progress = dlg;
    dlg->setMinimumDuration(0);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setWindowTitle(" ");
    dlg->setLabelText(label);
}

bool MainProgressUpdate(int value, const QString& label)
{
    QProgressDialog* dlg = g_mainWindow ? g_mainWindow->m_progress : nullptr;
    bool scriptedStop = ModalScript::ProgressStopDue();
    if (!dlg) {
        if (scriptedStop) s_progressStoppedWithoutWindow = true;
        return !s_progressStoppedWithoutWindow;
    }
    // Once stopped, stay stopped: setting the maximum value would reset the
    // dialog and clear its cancel flag.
    if (dlg->wasCanceled()) return false;
    if (scriptedStop) {
        dlg->cancel();
        return false;
    }
    if (s_progressShown.isValid() && !s_progressShown.hasExpired(kProgressShowMs) && value < dlg->maximum())
        return true;
    s_progressShown.start();
    dlg->setValue(value);  // modal: lets the event loop deliver "Stop"
    dlg->setLabelText(label);
    return !dlg->wasCanceled();
}

void MainProgressClose()
{
    if (g_mainWindow && g_mainWindow->m_progress) g_mainWindow->m_progress->close();
}

void MainStatusText(const QString& text, int field)
{
    QLabel* label = g_mainWindow ? g_mainWindow->StatusLabel(field) : nullptr;
    if (!label) {
        if (g_mainWindow) DEBUG_TRACE("no status field %d\n", field);
        return;
    }
    QString t = text;
    t.replace("\n", " ");
    label->setText(t);
}

void MainStatusTextC(const char* text, int field) { MainStatusText(QString::fromUtf8(text ? text : ""), field); }

void MainStatusTextNow(const QString& text, int field)
{
    MainStatusText(text, field);
    if (g_mainWindow) g_mainWindow->statusBar()->repaint();
}

int MainAskResumeSession()
{
    const QMessageBox::StandardButton answer = ModalScript::Question(
        g_mainWindow, QCoreApplication::translate("", "Session File"),
        QCoreApplication::translate(
            "", "A previous session has been found\n Yes to resume session\n No to start a new session"),
        QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    g_opt.sessionResumed = answer == QMessageBox::Yes;
    return g_opt.sessionResumed ? 1 : 2;
}

bool MainTextInput(QString& out, const QString& title, const QString& label, const QString& defaultText)
{
    // The entered text may be a secret: it is never traced.
    return ModalScript::GetText(g_mainWindow, out, title, label, defaultText);
}

QString MainPropertyValueInput(int object, const QString& defaultText)
{
    static bool open = false;
    if (object < 0 || open) return defaultText;
    open = true;
    QString out;
    const bool accepted = MainTextInput(out, QCoreApplication::translate("", "New Value?"),
                                        QCoreApplication::translate("", "Property"), defaultText);
    open = false;
    return accepted ? out : defaultText;
}

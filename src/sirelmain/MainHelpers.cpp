#include "sirelmain/MainHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>

#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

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
    // The frameless note comes with the full window.
    MainStatusText(text, 0);
}

void MainProgressCreate(int maximum, const QString& label)
{
    if (!g_mainWindow) return;
    auto* dlg = new QProgressDialog(QObject::tr("Progress"), QObject::tr("Stop"), 0, maximum);
    delete g_mainWindow->m_progress;
    g_mainWindow->m_progress = dlg;
    dlg->setMinimumDuration(0);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setWindowTitle(" ");
    dlg->setLabelText(label);
}

bool MainProgressUpdate(int value, const QString& label)
{
    if (!g_mainWindow || !g_mainWindow->m_progress) return true;
    g_mainWindow->m_progress->setValue(value);
    g_mainWindow->m_progress->setLabelText(label);
    return !g_mainWindow->m_progress->wasCanceled();
}

void MainProgressClose()
{
    if (g_mainWindow && g_mainWindow->m_progress) g_mainWindow->m_progress->close();
}

void MainStatusText(const QString& text, int field)
{
    if (!g_mainWindow) return;
    QString t = text;
    t.replace("\n", " ");
    g_mainWindow->StatusLabel(field)->setText(t);
}

void MainStatusTextC(const char* text, int field) { MainStatusText(QString::fromUtf8(text ? text : ""), field); }

void MainStatusTextNow(const QString& text, int field)
{
    MainStatusText(text, field);
    if (g_mainWindow) g_mainWindow->statusBar()->repaint();
}

bool MainTextInput(QString& out, const QString& title, const QString& label, const QString& defaultText)
{
    return ModalScript::GetText(g_mainWindow, out, title, label, defaultText);
}

// The window's side of opening and closing a data set: the title and its
// modified mark, the save and similarity commands, the start page and the
// scene's view, the first view.  Each does nothing while there is no main
// window (the data code runs without one in batch use and in tests).
#include <QAction>
#include <QCoreApplication>
#include <QLabel>

#include "GLDrawer/GLDrawer.h"
#include "SheetFrame/SpreadSheet.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"

namespace {

const char* const kSaveActions[] = {"actionSave", "actionSave_as", "actionSave_Selected", "actionClose"};
const char* const kSimActions[] = {"actionSelect_10_closest_neighbors", "actionGroup_by_Similarity"};

template <size_t N>
void SetActionsEnabled(const Ui_SirelMainClass& form, const char* const (&names)[N], bool enabled)
{
    for (const char* name : names)
        if (QAction* action = form.action(QLatin1String(name))) action->setEnabled(enabled);
}

GLDrawer* Scene() { return g_mainWindow ? g_mainWindow->scene : nullptr; }

PortClass* FirstView()
{
    GLDrawer* scene = Scene();
    return scene && !scene->m_ports.empty() ? scene->m_ports.front() : nullptr;
}

}  // namespace

void SirelMain::disableSaveMenu() { SetActionsEnabled(ui, kSaveActions, false); }
void SirelMain::enableSaveMenu() { SetActionsEnabled(ui, kSaveActions, true); }
void SirelMain::disableSimMenu() { SetActionsEnabled(ui, kSimActions, false); }
void SirelMain::enableSimMenu() { SetActionsEnabled(ui, kSimActions, true); }

void MainDisableSaveActions()
{
    if (g_mainWindow) g_mainWindow->disableSaveMenu();
}
void MainEnableSaveActions()
{
    if (g_mainWindow) g_mainWindow->enableSaveMenu();
}
void MainEnableSimActions()
{
    if (g_mainWindow) g_mainWindow->enableSimMenu();
}

void MainSetWindowModified(bool modified)
{
    // Some callers set the flag first: the mark is compared on its own.
    g_setModified = modified;
    if (g_mainWindow && g_mainWindow->isWindowModified() != modified) g_mainWindow->setWindowModified(modified);
}

void MainSetCurrentFile(const QString& path)
{
    if (!g_mainWindow) return;
    g_mainWindow->setWindowTitle(path + QStringLiteral("[*]"));
    g_mainWindow->AddRecentFile(path);
}

void MainHideViews()
{
    if (!g_mainWindow) return;
    g_mainWindow->Form().Startlabel->hide();
    g_mainWindow->Form().centralWidget->hide();
}

void MainShowSceneView()
{
    if (!g_mainWindow) return;
    g_mainWindow->Form().centralWidget->show();
    g_mainWindow->Form().Startlabel->hide();
    if (g_mainWindow->view) g_mainWindow->view->show();
    // On screen before the caller goes on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::flush();
}

void MainViewsReset()
{
    GLDrawer* scene = Scene();
    PortClass* first = FirstView();
    if (!scene || !first) return;
    scene->ActivateView(first);
    scene->CloseOtherViews();
    // The first view's hidden objects are those the sheet shows now.
    SpreadSheetRefreshRows();
}

void MainViewSave()
{
    GLDrawer* scene = Scene();
    PortClass* first = FirstView();
    if (scene && first) scene->SaveViewNoRect(first);
}

void MainViewLoad()
{
    GLDrawer* scene = Scene();
    PortClass* first = FirstView();
    if (scene && first) scene->ActivateView(first);
}

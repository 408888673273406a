// The window's side of opening and closing a data set: the title and its
// modified mark, the save and similarity commands, the start page and the
// scene's view, the first view.  Each does nothing while there is no main
// window (the data code runs without one in batch use and in tests).
#include <initializer_list>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

#include "GLDrawer/GLDrawer.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"

namespace {

void SetActionsEnabled(std::initializer_list<const char*> names, bool enabled)
{
    if (!g_mainWindow) return;
    for (const char* name : names)
        if (QAction* action = g_mainWindow->findChild<QAction*>(QLatin1String(name))) action->setEnabled(enabled);
}

const std::initializer_list<const char*> kSaveActions = {"actionSave", "actionSave_as", "actionSave_Selected",
                                                         "actionClose"};
const std::initializer_list<const char*> kSimActions = {"actionSelect_10_closest_neighbors",
                                                        "actionGroup_by_Similarity"};

GraphicsView* SceneView() { return g_mainWindow ? g_mainWindow->findChild<GraphicsView*>() : nullptr; }

GLDrawer* Scene()
{
    GraphicsView* view = SceneView();
    return view ? view->m_scene : nullptr;
}

PortClass* FirstView()
{
    GLDrawer* scene = Scene();
    return scene && !scene->m_ports.empty() ? scene->m_ports.front() : nullptr;
}

QLabel* StartLabel()
{
    return g_mainWindow ? g_mainWindow->findChild<QLabel*>(QStringLiteral("Startlabel")) : nullptr;
}

}  // namespace

void SirelMain::disableSaveMenu() { SetActionsEnabled(kSaveActions, false); }
void SirelMain::enableSaveMenu() { SetActionsEnabled(kSaveActions, true); }
void SirelMain::disableSimMenu() { SetActionsEnabled(kSimActions, false); }
void SirelMain::enableSimMenu() { SetActionsEnabled(kSimActions, true); }

void MainDisableSaveActions() { SetActionsEnabled(kSaveActions, false); }
void MainEnableSaveActions() { SetActionsEnabled(kSaveActions, true); }
void MainEnableSimActions() { SetActionsEnabled(kSimActions, true); }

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
    if (QLabel* label = StartLabel()) label->hide();
    if (QWidget* central = g_mainWindow->centralWidget()) central->hide();
}

void MainShowSceneView()
{
    if (!g_mainWindow) return;
    if (QWidget* central = g_mainWindow->centralWidget()) central->show();
    if (QLabel* label = StartLabel()) label->hide();
    if (GraphicsView* view = SceneView()) view->show();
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

// Services of the main window: the preferences reset and the transfer of the
// live options into the window's controls, the spreadsheet dock, the values
// of a plot window, the prompts, texture loading, diagnostic prints, the
// group slider's feed and the group combos' name lookup.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include <GL/glew.h>

#include <QAction>
#include <QCoreApplication>
#include <QGLWidget>
#include <QImage>
#include <QSettings>
#include <QToolBar>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GraphWidget/GraphWidget.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsFile.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SheetFrame.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/PortClass.h"

namespace {

// The built-in background picture. ResetPrefs points both looks' background images at it and loads
// it twice, once per look.
const char kBuiltinBackground[] = ":/SirelMain/0Data/Background.png";

// Live state that a preferences reset keeps: the journal's switches belong to
// the open session, the per-look colours to the user's looks.
struct ResetKeeps {
    // These values are read from the globals when the struct is constructed. RestoreSession writes
    // back only these four.
    bool logSuspended, logPropertyEdits, sessionResumed;
    int viewMoving;
    // The foreground and background colours of the black-and-white look and of the colour look,
    // four floats each. Only Restore writes them back.
    float foreBW[4], backBW[4], foreColor[4], backColor[4];

    // The snapshot must be taken before OptionsStartupValues overwrites the globals it copies.
    ResetKeeps()
        : logSuspended(g_logSuspended), logPropertyEdits(g_logPropertyEdits),
          sessionResumed(g_opt.sessionResumed), viewMoving(g_opt.viewMoving)
    {
        for (int i = 0; i < 4; ++i) {
            foreBW[i] = g_dOptions.foreColorBW[i];
            backBW[i] = g_dOptions.backColorBW[i];
            foreColor[i] = g_dOptions.foreColorColor[i];
            backColor[i] = g_dOptions.backColorColor[i];
        }
    }
    // Restores only the journal switches and the two session fields. ResetPrefs calls it again
    // after Pg_ResetPrefs, which sets them to its own start values.
    void RestoreSession() const
    {
        g_logSuspended = logSuspended;
        g_logPropertyEdits = logPropertyEdits;
        g_opt.sessionResumed = sessionResumed;
        g_opt.viewMoving = viewMoving;
    }
    // Restores the session fields and then all four per-look colour sets.
    void Restore() const
    {
        RestoreSession();
        for (int i = 0; i < 4; ++i) {
            g_dOptions.foreColorBW[i] = foreBW[i];
            g_dOptions.backColorBW[i] = backBW[i];
            g_dOptions.foreColorColor[i] = foreColor[i];
            g_dOptions.backColorColor[i] = backColor[i];
        }
    }
};

// Copies exactly four floats, so both arrays must hold at least four.
void CopyColor(float to[4], const float from[4])
{
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

// True only while the rename prompt is open, so that a call made during its modal loop returns at
// once.
bool s_renameGroupOpen = false;

}  // namespace

// The order of steps matters. Everything is reset to start values, then the kept session values
// and look colours are put back. The plug-in's reset follows, the session values are put back once
// more, and only then are the controls updated. Finally both background textures are replaced by
// the built-in picture.
void SirelMain::ResetPrefs()
{
    // Any answer but Ok leaves every option untouched.
    if (ModalScript::Question(nullptr, tr("Preferences"), tr("Reset preferences to default values?"), QString(),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
        return;
    // Only the stored key map is removed; the keys in use are not reloaded.
    if (MainAskOkCancel(tr("Shortcuts"), tr("Restore shortcuts too?"), QString())) {
        // The live keys stay until the next start.
        SettingsStoreGuard();
        ProgramSettings().remove(QStringLiteral("shortcuts"));
        MainInfoPopup(tr("Shortcuts will be restored at the next launch of the program"), 1);
    }
    OptionsReset();

    const ResetKeeps keeps;
    OptionsStartupValues(&g_dOptions, &g_opt);
    keeps.Restore();
    // Only the current foreground and background become white; the per-look sets restored above
    // keep the user's values.
    const float white[4] = {1, 1, 1, 1};
    CopyColor(g_dOptions.foreColor, white);
    CopyColor(g_dOptions.backColor, white);
    // -1 means no pinned object. The window drag and the group plot drag are ended so that no drag
    // outlives the reset.
    g_pinnedObject = -1;
    g_tmpWindowDrag = 0;
    GroupPlotDragEnd();

    g_opt.fullScreen = 1;
    ui.setChecked("actionFull_screen_mode", true, true);

    Pg_ResetPrefs();
    // The plug-in's reset gives its own start values, the journal switches too.
    keeps.RestoreSession();
    ApplyPrefsToUi();
    // After the toolbars are back: a window that grows to fit them leaves full screen.
    showFullScreen();

    // Deleting needs the scene's GL context to be current, so without a scene the old textures are
    // not deleted. Ids of 0 or -1 stand for no texture and are skipped.
    if (scene) {
        scene->m_glWidget->makeCurrent();
        for (int* texture : {&g_backgroundTextureColor, &g_backgroundTextureBW})
            if (*texture > 0) {
                const GLuint name = GLuint(*texture);
                glDeleteTextures(1, &name);
            }
    }
    g_dOptions.backgroundImageColor = QString::fromLatin1(kBuiltinBackground);
    g_dOptions.backgroundImageBW = QString::fromLatin1(kBuiltinBackground);
    g_backgroundTextureColor = int(LoadTexture(g_dOptions.backgroundImageColor));
    g_backgroundTextureBW = int(LoadTexture(g_dOptions.backgroundImageBW));
    g_backgroundTexture = g_colorMode ? g_backgroundTextureColor : g_backgroundTextureBW;
    // A failed load returns 0, which is stored as -1 so that later checks for a texture (greater
    // than 0, as in the deletion above) skip it.
    if (g_backgroundTexture == 0) {
        DEBUG_TRACE("no BackTex %s %s\n", g_dOptions.backgroundImageColor.toLocal8Bit().constData(),
                    g_dOptions.backgroundImageBW.toLocal8Bit().constData());
        g_backgroundTexture = -1;
    }
    ApplyBackgroundColor();
}

// Each check mark is set from the live globals. The spreadsheet is shown or removed to match its
// check mark, and the group slider is fed or hidden. Toolbars, icon size and icon theme follow,
// and the colour mode is applied last.
void SirelMain::ApplyPrefsToUi()
{
    ui.setChecked("actionSpreadSheet", g_spreadSheetOn != 0);
    ShowSpreadSheet();

    ui.setChecked("actionTree_view", g_dOptions.treeShown != 0);
    ui.setChecked("actionDisplay_Molecule_Properties", g_dOptions.showObjectProperties);
    ui.setChecked("actionPad", g_dOptions.showPad);
    ui.setChecked("actionMiniMap", g_dOptions.showMiniMap);
    ui.setChecked("action3D", g_dOptions.mode3D);
    MainCheckGraph(g_groupPlotOn, false);
    ui.setChecked("actionHide_Graphs", g_groupPlotOn);
    ui.setChecked("actionCluster_Plot", g_clusterPlotOn);
    ui.setChecked("actionDisplay_colored_properties", g_dOptions.coloredOn);
    ui.setChecked("actionToggle_colored_properties", g_dOptions.coloredToggle);
    ui.setChecked("actionToggle_Filter_on_properties", g_dOptions.showFiltered);
    ui.setChecked("actionObject_view_time", g_dOptions.objectViewTime);
    ui.setChecked("actionGroup_Slider", g_opt.groupSlider);

    // Hiding the slider needs the scene; with no scene and the slider off, nothing is done.
    if (g_opt.groupSlider)
        ClusterSendNameList();
    else if (scene)
        scene->HideGroupSlider();

    ui.setChecked("actionFast_Mode", g_opt.fastMode);
    ui.setChecked("actionSearch_All_Clusters", g_opt.searchAllGroups);
    ui.setChecked("actionFull_screen_mode", g_opt.fullScreen != 0, true);

    // Every toolbar's stored state, not only the tag toolbar's: a bar the
    // user hid stays hidden at the next start.
    ApplyToolBarOptions();
    MainSetToolbarIconSize(g_opt.iconSize);

    // After ResetPrefs this copies the white set above.
    CopyColor(g_backgroundColor, g_dOptions.backColor);
    SetIconTheme(g_opt.blackAndWhite);

    SetColorMode(g_colorMode);  // the current look's colours, picture and plot colours
    Pg_SyncActions();
}

// The sheet is created lazily on the first show and is shared by sheetFrame and dock->sheet.
// Switching off deletes it and clears both pointers, so the next show builds a fresh sheet.
void SirelMain::ShowSpreadSheet()
{
    if (g_spreadSheetOn) {
        if (!sheetFrame) {
            auto* sheet = new SheetFrame(dock);
            sheetFrame = sheet;
            dock->sheet = sheet;
            dock->setWidget(sheet);
        }
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetVerticalTitleBar);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->setVisible(true);
        return;
    }
    // Deleting a null pointer is allowed, so an off call before any show is harmless.
    delete sheetFrame;
    sheetFrame = nullptr;
    dock->sheet = nullptr;
    dock->setWidget(nullptr);
    dock->hide();
}

// The x map is walked in ascending object id. An object is kept only if it is in range, neither
// deleted nor hidden, and present in the y map. Example: x {2:1.5, 5:3, 9:0} and y {2:4, 9:7} with
// object 9 hidden give objects {2}, xs {1.5}, ys {4}. The outputs are cleared only after
// GroupPlotBuild succeeds, so an earlier false leaves them as they were.
bool SirelMain::GraphAxesQuery(QWidget* parent, QString& x, QString& y, std::vector<int>& objects,
                               std::vector<float>& xs, std::vector<float>& ys)
{
    QString xName, yName;
    int xMode = 0, yMode = 0;
    if (!MainAskPlotAxes(parent, xName, yName, xMode, yMode)) return false;
    if (xName.isEmpty() || yName.isEmpty()) return false;
    std::map<int, float> xValues, yValues;
    if (!GroupPlotBuild(xName, yName, xValues, yValues)) return false;
    x = xName;
    y = yName;
    objects.clear();
    xs.clear();
    ys.clear();
    for (const auto& entry : xValues) {
        const int obj = entry.first;
        if (obj < 0 || obj >= g_objCount || ObjectIsDeleted(obj) || ObjectIsHidden(obj)) continue;
        const auto other = yValues.find(obj);
        if (other == yValues.end()) continue;
        xs.push_back(entry.second);
        ys.push_back(other->second);
        objects.push_back(obj);
    }
    return !objects.empty();
}

// Returns without prompting when there is no window, a prompt is already open, or
// ClusterNameSelect is not a valid index into g_clusters.
void MainRenameCurrentGroup()
{
    if (!g_mainWindow || s_renameGroupOpen || !g_clusters || ClusterNameSelect < 0 ||
        ClusterNameSelect >= int(g_clusters->size()))
        return;
    ClusterClass* group = (*g_clusters)[size_t(ClusterNameSelect)];
    if (!group) return;
    const QString current = group->shortName;
    QString answer;
    // The flag spans the modal prompt, so events handled inside it cannot open a second one.
    s_renameGroupOpen = true;
    const bool accepted =
        ModalScript::GetText(g_mainWindow, answer, QCoreApplication::translate("SirelMain", "New name?"),
                             QCoreApplication::translate("SirelMain", "Group name"), current);
    s_renameGroupOpen = false;
    if (!accepted) {
        // The button's release went to the prompt.
        ClusterNameSelect = -1;
        g_mouse.leftDown = 0;
        return;
    }
    // An empty answer renames the group to its current name.
    if (answer.isEmpty()) answer = current;
    // A backslash is refused with a message, and nothing is changed.
    if (answer.contains(QLatin1Char('\\'))) {
        MainMessage(QCoreApplication::translate("SirelMain", "A group name cannot contain a backslash (\\)."));
        return;
    }
    // When the grouping property is a tag property, the first known value equal to the old name is
    // replaced in place and the tag combos are refilled.
    if (g_tagProperties.contains(g_groupByProperty)) {
        QStringList& known = g_tagKnownValues[g_groupByProperty];
        const int at = known.indexOf(current);
        if (at >= 0) {
            known[at] = answer;
            MainRefillTagCombos(g_mainWindow);
        }
    }
    group->SetName(answer, true);
    g_clusterListDirty = true;
    g_needRedraw = true;
}

// A cancelled dialog, or an accepted one with no name chosen, gives the default name and an empty
// copyFrom.
void MainAskGroupingProperty(QString& name, QString& copyFrom, const QString& defaultName)
{
    ClusterPropSelector selector(PropListNames(true), defaultName, g_mainWindow);
    if (ModalScript::Exec(&selector) == QDialog::Accepted && !selector.chosenName.isEmpty()) {
        name = selector.chosenName;
        copyFrom = selector.copyFromName;
        return;
    }
    name = defaultName;
    copyFrom.clear();
}

// The image is bound in the scene widget's context, which this call makes current. A null image,
// no window or no widget gives 0, and the failure is printed.
unsigned LoadTexture(const QString& path)
{
    const QImage image(path);
    unsigned texture = 0;
    GLDrawer* scene = g_mainWindow ? g_mainWindow->scene : nullptr;
    if (!image.isNull() && scene && scene->m_glWidget) {
        scene->m_glWidget->makeCurrent();
        texture = unsigned(scene->m_glWidget->bindTexture(image, GL_TEXTURE_2D, GL_RGBA));
    }
    if (texture == 0) {
        // C stdio: the standard stream objects feed the log view.
        std::printf("Cannot load texture: %s\n", path.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return texture;
}

// Encodes the text in the local 8-bit encoding and flushes, so the text appears at once.
void DebugPrintString(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::cerr.write(bytes.constData(), bytes.size());
    std::cerr.flush();
}

// Without a window or scene the names are dropped.
void MainSetGroupSlider(const QStringList& names, const QList<int>& ids)
{
    if (g_mainWindow && g_mainWindow->scene) g_mainWindow->scene->SetGroupSlider(names, ids);
}

// lower_bound gives the first key not ordered before name. It is a match only if name is also not
// ordered before it, so keys that compare equal by locale count as matches. Example: with keys
// "a", "b", "b", "b" returns the first "b" inserted, and "c" returns end().
GroupNameMap::const_iterator GroupNameMapFind(const GroupNameMap& map, const QString& name)
{
    const auto found = map.lower_bound(name);
    if (found != map.end() && !map.key_comp()(name, found->first)) return found;
    return map.end();
}

void MainCornerClose()
{
    // Nothing is saved, as from a crash: the journal already holds every
    // edit, and no static destructor may run while a worker reads the store.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    // _Exit skips atexit handlers and static destructors and need not flush streams, which is why
    // both the C and C++ streams are flushed first.
    std::_Exit(0);
}

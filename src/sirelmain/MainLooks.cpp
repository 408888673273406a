// Small services of the main window: the recent files of the File menu, the
// two looks of the scene, the icon themes with the dark style sheet, the
// full-screen switch and the help window.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextStream>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "GLDrawer/GLDrawer.h"
#include "GraphWidget/GraphWidget.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsFile.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/SirelMain.h"
#include "tomove/PortClass.h"

namespace {

const char kRecentKey[] = "recentFileList";
const int kRecentShown = 5;

// ---------------------------------------------------------------- icons

// One action's pictures in each set (paths under ":/SirelMain/0Data/"); the
// "on" picture shows while a checkable command is checked.  A dark set
// without pictures keeps the action's icon.
struct IconRow {
    // Object name looked up through ui.action; a name the form does not have gives null, and
    // SetIcon then leaves that row out.
    const char* action;
    const char* colour;
    const char* colourOn;
    const char* dark;
    const char* darkOn;
};

// Applied row by row by SetIconTheme on every theme switch; a row may name the same picture in
// both sets, as actionRestore_Layout does, so its icon looks the same in both themes.
const IconRow kIcons[] = {
    {"actionOpen", "Ico_open.xpm", nullptr, nullptr, nullptr},
    {"actionSave", "Ico_save.xpm", nullptr, nullptr, nullptr},
    {"actionSave_Selected", "save_select.png", nullptr, nullptr, nullptr},
    {"actionZoom_In_Out", "bigs/view_fullscreen3.png", nullptr, "bigsBW/zoomoutBW.png", nullptr},
    {"actionSelect", "bigs/selection.png", nullptr, "bigsBW/Select.png", nullptr},
    {"actionAppend_to_Selection", "bigs/selection_add.png", nullptr, "bigsBW/SelectAppendBW.png", nullptr},
    {"actionClear_Selection", "bigs/selection_clear.png", nullptr, "bigsBW/SelectClearBW.png", nullptr},
    {"actionSearch_All_Clusters", "earth.png", nullptr, "bigsBW/globalsearchBW.png", "bigsBW/globalsearchBW_on.png"},
    {"actionGroup_Selected_objects", "bigs/Ico_GroupSelected2.png", nullptr, "bigsBW/GroupSelectedBW.png", nullptr},
    {"actionDisplay_Molecule_Properties", "bigs/info.png", nullptr, "bigsBW/informationBW.png",
     "bigsBW/informationBW_on.png"},
    {"actionDisplay_colored_properties", "bigs/prop_colorize.png", nullptr, "bigsBW/colorBW.png",
     "bigsBW/colorBW_on.png"},
    {"actionNew_Cluster", "bigs/Ico_Newcluster.png", nullptr, "bigsBW/Newcluster.png", nullptr},
    {"actionNew_SuperCluster", "bigs/Ico_Newsupercluster.png", nullptr, "bigsBW/NewSCluster.png", nullptr},
    {"actionReorganize_Clusters", "bigs/reorganize.png", nullptr, "bigsBW/reorderBW.png", nullptr},
    {"actionSpreadSheet", "bigs/spreadsheets.png", nullptr, "bigsBW/spreadsheetsBW.png",
     "bigsBW/spreadsheetsBW_on.png"},
    {"actionPad", "bigs/pad-buttons.png", nullptr, "bigsBW/padBW.png", nullptr},
    {"actionMiniMap", "bigs/compass.png", nullptr, "bigsBW/minimapBW.png", "bigsBW/minimapBW_on.png"},
    {"actionRestore_Layout", "Ico_LayoutRev.xpm", nullptr, "Ico_LayoutRev.xpm", nullptr},
    {"actionFast_Mode", "bigs/spot.png", nullptr, "bigsBW/focusBW.png", "bigsBW/focusBW_on.png"},
    {"actionGrid_lines", "Ico_Grid.xpm", nullptr, nullptr, nullptr},
    {"actionFilter_on_properties", "bigs/Filter2.png", nullptr, "bigsBW/filterBW.png", "bigsBW/filterBW_on.png"},
    {"actionProperty_Selector", "bigs/Ico_PropSelect2.png", nullptr, "bigsBW/propertyselectorBW.png", nullptr},
    {"actionCluster_Plot", "bigs/plot.png", nullptr, "bigsBW/scatterplotBW.png", "bigsBW/scatterplotBW_on.png"},
    {"actionToggle_colored_properties", "bigs/prop_colorize_no.png", "bigs/prop_colorize_no_on.png",
     "bigsBW/colorhideBW.png", "bigsBW/colorhideBW_on.png"},
    {"actionToggle_Filter_on_properties", "bigs/Filter2_no.png", "bigs/Filter2_no_on.png", "bigsBW/filterhideBW.png",
     "bigsBW/filterhideBW_on.png"},
    {"actionGraph", "bigs/graph.png", nullptr, "bigsBW/graphBW.png", "bigsBW/graphBW_on.png"},
    {"actionHide_Graphs", "bigs/graph_no.png", nullptr, "bigsBW/graphhideBW.png", "bigsBW/graphhideBW_on.png"},
    {"actionMain_Clusters", "bigs/House.png", nullptr, "bigsBW/homeBW.png", nullptr},
    {"action3D", "bigs/3dicon.png", nullptr, "bigsBW/3dBW.png", nullptr},
    {"actionTree_view", "bigs/tree.png", nullptr, "bigsBW/treeviewBW.png", "bigsBW/treeviewBW_on.png"},
    {"actionInfos", "bigs/info.png", nullptr, "bigsBW/informationBW.png", "bigsBW/informationBW_on.png"},
    {"actionObject_view_time", "bigs/clock.png", nullptr, "bigsBW/clockBW.png", "bigsBW/clockBW_on.png"},
    {"actionZoom_in", "bigs/view_Zoom.png", nullptr, "bigsBW/zoominBW.png", nullptr},
    {"actionContext_help", "help.png", nullptr, nullptr, nullptr},
    {"actionGroup_Slider", "bigs/slider.png", nullptr, "bigsBW/sliderBW.png", "bigsBW/sliderBW_on.png"},
    {"actionFlip_horizontal", "Editing-Flip-Vertical-icon.png", nullptr, "bigsBW/flipVBW.png", nullptr},
    {"actionFlip_vertical", "Editing-Flip-Horizontal-icon.png", nullptr, "bigsBW/flipHBW.png", nullptr},
    {"actionFull_screen_mode", "bigsBW/window_undock_2x_pressed.png", nullptr, "bigsBW/window_undock.png", nullptr},
    {"actiongraph", "bigs/lineplot_col.png", nullptr, "bigsBW/line-chart-iconBW.png", nullptr},
};

// The menu bar's corner buttons, by their texts.
const IconRow kCornerIcons[] = {
    {"min", "bigsBW/window_minimize_2x_pressed.png", nullptr, "bigsBW/window_minimize_2x.png", nullptr},
    {"close", "bigsBW/window_close_2x_pressed.png", nullptr, "bigsBW/window_close_2x.png", nullptr},
};

// Builds a fresh icon from the set's two pictures and replaces the whole old one; for example,
// actionSearch_All_Clusters in the colour set gets only earth.png as its Off picture, and Qt then
// shows that picture for the checked state too.
void SetIcon(QAction* action, const IconRow& row, bool dark)
{
    const char* off = dark ? row.dark : row.colour;
    const char* on = dark ? row.darkOn : row.colourOn;
    // A missing action, or a set with neither picture, returns before setIcon, so the action keeps
    // whatever icon it had before.
    if (!action || (!off && !on)) return;
    const QString folder = QStringLiteral(":/SirelMain/0Data/");
    QIcon icon;
    // An empty QSize lets the picture keep the size stored in its file.
    if (off) icon.addFile(folder + QLatin1String(off), QSize(), QIcon::Normal, QIcon::Off);
    if (on) icon.addFile(folder + QLatin1String(on), QSize(), QIcon::Normal, QIcon::On);
    action->setIcon(icon);
}

// The style sheet's text; false when the resource is not there.
bool ReadStyleSheet(QString& text)
{
    QFile file(QStringLiteral(":/qdarkstyle/style.qss"));
    // The exists check comes before open, so a resource that is not there gives false rather than
    // an open error; Text mode converts line ends as the file is read.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream stream(&file);
    text = stream.readAll();
    return true;
}

// Copies exactly four floats, so both arrays must hold at least four.
void CopyColor(float to[4], const float from[4])
{
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

}  // namespace

// ---------------------------------------------------------------- recent files

void SirelMain::BuildRecentFileMenu()
{
    // A null first entry means the menu has not been built yet, so the entries are created only
    // once; later calls just refresh the texts.
    if (!recentFileActions[0]) {
        QMenu* file = ui.menu(QStringLiteral("menuFile"));
        QAction* preferences = ui.action(QStringLiteral("actionPreferences"));
        for (QAction*& entry : recentFileActions) {
            entry = new QAction(this);
            entry->setVisible(false);
            connect(entry, &QAction::triggered, this, &SirelMain::openRecentFile);
            // Each entry goes in before Preferences, so the entries keep their order above it; if
            // Preferences is missing, a null anchor makes Qt add the entries at the end of the
            // menu.
            if (file) file->insertAction(preferences, entry);
        }
        // The separator sits between the last entry and Preferences; without a File menu, an
        // action with no menu keeps recentSeparator non-null.
        recentSeparator = file ? file->insertSeparator(preferences) : new QAction(this);
    }
    UpdateRecentFileActions();
}

void SirelMain::AddRecentFile(const QString& path)
{
    // An empty path changes neither the title path nor the stored list.
    if (path.isEmpty()) return;
    // The window's file path is set before the list is touched, so it follows the path even when
    // the list is unchanged.
    windowFilePath = path;
    setWindowFilePath(path);
    SettingsStoreGuard();
    ProgramSettings settings;
    QStringList files = settings.value(QLatin1String(kRecentKey)).toStringList();
    if (files.contains(path, Qt::CaseInsensitive)) {
        // A variant in case goes first and the listed form stays.
        files.removeOne(path);
        files.prepend(path);
    } else {
        files.removeAll(path);
        // Only a new path trims the list: five stored paths plus a new one make six, and the
        // oldest is dropped.
        files.prepend(path);
        while (files.size() > kRecentShown) files.removeLast();
    }
    // The whole list is written back under kRecentKey, and the menu is rebuilt from that stored
    // copy.
    settings.setValue(QLatin1String(kRecentKey), files);
    UpdateRecentFileActions();
}

void SirelMain::UpdateRecentFileActions()
{
    // Before BuildRecentFileMenu has run there are no entries to fill.
    if (!recentFileActions[0]) return;
    SettingsStoreGuard();
    const QStringList stored = ProgramSettings().value(QLatin1String(kRecentKey)).toStringList();
    // The first entry shows even when its file is gone; of the others only
    // those whose file exists, so a long stored list costs five look-ups.
    QStringList shown;
    // Example: stored [a, b, c, d] with b gone gives shown [a, c, d]; entries 4 and 5 are then
    // hidden.
    for (int i = 0; i < stored.size() && shown.size() < kRecentShown; ++i)
        if (i == 0 || QFileInfo::exists(stored[i])) shown << stored[i];
    for (int k = 0; k < kRecentShown; ++k) {
        QAction* entry = recentFileActions[k];
        if (k >= shown.size()) {
            entry->setVisible(false);
            continue;
        }
        QString name = QFileInfo(shown[k]).fileName();
        // A path ending in a separator has no file name, so the whole path is shown instead.
        if (name.isEmpty()) name = shown[k];
        // Produces "&1 name" through "&5 name", so the digit works as the menu accelerator.
        entry->setText(tr("&%1 %2").arg(k + 1).arg(name));
        entry->setToolTip(name);
        // The full path is kept in the entry's data; openRecentFile reads it from there, not from
        // the text.
        entry->setData(shown[k]);
        entry->setVisible(true);
    }
    // The separator is hidden together with an empty list, so no bare line is left above
    // Preferences.
    if (recentSeparator) recentSeparator->setVisible(!shown.isEmpty());
}

void SirelMain::openRecentFile()
{
    // Only a triggered entry gives a sender; a direct call has none and returns at once.
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry) return;
    QString path = entry->data().toString();
    // A path with no file name part, such as a folder path ending in a separator, is made absolute
    // before it is checked.
    if (QFileInfo(path).fileName().isEmpty()) path = QDir(path).absolutePath();
    // A file gone since the menu showed it, or one that cannot be read, is
    // refused before the save question: the set open now stays.
    if (!ObjectFilesOpenable(QStringList{path})) {
        // The refresh drops a vanished file from the menu unless it is the first entry, which
        // always shows.
        UpdateRecentFileActions();
        return;
    }
    // Only a set that differs from its files asks; "-out" is not written
    // when another set opens over it.
    if ((g_setModified || Pg_UnsavedWithoutJournal()) && AskSaveBeforeClose() < 0) return;
    // Opens the path as a one-file list through the same call the Open command uses.
    ObjectOpenFiles(QStringList{path});
}

// ---------------------------------------------------------------- looks

void SirelMain::SetColorMode(bool colourLook)
{
    // Only on a real change are the current colours and picture saved into the look being left, so
    // edits made in that look come back later; calling with the current look just reapplies it.
    if (colourLook != g_colorMode) {
        const bool leavingColour = g_colorMode;
        CopyColor(leavingColour ? g_dOptions.foreColorColor : g_dOptions.foreColorBW, g_dOptions.foreColor);
        CopyColor(leavingColour ? g_dOptions.backColorColor : g_dOptions.backColorBW, g_dOptions.backColor);
        (leavingColour ? g_backgroundTextureColor : g_backgroundTextureBW) = g_backgroundTexture;
    }
    g_colorMode = colourLook;
    const int texture = colourLook ? g_backgroundTextureColor : g_backgroundTextureBW;
    // A stored picture of 0 or less becomes -1.
    g_backgroundTexture = texture > 0 ? texture : -1;  // 0: no picture for this look
    CopyColor(g_dOptions.foreColor, colourLook ? g_dOptions.foreColorColor : g_dOptions.foreColorBW);
    CopyColor(g_dOptions.backColor, colourLook ? g_dOptions.backColorColor : g_dOptions.backColorBW);
    // Groups of groups are filled only in the black-and-white look.
    g_dOptions.fillSuperGroups = !colourLook;
    for (GraphWidget* plot : plotWindows) {
        // The colour look draws the plots white on black; the other look draws them black on
        // white.
        plot->SetForegroundColor(colourLook ? Qt::white : Qt::black);
        plot->SetBackgroundColor(colourLook ? Qt::black : Qt::white);
    }
    // The current view, when there is one, takes the same fill flag and the new background.
    if (g_port) {
        g_port->dOptions.fillSuperGroups = g_dOptions.fillSuperGroups;
        CopyColor(g_port->backgroundColor, g_dOptions.backColor);
    }
    // Group colours are drawn again and every group's bounds refreshed before the redraw is
    // requested.
    ClusterRandomColors();
    if (g_clusters)
        for (ClusterClass* group : *g_clusters)
            if (group) group->RefreshBounds();
    g_needRedraw = true;
}

void SirelMain::SetIconTheme(bool dark)
{
    // The flag is set even when the style sheet cannot be read, so the dark icons and the
    // help-link colours still follow it.
    g_opt.blackAndWhite = dark;
    if (dark) {
        QString sheet;
        if (ReadStyleSheet(sheet)) {
            qApp->setStyleSheet(sheet);
        } else {
            std::printf("Unable to set stylesheet, file not found\n");
            std::fflush(stdout);
        }
    } else {
        // An empty sheet drops the dark style and returns to the platform look.
        qApp->setStyleSheet(QString());
    }
    for (const IconRow& row : kIcons) SetIcon(ui.action(QLatin1String(row.action)), row, dark);
    // Index 0 is the minimise button's row and index 1 the close button's row.
    SetIcon(cornerMin, kCornerIcons[0], dark);
    SetIcon(cornerClose, kCornerIcons[1], dark);
    Pg_SetIcons(dark);
}

void SirelMain::setMaximized(bool on)
{
    // Showing the window "maximized" means full screen here; switching off returns to the normal,
    // not the maximized, geometry.
    if (on)
        showFullScreen();
    else
        showNormal();
    // The option and the menu check follow the state on both paths, so a later drag on the menu
    // bar finds them consistent.
    g_opt.fullScreen = on ? 1 : 0;
    ui.setChecked("actionFull_screen_mode", on, true);
}

// ---------------------------------------------------------------- help

void SirelMain::ShowHelp()
{
    // A new dialog is made on every call, parented to the main window; earlier hidden ones are
    // deleted further down.
    auto* dialog = new HelpDialog(this);
    // The dialog's first tab is removed; the web tab and the log tab take its place.
    dialog->tabWidget->removeTab(0);

    auto* label = new QLabel;
    QFont font(QStringLiteral("Arial"), 14);
    font.setBold(true);
    label->setFont(font);
    // %2 appears twice, as the link target and as its text, and both take the web page address;
    // the dark theme adds a grey, underlined style to the link.
    const QString format = g_opt.blackAndWhite
                               ? QStringLiteral("%1 <br><a  href='%2' ><span style=\" text-decoration: underline; "
                                                "color:#a0a0a0;\">%2</span></a>")
                               : QStringLiteral("%1 <br><a  href='%2' >%2</a>");
    label->setTextFormat(Qt::RichText);
    label->setText(format.arg(tr("Please visit the video tutorial web page at:"), ProjectWebPage()));
    // Clicking the link opens it in the system browser rather than emitting a signal.
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setAlignment(Qt::AlignCenter);
    dialog->tabWidget->addTab(label, tr("Web Tutorials"));

    // The log tab is added only when LogView gives a widget, and logIndex records that tab's
    // position.
    if (QTextEdit* log = LogView()) dialog->logIndex = dialog->tabWidget->addTab(log, tr("Log"));
    // The web tab is the one shown first, even when a log tab follows it.
    dialog->tabWidget->setCurrentWidget(label);

    // Closed help windows only hide; with the log view moved on, an earlier
    // one that is closed is of no more use.
    for (HelpDialog* earlier : findChildren<HelpDialog*>(QString(), Qt::FindDirectChildrenOnly))
        if (earlier != dialog && !earlier->isVisible()) delete earlier;

    // Non-modal, so the main window stays usable while help is open.
    dialog->setModal(false);
    dialog->show();
}

// The built-in commands of the Objects, Groups, Display and Help menus, the
// rest of the Hidden menu and the numbers without a menu action, with the
// dialogs only they use.
#include <cmath>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "Coloring/ColoredDispOptions.h"
#include "ContextHelp/ContextHelp.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "GroupTree/GroupTree.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SubstructSearch.h"
#include "Math3D/Math3D.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/PortClass.h"

// Set by the group graph after it lays the groups out, and cleared when the earlier layout is
// restored; command 69 reads it before restoring.
bool g_clusterPlotApplied = false;

QString ProjectWebPage() { return QStringLiteral("https://veldra.example.org"); }
QString ProjectMailAddress() { return QStringLiteral("contact@veldra.example.org"); }

namespace {

// Looks up a form action by object name; Checked reads its check mark. Both dereference the
// action, so it must exist.
QAction* Action(SirelMain* window, const char* name) { return window->Form().action(QLatin1String(name)); }
bool Checked(SirelMain* window, const char* name) { return Action(window, name)->isChecked(); }

// Returns the group with that index, or null for a negative index or any index from g_clusterCount
// up.
ClusterClass* Group(int id) { return id >= 0 && id < g_clusterCount ? (*g_clusters)[size_t(id)] : nullptr; }

// The group under the mouse: the regular one, else the super group; -1 none.
int HoveredGroup() { return ClusterSelect >= 0 ? ClusterSelect : (SclusterSelect >= 0 ? SclusterSelect : -1); }

// The top-level group above the group.
ClusterClass* TopLevel(ClusterClass* g)
{
    // Climbs the parent links toward the top. At most 64 steps are taken, and a parent index
    // without a group stops the climb at the last group found.
    for (int guard = 0; g && g->parentId >= 0 && guard < 64; ++guard) {
        ClusterClass* up = Group(g->parentId);
        if (!up) break;
        g = up;
    }
    return g;
}

// Where New Group and New SuperGroup put the new group.
Vec3f NewGroupPlace(const Vec3f& own)
{
    // By default the new group keeps its own x and y, with z set to 0.
    Vec3f p(own.x, own.y, 0);
    ClusterClass* near = nullptr;
    // With the mouse in the view, a hovered group puts the new one beside that group's top-level
    // group; otherwise the new group goes to the mouse. With the mouse elsewhere, the current
    // object's group is used.
    if (g_mouseInView) {
        const int hovered = HoveredGroup();
        if (hovered >= 0)
            near = TopLevel(Group(hovered));
        else
            p = Vec3f(g_mouseWorld.x, g_mouseWorld.y, 0);
    } else if (g_currentObject >= 0 && g_objGroup) {
        near = TopLevel(Group(g_objGroup[g_currentObject]));
    }
    // The place is one cell width to the right of that top-level group: at (100, 40) with a cell
    // width of 30, the new group goes to (130, 40).
    if (near) p = Vec3f(near->position.x + g_cellWidth, near->position.y, 0);
    return p;
}

void Flip(int obj, bool vertical)
{
    // Flips the object, then rebuilds its drawing in its home group's colour, or in opaque white
    // when it has no home group or the index is out of range.
    ObjFlip(obj, vertical);
    const int home = g_objHomeGroup ? g_objHomeGroup[obj] : -1;
    static const float white[4] = {1, 1, 1, 1};
    const bool known = home >= 0 && size_t(home) < g_homeClusters.size() && g_homeClusters[size_t(home)];
    ObjGenList(obj, known ? g_homeClusters[size_t(home)]->colour : white);
}

void ColoredCommand(SirelMain* window)
{
    // The view's record is the master; the mirror follows it before the slots are computed.
    ColoredDispOptions& c = g_port ? g_port->colorOpts : g_colorOpts;
    if (!ColoredDialogRun(window, c)) {
        // Cancel changes nothing, not even the check mark the trigger toggled.
        window->Form().setChecked("actionDisplay_colored_properties", !Checked(window, "actionDisplay_colored_properties"));
        return;
    }
    // A view's record is copied into the global mirror; without a view, both names refer to the
    // same record.
    if (&c != &g_colorOpts) g_colorOpts = c;
    // The fill flag saved with the view comes back when no slot is active; without a view, the
    // saved value counts as on.
    int savedFill = g_port ? g_port->savedFillGroups : 1;
    bool any = false;
    for (bool active : c.active) any = any || active;
    if (!any) {
        g_dOptions.fillGroups = savedFill != 0;
    } else {
        // With any slot active, the current fill flag is saved and filling is turned off; an
        // active slot 2 also becomes the toolbar's property.
        savedFill = g_dOptions.fillGroups;
        g_dOptions.fillGroups = false;
        if (c.active[2]) {
            g_opt.toolbarProperty = c.property[2];
            MainPropertyComboSync();
        }
    }
    if (g_port) g_port->savedFillGroups = savedFill;
    g_dOptions.coloredOn = false;
    // Each of the four slots is applied when it has a colour ramp or is the 3D slot, and any
    // applied slot turns coloredOn on again. Every object's display property is set for each slot,
    // whether or not the slot is active.
    for (int k = 0; k < 4; ++k) {
        if (c.colorRamp[k] || g_colored3DSlot == k) {
            ColoredDispApplySlot(k);
            g_dOptions.coloredOn = true;
        }
        for (int obj = 0; obj < g_objCount; ++obj) ObjectSetPropDisplay(k, obj, c.property[k]);
    }
    // The check mark ends up showing whether any slot is active.
    window->Form().setChecked("actionDisplay_colored_properties", any);
}

void Compact(bool recursive)
{
    // A hovered group is compacted alone, otherwise all groups are; either way it is one undo
    // step.
    UndoMacroBegin(recursive ? QStringLiteral("compact recursively") : QStringLiteral("compact"));
    if (ClusterClass* g = Group(HoveredGroup()))
        g->Compact(recursive, true);
    else
        ClusterCompactAll(recursive);
    UndoMacroEnd();
}

QToolBar* ToolBarOf(SirelMain* window, int k)
{
    // 99, 83 and 101 map to their own toolbars; 84 and any other number give the plugin toolbar.
    switch (k) {
    case 99: return window->Form().mainToolBar;
    case 83: return window->Form().AdvancedToolBar;
    case 101: return window->dropdownsToolBar;
    default: return window->pluginToolBar;
    }
}

}  // namespace

// Handles the Objects and Groups numbers and returns -1 for others.
int SirelMain::RunObjectGroupCommand(int k)
{
    switch (k) {
    // ---- Objects
    case 70: {  // Delete Object
        if (ObjSelect < 0) return 1;
        // A hovered object that is not selected is deleted alone.
        if (!g_objSelected[ObjSelect]) {
            ObjectDelete(ObjSelect);
            return 1;
        }
        // Otherwise the whole selection goes as one undo step. The loop runs over a copy taken
        // before the first delete and skips objects already deleted or hidden.
        const std::vector<int> selection = g_selOrder;
        UndoMacroBegin(QStringLiteral("delete selected objects"));
        for (int obj : selection)
            if (!g_objDeleted[obj] && !(g_objHidden && g_objHidden[obj])) ObjectDelete(obj);
        UndoMacroEnd();
        return 1;
    }
    case 39:  // one undo step, as a resume makes it (the label keeps its old words)
        Pg_GroupBySimilarity(this, false);
        return 1;
    case 131:
        GroupBySubstringCommand();
        return 1;
    case 42:
        g_dOptions.showObjectProperties = Checked(this, "actionDisplay_Molecule_Properties");
        return 1;
    case 120:
        g_dOptions.objectViewTime = Checked(this, "actionObject_view_time");
        return 1;
    case 121:
        // Every recorded view time is reset to zero.
        std::fill(g_objViewTime.begin(), g_objViewTime.end(), 0.0f);
        return 1;
    case 43:
        ColoredCommand(this);
        return 1;
    case 72: {  // Hide colored properties
        // With colored display off there is nothing to hide, so the toggle's check mark is just
        // cleared.
        if (!Checked(this, "actionDisplay_colored_properties")) {
            ui.setChecked("actionToggle_colored_properties", false);
            return 1;
        }
        // Hiding saves the fill flag in the view and turns filling off. Showing again restores the
        // saved flag, or turns filling on when there is no view.
        if (Checked(this, "actionToggle_colored_properties")) {
            if (g_port) g_port->savedFillGroups = g_dOptions.fillGroups;
            g_dOptions.fillGroups = false;
            g_dOptions.coloredToggle = true;
        } else {
            g_dOptions.fillGroups = !g_port || g_port->savedFillGroups != 0;
            g_dOptions.coloredToggle = false;
        }
        g_camera.viewChanged = 1;
        return 1;
    }
    case 65: {  // the filter editor stays open beside the window
        // The editor gets the filters, the property names and the current expression. It deletes
        // itself on close, and its finished signal reaches OnCloseFilterDialog.
        auto* filter = new FilterUi(g_filters, PropListNames(true), g_filterExpression, this);
        filter->setAttribute(Qt::WA_DeleteOnClose);
        connect(filter, &QDialog::finished, this, &SirelMain::OnCloseFilterDialog);
        filter->show();
        filter->raise();
        filter->activateWindow();
        return 1;
    }
    case 73: {  // Disable Filters
        // As in 72, with filtering off the toggle's mark is only cleared. When the toggle is
        // checked, filtered objects are shown and filterOn is false; unchecked reverses both.
        if (!Checked(this, "actionFilter_on_properties")) {
            ui.setChecked("actionToggle_Filter_on_properties", false);
            return 1;
        }
        const bool on = Checked(this, "actionToggle_Filter_on_properties");
        g_dOptions.showFiltered = on;
        g_dOptions.filterOn = !on;
        // An open group graph is laid out again with its stored axes and modes, passing false.
        if (g_clusterPlotOn)
            ClusterPlot(g_dOptions.plotXProperty, g_dOptions.plotYProperty, g_dOptions.plotXMode, g_dOptions.plotYMode,
                        false);
        g_camera.viewChanged = 1;
        return 1;
    }
    case 142:
    case 143: {
        const bool vertical = k == 143;
        // Flips the selection, else the current object, else the hovered one; 143 passes vertical
        // true and 142 false. The selection is iterated through a copy.
        if (!g_selOrder.empty()) {
            for (int obj : std::vector<int>(g_selOrder)) Flip(obj, vertical);
        } else if (g_currentObject >= 0) {
            Flip(g_currentObject, vertical);
        } else if (ObjSelect >= 0) {
            Flip(ObjSelect, vertical);
        }
        return 1;
    }

    // ---- Groups
    case 123:
        ObjectSubgroupAll();
        return 1;
    case 46:
    case 47: {
        const bool super = k == 47;
        // New group and new supergroup are each one undo step. The group is created, placed by
        // NewGroupPlace, made the group being named, and the rename prompt runs.
        UndoMacroBegin(super ? QStringLiteral("new supergroup") : QStringLiteral("new group"));
        const int id = ClusterNew(super, !super, true);
        ClusterClass* g = Group(id);
        if (g) {
            g->Place(NewGroupPlace(g->position), true, true);
            ClusterNameSelect = id;
            MainRenameCurrentGroup();
            // A regular group made while grouping by a tag property adds its name to that tag's
            // known values, and the tag combos are refilled.
            if (!super && g_tagProperties.contains(g_groupByProperty)) {
                g_tagKnownValues[g_groupByProperty].append(g->shortName);
                MainRefillTagCombos(this);
            }
        }
        UndoMacroEnd();
        return 1;
    }
    case 51:
    case 124:
        // 124 compacts recursively and 51 does not.
        Compact(k == 124);
        return 1;
    case 50:
        ClusterPackingFixed();
        return 1;
    // The five sorted packings pass 0 to 4.
    case 49: ClusterPackingSorted(0); return 1;
    case 79: ClusterPackingSorted(1); return 1;
    case 80: ClusterPackingSorted(2); return 1;
    case 81: ClusterPackingSorted(3); return 1;
    case 130: ClusterPackingSorted(4); return 1;
    case 76: {  // the combo's own slot regroups
        // Only the combo is changed here; a name it lacks leaves it as it is.
        const int index = comboBoxClusterBy->findText(g_baseGroupProp, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) comboBoxClusterBy->setCurrentIndex(index);
        return 1;
    }
    case 69: {  // Graph of groups (no undo)
        // A new plot (ClusterPlot turns it on): it saves the layout it replaces.
        g_clusterPlotOn = false;
        // The trigger has already toggled the check mark. When the mark is on, the axes are asked:
        // a plot sets g_clusterPlotApplied, and a rejected question clears the mark again. When it
        // is off, the earlier layout is restored only if a plot was applied.
        if (Checked(this, "actionCluster_Plot")) {
            QString x, y;
            int xMode = 0, yMode = 0;
            if (MainAskPlotAxes(this, x, y, xMode, yMode)) {
                ClusterPlot(x, y, xMode, yMode, true);
                g_clusterPlotApplied = true;
            } else {
                MainCheckClusterPlot(false);
            }
        } else if (g_clusterPlotApplied) {
            g_clusterPlotApplied = false;
            ClusterPlotRestore();
        }
        return 1;
    }
    case 74: {  // Graph per groups (no undo)
        // A shown graph is closed and unchecked, so this command works as a toggle.
        if (g_port && g_port->groupPlotShown) {
            GroupPlotClose();
            MainCheckGraph(false, false);
            g_groupPlotOn = false;
            return 1;
        }
        QString x, y;
        int xMode = 0, yMode = 0;
        // A property gone since the question leaves the plot off and unchecked.
        if (MainAskPlotAxes(this, x, y, xMode, yMode) && GroupPlotShow(x, y, xMode, yMode)) {
            g_groupPlotOn = true;
            MainCheckGraph(true, false);
        } else {
            MainCheckGraph(false, false);
        }
        return 1;
    }
    case 75:
        // Without a shown graph, the mark is only cleared; otherwise hiding and unhiding
        // alternate, and the mark follows.
        if (!g_port || !g_port->groupPlotShown) {
            ui.setChecked("actionHide_Graphs", false);
        } else if (!g_port->groupPlotsHidden) {
            GroupPlotHide();
            ui.setChecked("actionHide_Graphs", true);
        } else {
            GroupPlotUnhide();
            ui.setChecked("actionHide_Graphs", false);
        }
        return 1;
    case 86: ClusterHideWithoutSelection(); return 1;
    case 87: ClusterHideWithSelection(); return 1;
    case 88: ClusterShowAll(); return 1;
    default:
        return -1;
    }
}

// Handles Display, Help, the Hidden menu and the numbers without a menu action, and returns -1 for
// others.
int SirelMain::RunDisplayCommand(int k)
{
    switch (k) {
    case 52:
        // ShowSpreadSheet runs with the flag already updated.
        g_spreadSheetOn = Checked(this, "actionSpreadSheet");
        ShowSpreadSheet();
        return 1;
    case 53:  // the pad follows its option, not the check mark
        g_dOptions.showPad = !g_dOptions.showPad;
        if (g_port) {
            // The pad's corner is set from its anchor as a fraction of the view: x 0, width 800
            // and anchor 0.75 put it at 600.
            g_port->padRect[0] = int(g_port->x + g_port->w * g_port->padAnchor[0]);
            g_port->padRect[1] = int(g_port->y + g_port->h * g_port->padAnchor[1]);
        }
        return 1;
    case 54:
        g_dOptions.showMiniMap = Checked(this, "actionMiniMap");
        if (PortClass* p = g_port) {
            p->miniMapRect[0] = int(p->x + p->w * p->miniMapAnchor[0]);
            p->miniMapRect[1] = int(p->y + p->h * p->miniMapAnchor[1]);
            // The minimap takes a sixth of the view each way, so a 1200 by 600 view gives 200 by
            // 100; its corner comes from its anchor, as the pad's does.
            p->miniMapRect[2] = int(p->w / 6);
            p->miniMapRect[3] = int(p->h / 6);
        }
        return 1;
    case 57:
        g_opt.fastMode = Checked(this, "actionFast_Mode");
        g_camera.viewChanged = 1;
        g_needRedraw = true;
        return 1;
    case 128:
        g_opt.groupSlider = Checked(this, "actionGroup_Slider");
        // Turning the slider on sends the group name list; turning it off hides the slider when
        // there is a scene.
        if (g_opt.groupSlider)
            ClusterSendNameList();
        else if (scene)
            scene->HideGroupSlider();
        return 1;
    // The view commands do nothing without a scene.
    case 107: if (scene) scene->NewView(); return 1;
    case 108: if (scene) scene->DeleteView(); return 1;
    case 109: if (scene) scene->ReorganizeViews(); return 1;
    case 110: if (scene) scene->NextView(); return 1;
    case 111: if (scene) scene->CurrentViewToFront(); return 1;
    case 112: if (scene) scene->PreviousView(); return 1;
    case 113: if (scene) scene->UnMaximizeView(); return 1;
    case 114: if (scene) scene->SendViewToBack(); return 1;
    case 59: {  // Background color
        // A reference to the background image of the current colour mode, so the dialog's result
        // is written back to that one.
        QString& image = g_colorMode ? g_dOptions.backgroundImageColor : g_dOptions.backgroundImageBW;
        BackgroundDialog dialog(image, g_dOptions.backColor, g_dOptions.foreColor, this);
        if (ModalScript::Exec(&dialog) != QDialog::Accepted) return 1;
        image = dialog.imageFile;
        // Both colours become RGBA floats from 0 to 1 in the background and foreground arrays.
        const QColor colours[2] = {dialog.color1, dialog.color2};
        float* targets[2] = {g_dOptions.backColor, g_dOptions.foreColor};
        for (int i = 0; i < 2; ++i) {
            targets[i][0] = float(colours[i].redF());
            targets[i][1] = float(colours[i].greenF());
            targets[i][2] = float(colours[i].blueF());
            targets[i][3] = float(colours[i].alphaF());
        }
        // An unchecked image turns the texture off and also forgets the image file.
        if (dialog.imageChecked) {
            SetBackgroundTexture(true);
        } else {
            SetBackgroundTexture(false);
            image.clear();
        }
        ApplyBackgroundColor();
        return 1;
    }
    case 58:
        setMaximized(Checked(this, "actionFull_screen_mode"));
        return 1;
    case 60:
        // The grid flag flips between 0 and 1, and super group filling flips with it.
        g_dOptions.gridLines = 1 - g_dOptions.gridLines;
        g_dOptions.fillSuperGroups = !g_dOptions.fillSuperGroups;
        return 1;
    case 62:
        // noAnim is the opposite of the Animations check mark.
        g_dOptions.noAnim = !Checked(this, "actionAnimations");
        return 1;
    case 45:
        // Each emitter's frozen flag flips on its own, so emitters in different states stay
        // different.
        for (ParticleEmitter* emitter : g_particleEmitters) emitter->frozen = !emitter->frozen;
        return 1;
    case 99:
    case 83:
    case 101:
    case 84: {
        // One number chooses both the action read and the option written: 99 the main, 83 the
        // advanced, 101 the dropdowns and 84 the plugin toolbar.
        const bool on = Checked(this, k == 99    ? "actionMain_Toolbar"
                                      : k == 83  ? "actionAdvanced_Toolbar"
                                      : k == 101 ? "actionDropdowns_Toolbar"
                                                 : "actionPlugin_Toolbar");
        (k == 99 ? g_opt.mainToolbar : k == 83 ? g_opt.advancedToolbar : k == 101 ? g_opt.dropdownsToolbar
                                                                                   : g_opt.pluginToolbar) = on;
        ToolBarOf(this, k)->setVisible(on);
        return 1;
    }
    case 100:
        g_opt.tagToolbar = Checked(this, "actionTag_Toolbar");
        if (g_opt.tagToolbar) {
            // The tag bar gets its own row; turning it off removes it from the window.
            addToolBarBreak(Qt::TopToolBarArea);
            addToolBar(Qt::TopToolBarArea, tagToolBar);
            tagToolBar->show();
        } else {
            removeToolBar(tagToolBar);
        }
        return 1;

    // ---- Help
    case 63:
        ShowHelp();
        return 1;
    case 126:
        g_dOptions.contextHelpOn = !g_dOptions.contextHelpOn;
        if (scene) scene->ShowContextHelp(g_dOptions.contextHelpOn);
        return 1;
    case 125:
        // Configuring needs context help to be on and a scene.
        if (g_dOptions.contextHelpOn && scene) ContextHelpConfigure(scene->m_contextHelp);
        return 1;
    case 64: {
        const QString plain = QStringLiteral("%1 v%2<br><a href='%5'>%5</a><br><a href='mailto:%6?Subject=%1_%2'>%6</a>");
        const QString dark = QStringLiteral(
                "%1 v%2<br><a href='%5'><span style=\" text-decoration: underline; color:#a0a0a0;\">%5</a><br>"
                "<a href='mailto:%6?Subject=%1_%2'><span style=\" text-decoration: underline; "
                "color:#a0a0a0;\">%6</a>");
        // Black-and-white mode picks the text whose links are grey and underlined.
        QString text = g_opt.blackAndWhite ? dark : plain;
        // The placeholders are filled with QString::replace, not arg, so %1, %2, %5 and %6 are
        // each substituted wherever they appear, including inside the mail subject.
        text.replace(QLatin1String("%1"), QStringLiteral("Veldra"))
                .replace(QLatin1String("%2"), QStringLiteral("1.25"))
                .replace(QLatin1String("%5"), ProjectWebPage())
                .replace(QLatin1String("%6"), ProjectMailAddress());
        QMessageBox box(this);
        box.setWindowTitle(tr("About ") + QStringLiteral("Veldra"));
        box.setTextFormat(Qt::AutoText);
        box.setText(text);
        ModalScript::Exec(&box);
        return 1;
    }

    // ---- Hidden menu and the numbers without an action
    case 77: {
        // Leaving 3D requests a fit. Either way the camera gets speed 20 and its target moves to
        // the present center. It is also turned 45 degrees about x: the quaternion uses half the
        // angle, pi/8, so w is about 0.924 and x about 0.383.
        g_dOptions.mode3D = Checked(this, "action3D");
        if (!g_dOptions.mode3D) g_camera.fitRequest = 1;
        g_camera.speed = 20;
        g_camera.targetCenter = g_camera.center;
        const float half = float(M_PI / 8);  // a 45-degree turn about x
        g_camera.rotation = Quatf(std::cos(half), std::sin(half), 0, 0);
        return 1;
    }
    case 48: {
        // Deletes the hovered regular or super group; without one, nothing happens.
        const int g = HoveredGroup();
        if (g < 0) return 1;
        ClusterDelete(g);
        myTreeView::MouseEntered();
        return 1;
    }
    case 137:
        // Toggles the hide state of the hovered regular group, else of the hovered super group.
        if (ClusterSelect >= 0)
            ClusterChangeHideState(ClusterSelect);
        else if (SclusterSelect >= 0)
            ClusterChangeHideState(SclusterSelect);
        return 1;
    case 104:
        ClusterToggleFixed();
        return 1;
    case 41:
        if (ObjSelect >= 0) ObjectToggleProtect(ObjSelect);
        return 1;
    case 40:
        // Moves the hovered object to the destination group. The last argument is true only when
        // the destination was set under the current grouping property.
        if (ObjSelect >= 0)
            ObjectSetClusterWithSpace(ObjSelect, g_destGroupIndex, true, true,
                                      g_destGroupProperty == g_groupByProperty);
        return 1;
    case 117: {  // Set as Destination Group
        // comboRefresh is saved, forced to true while the combo is cleared, and restored in both
        // branches before the popup.
        const bool refresh = comboRefresh;
        comboRefresh = true;
        comboBoxDest->setCurrentIndex(-1);
        const int g = HoveredGroup();
        ClusterClass* group = Group(g);
        // A hovered group becomes the destination, with its name and index also stored in the
        // view. Without one, every destination field is cleared and the second combo is emptied.
        if (group) {
            g_destGroupProperty = g_groupByProperty;
            g_destGroupIndex = g;
            g_destGroupLabel = g_destGroupName = group->shortName;
            if (g_port) g_port->destGroupIndex = g;
            comboRefresh = refresh;
            MainInfoPopup(tr("Destination Group changed to ") + g_destGroupLabel, 2);
        } else {
            comboBoxDest2->setCurrentText(QString());
            g_destGroupName.clear();
            g_destGroupProperty.clear();
            g_destGroupLabel.clear();
            g_destGroupIndex = -1;
            if (g_port) g_port->destGroupIndex = -1;
            comboRefresh = refresh;
            MainInfoPopup(tr("Destination Group unset"), 2);
        }
        return 1;
    }
    case 89: case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97: case 98:
        // 89 to 98 apply tags 0 to 9.
        ObjectTag(k - 89);
        return 1;
    case 38:
    case 129:
        // 129 passes true and 38 passes false.
        if (ObjSelect >= 0) Pg_SelectNeighbors(ObjSelect, k == 129);
        return 1;
    case 71:
    case 67:
        // 71 and 67 run the same similarity subgrouping as onactionSubClusterSim_triggered.
        Pg_GroupBySimilarity(this, true);
        return 1;
    case 132:
        SubGroupBySubstringCommand();
        return 1;
    case 44: {  // Object animations
        const int o = ObjSelect;
        if (o < 0) return 1;
        // An object that is not animated gets a new emitter, with RandomInt(0, 5) as its first
        // argument, and is marked animated.
        if (!g_objAnimated[o]) {
            g_particleEmitters.push_back(new ParticleEmitter(RandomInt(0, 5), o));
            g_objAnimated[o] = 1;
            return 1;
        }
        // Otherwise the newest emitter for the object is found from the back, cleared and deleted.
        // std::next(it).base() turns the reverse iterator into the forward one at the same element
        // for erase. The mark is cleared even if no emitter matched.
        for (auto it = g_particleEmitters.rbegin(); it != g_particleEmitters.rend(); ++it)
            if ((*it)->object == o) {
                (*it)->Clear();
                delete *it;
                g_particleEmitters.erase(std::next(it).base());
                break;
            }
        g_objAnimated[o] = 0;
        return 1;
    }
    case 61:
        FreezeScreen();
        return 1;
    case 78:
        // Paste goes to the spreadsheet when it is on and the mouse is inside its dock; otherwise
        // an object is pasted into the hovered regular group, with -1 when none is hovered.
        if (g_spreadSheetOn && dock && dock->mouseInside)
            SpreadSheetPaste();
        else
            Pg_PasteObject(ClusterSelect);
        return 1;
    case 36:
        // The popup shows the number Pg_FindFromClipboard returns.
        MainInfoPopup(QStringLiteral("Found: ") + QString::number(Pg_FindFromClipboard()), 1);
        return 1;
    case 56:
        ClusterLoadLayout();
        // A loaded layout raises the redraw flag; saving one does not.
        g_needRedraw = true;
        return 1;
    case 55:
        ClusterSaveLayout();
        return 1;
    case 16:
        ObjEdit(ObjSelect);
        return 1;
    default:
        return -1;
    }
}

void SirelMain::on_actiongraph_triggered()
{
    // Each graph window is top-level and deletes itself on close. It stays in plotWindows until
    // its destroyed signal reaches On_plotgraph_Closed.
    auto* graph = new GraphWidget(nullptr);
    graph->setAttribute(Qt::WA_DeleteOnClose);
    plotWindows.append(graph);
    connect(graph, &QObject::destroyed, this, &SirelMain::On_plotgraph_Closed);
    graph->show();
}

void SirelMain::onactionSubClusterSim_triggered() { Pg_GroupBySimilarity(this, true); }

// ---- the substring form

void SubstringDialogUi::setupUi(QDialog* dialog)
{
    // A name set on the dialog before setupUi is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("substringdlg"));
    dialog->resize(396, 181);
    dialog->setModal(true);
    dialog->setWindowTitle(QCoreApplication::translate("substringdlg", "Substring to group"));
    auto* layout = new QVBoxLayout(dialog);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QCoreApplication::translate("substringdlg", "# characters"), dialog));
    spinBox = new QSpinBox(dialog);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    row->addWidget(spinBox);
    row->addWidget(new QLabel(QCoreApplication::translate("substringdlg", "Property"), dialog));
    comboBox_prop = new QComboBox(dialog);
    comboBox_prop->setObjectName(QStringLiteral("comboBox_prop"));
    comboBox_prop->setMaximumWidth(200);
    row->addWidget(comboBox_prop);
    layout->addLayout(row);

    auto* box = new QGroupBox(QCoreApplication::translate("substringdlg", "SearchMode"), dialog);
    auto* modes = new QHBoxLayout(box);
    modes->setSpacing(10);
    radioButton_Beg = new QRadioButton(QCoreApplication::translate("substringdlg", "Begining"), box);
    radioButton_Beg->setObjectName(QStringLiteral("radioButton_Beg"));
    radioButton_Any = new QRadioButton(QCoreApplication::translate("substringdlg", "Position"), box);
    radioButton_Any->setObjectName(QStringLiteral("radioButton_Any"));
    spinBox_2 = new QSpinBox(box);
    spinBox_2->setObjectName(QStringLiteral("spinBox_2"));
    radioButton_End = new QRadioButton(QCoreApplication::translate("substringdlg", "End"), box);
    radioButton_End->setObjectName(QStringLiteral("radioButton_End"));
    modes->addWidget(radioButton_Beg, 2);
    modes->addWidget(radioButton_Any, 2);
    modes->addWidget(spinBox_2);
    modes->addWidget(radioButton_End, 2);
    // The exclusive group gives the buttons ids 1, 2 and 3, the values Mode returns. spinBox_2
    // sits between Position and End.
    modeGroup = new QButtonGroup(dialog);
    modeGroup->setExclusive(true);
    modeGroup->addButton(radioButton_Beg, 1);
    modeGroup->addButton(radioButton_Any, 2);
    modeGroup->addButton(radioButton_End, 3);
    layout->addWidget(box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// checkedId is -1 when no button is checked, so that case gives 0.
int SubstringDialogUi::Mode() const { return modeGroup->checkedId() > 0 ? modeGroup->checkedId() : 0; }

namespace {

// The substring question; false when rejected.
bool AskSubstring(int& mode, int& position, int& length, QString& property)
{
    // The form lists the property names, starts on Begining with the length field selected and
    // focused, and is shown before ModalScript::Exec runs it.
    QDialog dialog;
    SubstringDialogUi form;
    form.setupUi(&dialog);
    form.comboBox_prop->clear();
    form.comboBox_prop->addItems(PropListNames(true));
    ComboFitPopupWidth(form.comboBox_prop);
    dialog.show();
    form.radioButton_Beg->setChecked(true);
    form.spinBox->selectAll();
    form.spinBox->setFocus();
    const int result = ModalScript::Exec(&dialog);
    dialog.hide();
    if (result != QDialog::Accepted) return false;
    // On accept, mode is 0 to 3, position comes from the second spin box and length from the
    // first.
    mode = form.Mode();
    position = form.spinBox_2->value();
    length = form.spinBox->value();
    property = form.comboBox_prop->currentText();
    return true;
}

}  // namespace

void SirelMain::GroupBySubstringCommand()
{
    int mode = 0, position = 0, length = 0;
    QString property;
    if (AskSubstring(mode, position, length, property)) ClusterGroupBySubstring(mode, position, length, property);
}

void SirelMain::SubGroupBySubstringCommand()
{
    int mode = 0, position = 0, length = 0;
    QString property;
    // The split applies to the hovered regular group, ClusterSelect, which may be -1.
    if (AskSubstring(mode, position, length, property))
        ClusterSplitBySubstring(ClusterSelect, mode, position, length, property);
}

bool MainAskPlotAxes(QWidget* parent, QString& x, QString& y, int& xMode, int& yMode)
{
    // The axes count only when both lists have a current item with non-empty text. Otherwise false
    // is returned, and x, y and the modes are left as they were.
    ClusterPlotUI dialog(PropListNames(true), parent);
    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return false;
    QListWidgetItem* xItem = dialog.xList ? dialog.xList->currentItem() : nullptr;
    QListWidgetItem* yItem = dialog.yList ? dialog.yList->currentItem() : nullptr;
    if (!xItem || !yItem || xItem->text().isEmpty() || yItem->text().isEmpty()) return false;
    x = xItem->text();
    y = yItem->text();
    // The mode is the index of the first checked button among the group's first three, in the
    // group's own order; no checked button or no group gives 0.
    auto modeOf = [](QButtonGroup* group) {
        const QList<QAbstractButton*> buttons = group ? group->buttons() : QList<QAbstractButton*>();
        for (int i = 0; i < buttons.size() && i < 3; ++i)
            if (buttons[i]->isChecked()) return i;
        return 0;
    };
    xMode = modeOf(dialog.xModes);
    yMode = modeOf(dialog.yModes);
    return true;
}

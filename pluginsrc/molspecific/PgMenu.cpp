/*
 * Builds the plug-in's command actions from static tables, puts them in a "Molecules" menu with a
 * Filters submenu and on two named toolbars, sets their icons, and runs the matching molecule
 * operation when a command fires. A PgCommand value indexes kCommands, s_actions and the helper
 * tables alike. Pg_CreateMenu has to run first: until then PgAction returns null, so icon, toolbar
 * and check-mark calls do nothing. Check marks mirror g_dOptions and g_pgOptions in both
 * directions: Pg_SyncActions copies the options into the marks without signals, and Pg_OnMenu
 * reads the toggled marks back into the options.
 */
#include "molspecific/PgMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolBar>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/Descriptors.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/RuleFilters.h"
#include "Pg_RDKit/Scaffolds.h"
#include "Pg_RDKit/SubstructSearch.h"
#include "Preferences/Options.h"
#include "molspecific/MolportDialog.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/Picking.h"
#include "sirelmain/MainHelpers.h"

namespace {

// One row per command: its object name, its menu text, its shortcut text ("" for none) and an
// optional tool tip. Every field is a string literal.
struct Command {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* toolTip;  // null: the text
};

// Rows must stay in PgCommand order, because Pg_CreateMenu stores row i's action in s_actions[i]
// and Pg_OnMenu dispatches on that same index.
const Command kCommands[PgCommandCount] = {
        {"actionFind_Fragment", "Find Fragment", "Alt+F", nullptr},
        {"actionAlign_Fragment", "Align Fragment", "", nullptr},
        {"actionDisplay_mode_Wire", "Wire display mode", "", nullptr},
        {"actionDisplay_mode_Sticks", "Sticks display mode ", "G", nullptr},
        {"actionDisplay_mode_Spheres", "Spheres display mode ", "", nullptr},
        {"actionDisplay_Hydrogens", "Display Hydrogens", "", nullptr},
        {"actionDisplay_Atom_Names", "Display Text", "N", nullptr},
        {"actionMinimize_molecule", "Minimize molecule", "", nullptr},
        {"actionSALI", "SALI", "", nullptr},
        {"actionLigandEfficiency", "Ligand Efficiency", "", nullptr},
        {"actionAlign_Clipboard", "Align From Clipboard", "", nullptr},
        {"actionSOM", "Classification (SOM)", "", nullptr},
        {"actionKmean", "Classification (Kmean)", "", nullptr},
        {"actionKmeanProp", "Classify Properties (Kmean)", "", nullptr},
        {"action3D_to_2D", "3D to 2D", "", nullptr},
        {"actionView_Molecule_in_IsisDraw", "View Object in IsisDraw", "Ctrl+E", nullptr},
        {"actionSmile", "Canonical Smile", "", nullptr},
        {"actionChiral", "Use Chirality", "", nullptr},
        {"actionDescriptors", "Descriptors", "", nullptr},
        {"actionArom", "Use Aromaticity", "", nullptr},
        {"actionMolport", "Query MolPort", "", nullptr},
        {"actionMcs", "MCS", "Ctrl+)", "MCSS by group"},
        {"actionMcshide", "HideScaffold", "Ctrl+=", "Hide MCSS/Murcko"},
        {"actionMurcko", "Murcko", "", "Murcko grouping"},
        {"actionFilterLipinski", "Lipinski Filter", "",
         "Moleculer Weight <= 500\n LogP <= 5\n H - Bond Donor Count <= 5\n H - Bond Acceptor Count <= 10"},
        {"actionFilterGhose", "Ghose Filter", "",
         "Molecular weight between 160 and 480\n LogP between - 0.4 and +5.6\n Atom count between 20 and 70\n "
         "Molar refractivity between 40 and 130"},
        {"actionFilterVeber", "Veber Filter", "", "Rotatable bonds <= 10\nTopological polar surface area <= 140"},
        {"actionFilterREOS", "REOS Filter", "",
         "Molecular weight between 200 and 500\n LogP between - 5.0 and +5.0\n H - bond donor count between 0 and 5\n "
         "H - bond acceptor count between 0 and 10\n Formal charge between - 2 and +2\n Rotatable bond count between 0 "
         "and 8\n Heavy atom count between 15 and 50"},
        {"actionFilterRuleof3", "Ruleof3 Filter", "",
         "Molecular weight <= 300\n LogP <= 3\n H - bond donor <= 3\n H - bond acceptor count <= 3\n Rotatable bond "
         "count <= 3"},
        {"actionFilterDrugLike", "DrugLike Filter", "",
         "mass < 400\n ring count > 0\n rotatable bond count < 5\n h - bond donor count <= 5\n h - bond acceptor count "
         "<= 10\n logP < 5"},
        {"actionClearFilters", "Clear Filters", "", nullptr},
};

// These actions toggle, so Qt flips their mark before Pg_OnMenu reads it. Wire, Sticks and Spheres
// also join an exclusive group.
const int kCheckable[] = {PgChirality, PgAromaticity, PgWire,      PgSticks,      PgSpheres,
                          PgHydrogens, PgAtomNames,   PgMinimize, PgHideScaffold};

// The menu's entries in order; -1 a separator.  "Classification (SOM)" is
// offered after the property k-means, "Query MolPort" after the searches and
// "Minimize molecule" after the display switches, so their handlers can be
// reached.
const int kMenuEntries[] = {PgEditObject, PgChirality, PgAromaticity, PgFindFragment, PgAlignFragment,
                            PgAlignClipboard, PgMolport, -1, PgWire, PgSticks, PgSpheres, -1, PgHydrogens, PgAtomNames,
                            PgMinimize, -1,
                            Pg3Dto2D, PgSmiles, PgDescriptors, PgSali, PgLigandEfficiency, PgKmean, PgKmeanProp,
                            PgSom, PgMcs, PgHideScaffold, PgMurcko};
// The Filters submenu. Lipinski through DrugLike must stay consecutive in the enum, because
// Pg_OnMenu passes index - PgFilterLipinski as the filter number.
const int kFilterEntries[] = {PgFilterLipinski, PgFilterGhose,    PgFilterVeber, PgFilterReos,
                              PgFilterRuleof3,  PgFilterDrugLike, PgClearFilters};

// Pictures under ":/Pg_Mol/0Data/": the black-and-white set's off and on
// pictures, then the colour set's; null for none.
struct Icon {
    int command;
    const char* bwOff;
    const char* bwOn;
    const char* colourOff;
    const char* colourOn;
};
// Commands missing from this table get no icon. Pg_SetIcons replaces the whole icon of each listed
// action every time it runs.
const Icon kIcons[] = {
        {PgFindFragment, "bigsBW/molsearchBW.png", nullptr, "bigs/molecule-search3.png", nullptr},
        {PgAlignFragment, "bigsBW/overlayBW.png", nullptr, "bigs/overlay2.png", nullptr},
        {PgWire, "bigsBW/linesBW.png", nullptr, "Ico_Lines.xpm", nullptr},
        {PgSticks, "bigsBW/StickBW.png", nullptr, "Ico_Sticks.xpm", nullptr},
        {PgSpheres, "bigsBW/CPKBW.png", nullptr, "Ico_CPK.xpm", nullptr},
        {PgHydrogens, "bigsBW/hydrogensBW.png", "bigsBW/hydrogensBW_on.png", "bigs/Ico_Hon.png", nullptr},
        {PgAtomNames, "bigsBW/Actions-draw-text-iconBW.png", "bigsBW/Actions-draw-text-iconBW_on.png",
         "Actions-draw-text-icon.png", nullptr},
        {PgChirality, "bigsBW/RSBW.png", "bigsBW/RSBW_on.png", "bigs/Ico_RS.png", nullptr},
        {PgMurcko, nullptr, "bigs/murko.png", "bigs/murko.png", nullptr},
        {PgMcs, nullptr, "bigs/mcss.png", "bigs/mcss.png", nullptr},
        {PgHideScaffold, nullptr, "bigs/murkohide_BW.png", nullptr, "bigs/murkohide.png"},
};

// Owned by the main window; the pointers clear when it goes.
QPointer<QAction> s_actions[PgCommandCount];
// Set only when Pg_CreateMenu is given a menu bar; it is reset to null at the start of each
// Pg_CreateMenu call.
QPointer<QMenu> s_menu;

// Looks up the text in the main window's translation context, so the plug-in's strings are
// translated together with the host's.
QString TrMain(const char* text) { return QCoreApplication::translate("SirelMainClass", text); }

// Returns false when the action does not exist yet or its window has gone.
bool Checked(int index)
{
    QAction* action = PgAction(index);
    return action && action->isChecked();
}

// Sets a check mark without the action reporting it.
void SetCheckedQuietly(int index, bool on)
{
    QAction* action = PgAction(index);
    if (!action) return;
    const QSignalBlocker blocker(action);
    action->setChecked(on);
}

// Appends the count to the prefix; for example "Found: " and 3 give "Found: 3".
void FoundPopup(const QString& prefix, int hits) { MainInfoPopup(prefix + QString::number(hits), 1); }

// Regenerates every object's display lists after the change, so the new style shows at once.
void SetDrawStyle(int style)
{
    g_dOptions.molDrawStyle = style;
    ObjGenListAll();
}

// Perception changes the molecules the fingerprint worker reads: refused
// while a pass runs, the mark going back to the option.
void UseChirality()
{
    if (MoleculesBusy()) {
        SetCheckedQuietly(PgChirality, g_pgOptions.useChirality);
        return;
    }
    // The mark has already been toggled by the trigger. Perception runs only when the option is
    // switched on; switching it off just clears the option.
    g_pgOptions.useChirality = Checked(PgChirality);
    if (g_pgOptions.useChirality) ObjPerceiveAll();
}

void UseAromaticity()
{
    if (MoleculesBusy()) {
        SetCheckedQuietly(PgAromaticity, g_pgOptions.useAromaticity);
        return;
    }
    // Perceived aromaticity cannot be taken back.
    if (g_pgOptions.useAromaticity) {
        SetCheckedQuietly(PgAromaticity, true);
        return;
    }
    g_pgOptions.useAromaticity = Checked(PgAromaticity);
    if (g_pgOptions.useAromaticity) ObjAromaticityAll();
}

}  // namespace

// Any index outside 0..PgCommandCount-1 gives null instead of reading past the array.
QAction* PgAction(int index) { return index >= 0 && index < PgCommandCount ? s_actions[index].data() : nullptr; }

QMenu* PgMenu() { return s_menu.data(); }

void Pg_AddActionNames(QStringList& names)
{
    // Names come out in table order, so each name's position matches its command index.
    for (const Command& c : kCommands) names << QString::fromLatin1(c.name);
}

bool Pg_CreateMenu(QObject* window, QMenuBar* bar)
{
    // Each action is parented to the window, so it lives as long as the window does and its
    // QPointer clears when the window goes.
    for (int i = 0; i < PgCommandCount; ++i) {
        const Command& c = kCommands[i];
        auto* action = new QAction(window);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setText(TrMain(c.text));
        // An empty shortcut string is skipped; a non-empty one is translated like the text.
        if (*c.shortcut) action->setShortcut(QKeySequence(TrMain(c.shortcut)));
        if (c.toolTip) action->setToolTip(TrMain(c.toolTip));
        s_actions[i] = action;
    }
    // This runs after the loop, because every entry of kCheckable must already have an action.
    for (int i : kCheckable) s_actions[i]->setCheckable(true);
    // Icons are set only once the actions exist, since Pg_SetIcons finds them through PgAction.
    Pg_SetIcons(g_opt.blackAndWhite);

    // In an exclusive group, checking one display mode unchecks the other two.
    auto* modes = new QActionGroup(window);
    modes->setExclusive(true);
    for (int i : {PgWire, PgSticks, PgSpheres}) modes->addAction(s_actions[i]);
    // Wire starts checked whatever molDrawStyle holds.
    s_actions[PgWire]->setChecked(true);
    // Checked shows the hydrogens: the mark starts from the switch.
    s_actions[PgHydrogens]->setChecked(g_dOptions.hideHydrogens == 0);
    // Atom names start checked; Pg_SyncActions later sets the mark from showAtomNames.
    s_actions[PgAtomNames]->setChecked(true);

    // Without a bar, PgMenu stays null and the call still returns true, because the actions are
    // already built.
    s_menu = nullptr;
    if (!bar) return true;
    auto* menu = new QMenu(bar);
    menu->setObjectName(QStringLiteral("Test"));
    menu->setTitle(TrMain("Molecules"));
    s_menu = menu;
    // Before the bar's Help menu (the form's menus need not be the bar's children).
    for (QAction* entry : bar->actions()) {
        if (!entry->menu() || entry->menu()->objectName() != QLatin1String("menuHelp")) continue;
        bar->insertMenu(entry, menu);
        // If no entry holds a menu named "menuHelp", the new menu is parented to the bar but not
        // inserted into it.
        break;
    }
    // A -1 in kMenuEntries becomes a separator; any other value is a command index.
    for (int i : kMenuEntries) {
        if (i < 0)
            menu->addSeparator();
        else
            menu->addAction(s_actions[i]);
    }
    QMenu* filters = menu->addMenu(QStringLiteral("Filters"));
    // Shown so the filter criteria in the tool tips appear on hover.
    filters->setToolTipsVisible(true);
    for (int i : kFilterEntries) filters->addAction(s_actions[i]);
    return true;
}

bool Pg_AddToolbarActions(const QList<QToolBar*>& toolbars)
{
    QToolBar* plugin = nullptr;
    QToolBar* main = nullptr;
    // Null entries are skipped, and the first toolbar with each name is the one used.
    for (QToolBar* bar : toolbars) {
        if (!bar) continue;
        if (!plugin && bar->objectName() == QLatin1String("Plugin Toolbar")) plugin = bar;
        if (!main && bar->objectName() == QLatin1String("mainToolBar")) main = bar;
    }
    // Skips a toolbar that was not found, and any action that does not exist yet because
    // Pg_CreateMenu has not run.
    auto add = [](QToolBar* bar, std::initializer_list<int> commands) {
        if (!bar) return;
        for (int i : commands)
            if (QAction* action = PgAction(i)) bar->addAction(action);
    };
    add(plugin, {PgHydrogens, PgAtomNames, PgMurcko, PgMcs, PgHideScaffold});
    add(main, {PgChirality, PgFindFragment, PgAlignFragment});
    // Success depends only on finding the plugin toolbar; a missing main toolbar still returns
    // true.
    return plugin != nullptr;
}

// Can be called again to switch between the black-and-white and colour sets. The off picture fills
// the Normal/Off state and the on picture fills Normal/On.
void Pg_SetIcons(bool blackAndWhite)
{
    const QString root = QStringLiteral(":/Pg_Mol/0Data/");
    for (const Icon& entry : kIcons) {
        QAction* action = PgAction(entry.command);
        if (!action) continue;
        // A null name adds no file. For example, PgHideScaffold in colour gets only murkohide.png,
        // and only for its On state.
        const char* off = blackAndWhite ? entry.bwOff : entry.colourOff;
        const char* on = blackAndWhite ? entry.bwOn : entry.colourOn;
        QIcon icon;
        if (off) icon.addFile(root + QLatin1String(off), QSize(), QIcon::Normal, QIcon::Off);
        if (on) icon.addFile(root + QLatin1String(on), QSize(), QIcon::Normal, QIcon::On);
        action->setIcon(icon);
    }
}

// Copies the options into the marks with signals blocked, so no handler runs again and no
// perception or redraw is triggered.
void Pg_SyncActions()
{
    SetCheckedQuietly(PgAtomNames, g_dOptions.showAtomNames != 0);
    SetCheckedQuietly(PgHydrogens, g_dOptions.hideHydrogens == 0);
    SetCheckedQuietly(PgChirality, g_pgOptions.useChirality);
    SetCheckedQuietly(PgAromaticity, g_pgOptions.useAromaticity);
}

// Returns 1 for a plug-in command and 0 for any other index. Handlers for checkable commands read
// the mark that Qt has already toggled.
int Pg_OnMenu(QWidget* window, int index)
{
    switch (index) {
    case PgFindFragment:
        // Find and Align run the same search; they differ only in g_opt.findOnly.
        g_opt.findOnly = true;
        FoundPopup(QStringLiteral("Found: "), ObjFindFragment());
        break;
    case PgAlignFragment:
        g_opt.findOnly = false;
        FoundPopup(QStringLiteral("Found: "), ObjFindFragment());
        break;
    case PgWire: SetDrawStyle(0); break;
    case PgSticks: SetDrawStyle(5); break;
    case PgSpheres: SetDrawStyle(1); break;
    case PgHydrogens:
        // Checked means the hydrogens are shown, so the stored switch is the inverse of the mark.
        // The lists are regenerated so the change is drawn.
        g_dOptions.hideHydrogens = Checked(PgHydrogens) ? 0 : 1;
        ObjGenListAll();
        break;
    case PgAtomNames: g_dOptions.showAtomNames = Checked(PgAtomNames) ? 1 : 0; break;
    // Flips the option itself instead of reading the check mark.
    case PgMinimize: g_opt.minimizeOn = g_opt.minimizeOn ? 0 : 1; break;
    case PgSali: Pg_SaliDialog(window); break;
    case PgLigandEfficiency: Pg_LigandEfficiencyDialog(window); break;
    case PgAlignClipboard: FoundPopup(TrMain("Found: "), Pg_AlignFromClipboard()); break;
    case PgSom: Pg_SomClassify(); break;
    case PgKmean: Pg_KmeanFinger(); break;
    case PgKmeanProp: Pg_KmeanPropDialog(window); break;
    case Pg3Dto2D: Pg_To2D(); break;
    case PgEditObject: ObjEdit(ObjSelect); break;
    case PgSmiles: Pg_CanonicalSmiles(); break;
    case PgChirality: UseChirality(); break;
    case PgDescriptors: Pg_DescriptorBatch(); break;
    case PgAromaticity: UseAromaticity(); break;
    // Each trigger creates a new dialog parented to the window and shows it without blocking.
    case PgMolport: (new MolportDialog(window))->show(); break;
    case PgMcs:
        Pg_McsAlignGroups();
        g_scaffoldGrouping = g_groupByProperty;
        break;
    case PgHideScaffold: g_pgOptions.scaffoldsHidden = !g_pgOptions.scaffoldsHidden; break;
    case PgMurcko: Pg_MurckoGroups(); break;
    case PgFilterLipinski:
    case PgFilterGhose:
    case PgFilterVeber:
    case PgFilterReos:
    case PgFilterRuleof3:
    // The filter number follows enum position; for example PgFilterVeber gives 2.
    case PgFilterDrugLike: RuleFilterApply(index - PgFilterLipinski); break;
    case PgClearFilters: RuleFilterClear(); break;
    default: return 0;
    }
    return 1;
}

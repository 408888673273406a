// The scene's context menu and its two slots of its own.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidgetAction>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/ColorButton.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "opengl/Picking.h"

namespace {

using objgroups::GroupAt;

// The main window's actions by object name; a missing one is skipped.
void AddActions(QMenu& menu, std::initializer_list<const char*> names)
{
    // The actions are looked up by object name through MainFindAction, so the menu holds only
    // those the window has.
    for (const char* name : names)
        if (QAction* a = MainFindAction(QString::fromLatin1(name))) menu.addAction(a);
}

QColor MenuColour()
{
    // The group under the mouse is tried first as a regular group, then as a super group, and the
    // background colour is used when there is neither.
    const ClusterClass* g = GroupAt(ClusterSelect);
    if (!g) g = GroupAt(SclusterSelect);
    const float* c = g ? g->colour : g_dOptions.backColor;
    // Each channel is clamped to 0..1 and the alpha is forced to opaque for the button.
    QColor colour = QColor::fromRgbF(qBound(0.0, double(c[0]), 1.0), qBound(0.0, double(c[1]), 1.0),
                                     qBound(0.0, double(c[2]), 1.0));
    colour.setAlpha(255);
    return colour;
}

}  // namespace

void GraphicsView::on_customContextMenuRequested(const QPoint& point)
{
    MouseState& m = g_mouse;
    const bool modifier = m.shift || m.control || m.alt || m.meta;
    // No menu opens while a graph is selected, while a modifier is held, or when the previous
    // right press was a drag.
    if (GraphSelect >= 0 || modifier || m.rightDraggedPrev) return;

    // The flag stays set while the menu is open and is cleared at the end.
    m.contextMenuOpen = 1;
    // A left drag already begun is dropped where it is; any other drag is cancelled.
    if (g_leftDragBegun)
        ClustDragDrop();
    else
        ClustDragCancel();
    // With no group selected, the handle under the mouse is used, or failing that the name under
    // it, so the menu's group commands have a target.
    if (ClusterSelect == -1) ClusterSelect = ClusterHandleSelect >= 0 ? ClusterHandleSelect : ClusterNameSelect;

    QMenu menu(this);
    menu.setTitle(QStringLiteral("ContextMenu"));
    menu.setObjectName(QStringLiteral("ContextMenu"));

    // It is parented to the menu, and it is added at all only when a group is the target.
    auto* subGroupBy = new QMenu(QCoreApplication::translate("", "SubGroup by"), &menu);
    for (const QString& name : PropListNames(true)) {
        // The name rides in the data: a style may put accelerators into the text.
        QAction* a = subGroupBy->addAction(name);
        a->setData(name);
        // on_MenuClusterBy reads the property name back from the action's data.
        connect(a, &QAction::triggered, this, &GraphicsView::on_MenuClusterBy);
    }

    auto* colourAction = new QWidgetAction(&menu);
    // A picked colour reaches on_SelectColor through colorChanged.
    auto* button = new QSint::ColorButton(&menu);
    button->setObjectName(QStringLiteral("colorbutton"));
    button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    button->setColor(MenuColour());
    button->adjustSize();
    button->setFixedSize(24, 24);
    colourAction->setDefaultWidget(button);
    colourAction->setText(QCoreApplication::translate("SirelMainClass", "Cluster Color"));
    connect(button, &QSint::ColorButton::colorChanged, this, &GraphicsView::on_SelectColor);
    menu.addAction(colourAction);

    // With an object under the mouse, the object actions are shown; otherwise the background and
    // zoom actions.
    if (ObjSelect >= 0) {
        AddActions(menu, {"actionMove_Molecule", "actionProtect_flag", "actionDelete_Molecule",
                          "actionMolecule_animations"});
        menu.addSeparator();
    } else {
        menu.addSeparator();
        AddActions(menu, {"actionBackground_color", "actionZoom_In_Out"});
    }
    // Either a regular group or the inner group of a super group gets the sub-grouping actions and
    // the property submenu.
    if (ClusterSelect >= 0 || (SclusterSelect >= 0 && g_rootInnerCluster)) {
        menu.addSeparator();
        AddActions(menu, {"actionSubGroup_by_Similarity", "actionSubGroup_by_String"});
        menu.addMenu(subGroupBy);
        AddActions(menu, {"actionFix_unfix", "actionHide_Cluster", "actionDelete_Cluster", "actionCompact"});
    }
    if (SclusterSelect >= 0) {
        menu.addSeparator();
        AddActions(menu, {"actionFix_unfix", "actionHide_Cluster", "actionDelete_Cluster", "actionCompact"});
    }
    AddActions(menu, {"actionSet_as_Destination_Cluster"});

    g_popupOpen = 1;
    ModalScript::ExecMenu(&menu, mapToGlobal(point));
    // Both selections are reset once ExecMenu returns, so the slots read them only while the menu
    // runs.
    ClusterSelect = SclusterSelect = -1;
    g_popupOpen = 0;
    m.contextMenuOpen = 0;
}

void GraphicsView::on_MenuClusterBy()
{
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action) return;
    const QString name = action->data().toString();
    // Sub-groups the target group by the chosen property, then shows the property name in a popup.
    ObjectSubRecluster(ClusterSelect, name, true);
    MainInfoPopup(name, 1);
}

void GraphicsView::on_SelectColor(const QColor& colour)
{
    if (ClusterSelect >= 0) {
        GroupSetColour(ClusterSelect, colour);
        // While the base grouping is shown, the home group with the same id takes the colour too,
        // and its objects' home-colour display lists are rebuilt.
        if (g_baseGroupingShown && size_t(ClusterSelect) < g_homeClusters.size() && ClusterSelect < g_homeClusterCount) {
            if (ClusterClass* home = g_homeClusters[size_t(ClusterSelect)]) {
                const float rgba[4] = {float(colour.redF()), float(colour.greenF()), float(colour.blueF()),
                                       float(colour.alphaF())};
                home->SetColour(rgba);
                for (int obj : home->slotObject)
                    if (obj >= 0 && obj < g_objCount) ObjGenListHomeColor(obj);
            }
        }
    } else if (SclusterSelect >= 0) {
        GroupSetColour(SclusterSelect, colour);
    } else {
        // With no group under the mouse, the picked colour becomes the background colour.
        g_dOptions.backColor[0] = float(colour.redF());
        g_dOptions.backColor[1] = float(colour.greenF());
        g_dOptions.backColor[2] = float(colour.blueF());
        g_dOptions.backColor[3] = float(colour.alphaF());
        ApplyBackgroundColor();
    }
    g_needRedraw = true;
    // Closes the widget holding the sending button, so the menu goes away once a colour is picked.
    if (QObject* s = sender())
        if (auto* popup = qobject_cast<QWidget*>(s->parent())) popup->close();
}

// The group tree dock.
#pragma once

// Hides and deletes the dock with its view and model and unchecks its action.
void GroupTreeClose();
// Builds the dock with the tree of the groups and shows it in the window.
class SirelMain;
void GroupTreeShow(SirelMain* window);
// Makes the group's row current; an invalid index selects no row.
void GroupTreeSelectGroup(int group);

class QPoint;

// Over the tree (global screen point): the drop target and the group under
// the mouse from the tree item there.
void GroupTreeHover(const QPoint& globalPos);

// The tree's view.  Group operations call MouseEntered after they change
// groups; it rebuilds the tree when the tree is shown and does nothing otherwise.
class myTreeView {
public:
    static void MouseEntered();
};

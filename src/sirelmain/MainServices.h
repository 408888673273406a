// Services of the main window that the commands and the other subsystems
// call: prompts, the group combos' name lookup, diagnostic prints, check
// marks, the plot windows and the window's toolbars.  Each reaches the window
// through g_mainWindow and does nothing while there is none.
#pragma once

#include <map>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include "sirelmain/MainHelpers.h"  // MainPropertyValueInput

class QAction;
class QWidget;

// Writes the text to the standard error stream (the log view), no line end added.
void DebugPrintString(const QString& text);

// The group combos' names map to group ids, ordered by locale-aware
// comparison, equal names in insertion order.
struct GroupNameLess {
    bool operator()(const QString& a, const QString& b) const { return QString::localeAwareCompare(a, b) < 0; }
};
using GroupNameMap = std::multimap<QString, int, GroupNameLess>;
// The first entry of that name; end() when there is none.
GroupNameMap::const_iterator GroupNameMapFind(const GroupNameMap& map, const QString& name);

// The two axes and their values for a plot window (see SirelMain::GraphAxesQuery).
bool MainGraphAxesQuery(QString& x, QString& y, std::vector<int>& objects, std::vector<float>& xs,
                        std::vector<float>& ys);
// The object's picture for a plot window.
QImage* MainObjectImage(int obj, int width, int height, const QColor& foreground, const QColor& background);

// Group lists of the destination / focus combos.
void MainComboBoxDestClusterSetList(const QStringList& names, const std::vector<int>& ids);
void MainComboBoxClusterFocusSetList(const QStringList& names, const std::vector<int>& ids);

void MainCheckTreeView(bool on);  // "toggled" listeners run

// The first action the window showed at construction with that object name
// (case-sensitive); null when none.
QAction* MainActionByName(const QString& name);
// Icons of every toolbar size x size; "Organize by:", "Search" and
// "Dropdowns" stay 16 x 16.
void MainSetToolbarIconSize(int size);

// The corner "close" button: ends the process at once with exit code 0.
[[noreturn]] void MainCornerClose();

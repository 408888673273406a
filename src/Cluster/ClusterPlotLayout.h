// The group plot layout: groups placed by two aggregated property values.
#pragma once

#include <vector>

#include <QString>

#include "Math3D/Math3D.h"

// One axis of the group plot layout: value range, where it is drawn, the
// property it shows.  Each view holds three; the layout fills the first two.
struct AxisRecord {
    float minValue = 0;
    float maxValue = 0;
    float length = 0;
    Vec3f origin;
    Vec3f direction;
    QString name;   // the axis property
    QString label;
    QString unit;
    float color[4] = {0, 0, 0, 0};
};

// The current view's three axis records.
extern AxisRecord* g_axes;

// Per group id, where each group stood and whether it was hidden before the
// plot that is on was made (a plot made again while on keeps them); the
// restore puts them back.
extern std::vector<Vec3f> g_plotSavedPositions;
extern std::vector<bool> g_plotSavedHidden;

// Lays the groups out by the aggregated values of two properties; a new
// plot when g_clusterPlotOn is off, else the one that is on laid out again.
void ClusterPlot(const QString& xProperty, const QString& yProperty, int xMode, int yMode, bool fit);
// Scales the length and the origin of both axes by factor.
void ClusterPlotAxesScale(float factor);
// Puts every group back where it stood, and hidden as it was, when the plot was made.
void ClusterPlotRestore();

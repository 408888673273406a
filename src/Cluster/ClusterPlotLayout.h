// The group plot layout: groups placed by two aggregated property values.
#pragma once

#include <QString>

// Lays the groups out by the aggregated values of two properties.
void ClusterPlot(const QString& xProperty, const QString& yProperty, int xMode, int yMode, bool fit);
// Scales the length and the origin of both axes by factor.
void ClusterPlotAxesScale(float factor);
// Puts every group back where it stood, and hidden as it was, when the plot was made.
void ClusterPlotRestore();

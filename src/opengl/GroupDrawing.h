// Drawing of the groups: frames, grids, names and super-group backgrounds.
#pragma once

#include <cstdint>
#include <vector>

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

class ClusterClass;

// Group frames and names of the current view (the world pass's first pass).
void DrawClusterLabels();
// Its steps: fills or outlines with the destination, fixed and done markers;
// super groups with their backgrounds and frames; one super group's inner
// cells; the regular groups' grid lines (colour look) or cell tiles.
void DrawClusterFrames();
void DrawSuperClusters();
void DrawRootCluster(int group);
void DrawClusterGrid();
// The eight quads of a super group's frame inside an open run of quads.
void DrawNinePatch(const Vec3f& maxCorner, const Vec3f& minCorner, float cellWidth, float cellHeight);

// ---- geometry of the pass, free of GL

// Offsets k x cell for k = first, first + 1, ... while k x cell <= extent - 1.
int GridLineCount(float extent, float cell, int first);
// Grid segments over a world box, appended as pairs of points: vertical
// lines from the bottom (min z) to the top (max z), then horizontal ones from
// left to right; with borders the left and bottom edges are lines too.
void GridSegments(const Box3f& area, float cellWidth, float cellHeight, bool borders, std::vector<Vec3f>& out);

struct TexVertex {
    Vec3f p;
    float u = 0, v = 0;
};
// The frame's 32 vertices, four per quad: left, right, bottom and top
// edges, then the top-right, top-left, bottom-left and bottom-right corners,
// at the max corner's z.
void NinePatchQuads(const Vec3f& maxCorner, const Vec3f& minCorner, float cellWidth, float cellHeight,
                    TexVertex out[32]);

// A title is readable when its size over the camera distance exceeds 0.0035.
bool TitleShown(float labelSize, float distance);
// Space above the slots: content box top minus slot area top.
float GroupTopMargin(const ClusterClass& g);
// Where the title starts (world); the black-and-white look lifts it by the top margin.
Vec3f TitleOrigin(const ClusterClass& g, bool blackAndWhite);
// The done marker's loop around the title box, in the plane z = 0.
Box3f DoneLoopBox(const ClusterClass& g, bool blackAndWhite);
// The content box widened by a tenth of a cell on every side (world).
Box3f MarkerLoopBox(const ClusterClass& g);
// The grey of fixed groups at the tick, swinging between 0 and 1.
float FixedGroupPulse(uint32_t tick);

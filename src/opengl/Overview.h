// The flat overview, the minimap, the information panel, the preview box
// and the hover zoom.
#pragma once

void DrawOverview();
void DrawMiniMap();
void DrawInfoPanel();
void DrawPreviewBox();
// The hover-zoom history of the view under the mouse.
void DrawHoverZoom();

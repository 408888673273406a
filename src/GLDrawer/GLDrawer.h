// The scene host and its frame.
#pragma once

// Render pause: 1 while a popup, dialog or long operation is open.
extern int g_popupOpen;

// Size of one object cell in scene units.
extern float g_cellWidth;
extern float g_cellHeight;

// The scene host and its frame.
#pragma once

// Render pause: 1 while a popup, dialog or long operation is open.
extern int g_popupOpen;

#include "Preferences/Options.h"

DOptions g_dOptions;
opt g_opt;

bool& g_followCurrent = g_dOptions.followCurrent;
int& g_colored3DSlot = g_dOptions.colored3DSlot;
bool& g_clusterPlotOn = g_dOptions.clusterPlotOn;
bool& g_groupPlotOn = g_dOptions.groupPlotOn;
float& g_coloredOpacity = g_dOptions.coloredOpacity;
bool& g_logSuspended = g_opt.logSuspended;
bool& g_logPropertyEdits = g_opt.logPropertyEdits;
int& g_spreadSheetOn = g_opt.spreadSheetOn;
bool& g_packRandomOrder = g_opt.packRandomOrder;
bool& g_colorMode = g_opt.colorMode;

QMap<QString, QString> g_fontFiles;

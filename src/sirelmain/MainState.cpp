/*
 * Defines the destination-group and sort globals, with index -1 and no sort.
 */
#include "sirelmain/MainState.h"

QString g_destGroupProperty;
QString g_destGroupName;
QString g_destGroupLabel;
int g_destGroupIndex = -1;
QString g_sortProperty;
int g_sortDescending = 0;

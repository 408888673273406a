#include "Object/ObjectMoves.h"

bool g_homeGroupsChanged = false;

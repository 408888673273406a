#include "sirelmain/MainState.h"

QString g_destGroupProperty;

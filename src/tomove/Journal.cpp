#include "tomove/Journal.h"

QString g_noInfo = QStringLiteral("No_Info");

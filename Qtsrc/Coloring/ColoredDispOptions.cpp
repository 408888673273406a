#include "Coloring/ColoredDispOptions.h"

ColoredDispOptions g_colorOpts;

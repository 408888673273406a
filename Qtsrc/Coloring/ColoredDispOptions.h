// Colouring by property: the settings of the four colouring slots.
#pragma once

#include <QString>

struct ColoredDispOptions {
    QString property[4];  // property coloured by slot k; it also names label slot k
};

// The live settings of the current view.
extern ColoredDispOptions g_colorOpts;

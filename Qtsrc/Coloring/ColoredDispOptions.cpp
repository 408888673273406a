#include "Coloring/ColoredDispOptions.h"

ColoredDispOptions g_colorOpts;

// The containers are implicitly shared: copies are complete and cheap.
ColoredDispOptions::ColoredDispOptions() = default;
ColoredDispOptions::ColoredDispOptions(const ColoredDispOptions& other) = default;
ColoredDispOptions& ColoredDispOptions::operator=(const ColoredDispOptions& other) = default;
ColoredDispOptions::~ColoredDispOptions() = default;

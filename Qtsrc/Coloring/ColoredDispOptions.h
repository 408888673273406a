// Colouring by property: the settings of the four colouring slots.
#pragma once

#include <QColor>
#include <QString>
#include <QVector>

class QWidget;

// Values x with lo <= x < hi take the colour instead of the ramp's.
struct BarColorRange {
    double lo = 0;
    double hi = 0;
    QColor color;
};

// One stop of a colour ramp: 0 at vmin, 1 at vmax.
struct RampStop {
    double pos = 0;
    QColor color;
};

// Per slot k = 0..3; a new record is cleared: nothing active, no property,
// invalid colours, no bars or stops, 10 bins and the range 0..0.
struct ColoredDispOptions {
    ColoredDispOptions();
    ColoredDispOptions(const ColoredDispOptions& other);
    // Copies every field of every slot.
    ColoredDispOptions& operator=(const ColoredDispOptions& other);
    ~ColoredDispOptions();

    bool active[4] = {false, false, false, false};
    QString property[4];  // property coloured by slot k; it also names label slot k
    QColor color1[4];     // low end of the ramp
    QColor color2[4];     // high end
    QVector<BarColorRange> barColors[4];
    QVector<RampStop> rampStops[4];
    bool colorRamp[4] = {false, false, false, false};
    bool includeFiltered[4] = {false, false, false, false};
    int bins[4] = {10, 10, 10, 10};
    float vmin[4] = {0, 0, 0, 0};
    float vmax[4] = {0, 0, 0, 0};
};

// The live settings of the current view.
extern ColoredDispOptions g_colorOpts;

// Makes the settings (when not null) the current view's and recomputes the
// colours and labels of the slots.
void ColoredDispApply(const ColoredDispOptions* options);
// Recomputes the colours (and the 3D heights where they apply) of one slot
// from the current view's settings.
void ColoredDispApplySlot(int slot);

// The colouring dialog on the view's settings; OK copies its settings into
// options and gives true.
bool ColoredDialogRun(QWidget* window, ColoredDispOptions& options);

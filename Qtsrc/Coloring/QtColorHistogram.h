// The editor of one colouring slot: a histogram of the slot property's
// values painted with the slot's colour ramp, the ramp strip under it, a
// range slider that selects the coloured range vmin..vmax, and the controls
// of the bin count and of the count drawn at full height.  Bars may carry
// colours of their own (the slot's bar colour ranges).
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include "Coloring/ColoredDispOptions.h"

class ColorRamp;
class QGridLayout;
class QSlider;
class QSpinBox;
class QxtSpanSlider;

// The bin count of a slot is at most this (the bins spin box's maximum),
// whatever a stored record or the journal says.
constexpr int kMaxColorBins = 1000;

class myBarChartPlotter : public QWidget {
    Q_OBJECT
public:
    explicit myBarChartPlotter(QWidget* parent = nullptr);
    ~myBarChartPlotter() override;

    // Takes the values and the bin count (below 1 keeps the current one,
    // above kMaxColorBins is kMaxColorBins) and bins them over their whole
    // range.  Computes no geometry.
    void loadValues(int bins, const QVector<float>& values);
    void computeBins();
    // Bar positions and heights for the widget's size; nothing before the
    // first binning.
    void computeGeometry();
    // These do nothing before the chart has geometry.
    void rebin(int bins);
    void setVmin(float v);
    void setVmax(float v);
    void refresh();
    void setGradientStops(const QVector<RampStop>& stops);
    void applyBarColors(const QVector<BarColorRange>& ranges);
    QVector<BarColorRange> barColorRanges() const;
    bool hasGeometry() const { return !barX.isEmpty(); }
    // The bin under x (the hover rule), -1 for none.
    int binAt(int x) const;
    // The hover tip of a bin: its count, then "\n[lo,hi]".
    QString barTip(int bin) const;
    // The right edge of the last bar (with geometry).
    int barsRight() const;

    QVector<float> values;
    QVector<float> centres;
    QVector<float> counts;
    QVector<int> barX;
    QVector<int> barHeight;
    QVector<QColor> barColor;
    QVector<bool> barColored;
    float scaleX = 1, scaleY = 1;
    float dataMax = 1, dataMin = 0;
    float maxCount = 0;
    float vmin = 0, vmax = 1;
    float maxShown = 1;
    float binWidth = 0.1f;
    int bins = 10;
    QLinearGradient gradient;
    QVector<RampStop> stops;
    int hovered = -1;
    int pressX = 0;

signals:
    void barUpdated(float min, float max, float step, int firstbar, int lastbar);
    void addSlidersignal(int pos);
    void signalMaxFreq(float max);

public slots:
    void onRampChanged();
    void setbarColor(const QColor& c);
    void setData(QVector<float>& daty);
    void setMax(float max);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reportBars();
    void closeColorGrid();
    QPointer<QWidget> m_colorGrid;
};

class QtColorHistogram : public QWidget {
    Q_OBJECT
public:
    explicit QtColorHistogram(QWidget* parent = nullptr);
    ~QtColorHistogram() override;

    // Loads a slot: its bin count, values and stored range (equal bounds:
    // the whole data range).
    void loadValues(int bins, const QVector<float>& values, float vmin, float vmax);
    void replaceValues(const QVector<float>& values);
    int getBins() const;
    QVector<RampStop> getRampStops();
    QVector<BarColorRange> getBarColors() const;
    // Empty vectors change nothing.
    void setRampStops(const QVector<RampStop>& stops);
    void setBarColors(const QVector<BarColorRange>& ranges);
    // True once loadValues ran.
    bool loaded() const { return m_loaded; }

    myBarChartPlotter* plotter = nullptr;
    ColorRamp* ramp = nullptr;
    QxtSpanSlider* hSpan = nullptr;
    QSpinBox* binsSpin = nullptr;
    QSpinBox* capSpin = nullptr;
    QSlider* vSlider = nullptr;
    QGridLayout* gridLayout = nullptr;

signals:
    void color1Changed(const QColor& c);
    void color2Changed(const QColor& c);

public slots:
    void slidechanged(int v);
    void vslidechanged(int v);
    void setColor1(const QColor& c);
    void setColor2(const QColor& c);
    void toggleVisibility(int new_state);
    void changeMax(float f);
    void spanlowchanged(int v);
    void spanupchanged(int v);
    void spanReleased();
    float getVmin() const;
    float getVmax() const;

private:
    // The data value of a range handle; 1000 is the largest value exactly.
    float handleValue(int v) const;
    bool m_loaded = false;
};

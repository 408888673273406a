// The colour ramp strip under a histogram of the colouring dialog: a rounded
// bar painted with the ramp's gradient and one triangular handle per stop.
// A click on the bar adds a stop, a drag moves one (off either end deletes
// it), Delete removes the inner stop under the cursor, a double click or the
// handle's menu recolours it.  The first and last handles are the ramp's
// ends: they are never dragged or deleted.
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

#include "ColorPicker/ColorButton.h"
#include "Coloring/ColoredDispOptions.h"

// The tool tips' value format: |u| > 1000 without decimals, |u| < 1 with two
// significant digits, otherwise two decimals.
QString ColorValueText(double u);

// A colour button whose right-button press opens its colour menu; every
// other press is left to the widget behind it.
class myColorButton : public QSint::ColorButton {
    Q_OBJECT
public:
    explicit myColorButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// One handle of the ramp: a small triangle in the stop's colour.
class ColorSlider : public myColorButton {
    Q_OBJECT
public:
    ColorSlider(const QColor& color, QWidget* parent);

    QColor color;

public slots:
    // The stop's colour; the button's own colour is not touched.
    void setColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ColorRamp : public QWidget {
    Q_OBJECT
public:
    explicit ColorRamp(QWidget* parent = nullptr);
    ~ColorRamp() override;

    // Sorted by position; `selected` follows its handle.
    QVector<RampStop> getStops();
    // An empty vector changes nothing.
    void setStops(const QVector<RampStop>& stops);

    // Ordered by position except between a drag and the next sort.
    QList<QPair<double, ColorSlider*>> sliders;
    int selected = -1;
    int lastTouched = -1;
    bool liveUpdate = false;
    float min = 0, max = 1, step = 0.001f;
    int firstbar = 0, lastbar = 0;
    QRect rampRect;

signals:
    void rampChanged();
    // Emitted before a double-click recolouring.
    void updateSliderColorRequest(int index);
    // The first / last handle's colour was picked from its menu.
    void slider1Changed(const QColor& c);
    void slider2Changed(const QColor& c);

public slots:
    void setSliderColor(int index, const QColor& col);
    void onBarUpdated(float min, float max, float step, int firstbar, int lastbar);
    void addSlider(int posx);
    void setColor1(const QColor& c);
    void setColor2(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateRampRect();
    // Handle i at its position; dy is 2 after an add, drag or rebuild, 1
    // after a resize or a bar report.
    void place(int i, int dy);
    ColorSlider* newHandle(const QColor& color);
    void sortSliders();
    void removeHandle(int i);
    // The first inner handle whose geometry holds the point strictly inside.
    int innerHandleAt(const QPoint& p) const;
};

// The look of one plot item (a curve, a bar of a bar chart or a histogram),
// edited in a panel beside the plot or in a curve's context menu, and the
// small widgets the plot windows share: the rounded colour button, the
// clickable picture and the colour ramp new curves take their pen from.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QSize>
#include <QLabel>
#include <QWidget>

#include "ColorPicker/ColorButton.h"
#include "Math3D/Math3D.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotHistogram;
class QwtPlotItem;
class QwtPlotMultiBarChart;

// r, g, b in 0..1 for t in 0..1 (single precision, each clamped to 0..1).
Vec3f PlotRainbowColor(float t);

// A colour button whose icon is a rounded swatch.  Picking in its grid
// leaves the pop-up open (its user closes it), and "Choose Color..." emits
// colorChanged even for the colour it already had.
class qColorButton : public QSint::ColorButton {
    Q_OBJECT
public:
    explicit qColorButton(QWidget* parent);

public slots:
    void setColor(const QColor& colour);
    void oDialogButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawRoundedIcon();
};

// A picture that shows its pressed form while the mouse button is down.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QPixmap& pressed, const QPixmap& normal, QSize size = QSize(64, 64));
    explicit ClickLabel(QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize m_size{64, 64};
    QPixmap m_pressed;
    QPixmap m_normal;
};

// What setItem is given.
enum PlotOptionKind { LineCurve = 0, SymbolCurve = 1, BarChartBar = 2, HistogramItem = 3 };

class PlotOptionWidget : public QWidget {
    Q_OBJECT
public:
    // No parent; the caller shows it and owns it.
    explicit PlotOptionWidget(QwtPlot* plot);

    void buildPanel();
    // Rewires every control to the item; a kind outside 0..3 changes nothing.
    // The item must outlive the connections (the next setItem or the panel).
    void setItem(QwtPlotItem* item, int kind, int barIndex);

    QwtPlot* plot = nullptr;
    QLineEdit* titleEdit = nullptr;
    QPushButton* visibilityButton = nullptr;
    qColorButton* symbolFillButton = nullptr;
    qColorButton* lineColorButton = nullptr;
    qColorButton* symbolBorderButton = nullptr;
    QVBoxLayout* layout = nullptr;
    QWidget* symbolGrid = nullptr;
    QCheckBox* smoothBox = nullptr;
    QSlider* borderSlider = nullptr;
    QSlider* sizeSlider = nullptr;
    QSlider* widthSlider = nullptr;
    QWidget* borderRow = nullptr;
    QWidget* sizeRow = nullptr;
    QWidget* widthRow = nullptr;
    ClickLabel* symbolPictures[16] = {};

private:
    void setCurveItem(QwtPlotCurve* curve, int kind);
    void setBarItem(QwtPlotMultiBarChart* chart, int index);
    void setHistogramItem(QwtPlotHistogram* histogram);
    void dropItemConnections();
    template <class Sender, class Signal, class Slot>
    void wire(Sender* sender, Signal signal, Slot slot)
    {
        m_itemConnections << connect(sender, signal, this, slot);
    }
    void redraw();

    QList<QMetaObject::Connection> m_itemConnections;
};

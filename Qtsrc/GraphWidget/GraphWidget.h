// A plot window of two properties per curve; top level, and several may be
// open.  It first offers a line or a scatter plot, then holds the canvas
// with its option panel and a toolbar.  The main window keeps the open ones
// in a list and forwards selection, filtering and the look to them; each
// does nothing with them until its plot type is chosen.
#pragma once

#include <memory>

#include <QColor>
#include <QMainWindow>

class LinePlot;
class QLabel;
class QSlider;
class qColorButton;

namespace Ui {
class GraphWidgetw;
}

class GraphWidget : public QMainWindow {
    Q_OBJECT
public:
    explicit GraphWidget(QWidget* parent);
    ~GraphWidget() override;

    // After each filtering: the curves' unfiltered points are rebuilt.
    void RefreshCurves();
    // The colour look's colours of the object pictures; the canvas is not redrawn.
    void SetForegroundColor(const QColor& colour);
    void SetBackgroundColor(const QColor& colour);

    // Null until the plot type is chosen.
    LinePlot* canvas() const { return m_canvas; }
    QColor foregroundColor() const { return m_foreground; }
    QColor backgroundColor() const { return m_background; }
    // Edge of the object pictures in pixels: 0 (none), 64, 128, 256 or 512.
    int imageSize() const { return m_imageSize; }

    std::unique_ptr<Ui::GraphWidgetw> ui;
    QLabel* imageSizeLabel = nullptr;
    QSlider* imageSizeSlider = nullptr;
    qColorButton* backgroundButton = nullptr;
    qColorButton* foregroundButton = nullptr;

public slots:
    // Asks for two properties and adds their curve (the argument is not used).
    void loadXdata(bool);
    void on_actionOnly_selected_toggled(bool on);
    void on_actionOnly_unfiltered_toggled(bool on);
    void on_actionHelp_triggered();
    void selectObject(int object);
    void deSelectObject(int object);
    void clearSelectObject();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // 0 a line plot, 3 a scatter plot (Qwt's curve styles); once per window.
    void SetPlotType(int style);
    void ForegroundChosen(const QColor& colour);
    void BackgroundChosen(const QColor& colour);
    void ImageSizeMoved(int value);

    QColor m_foreground;
    QColor m_background;
    int m_imageSize = 128;
    LinePlot* m_canvas = nullptr;
};

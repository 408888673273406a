// A plot window of two properties; top level when it has no parent.  The main
// window keeps the open ones in a list and forwards selection, filtering and
// the look to them.
#pragma once

#include <QColor>
#include <QWidget>

class GraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraphWidget(QWidget* parent);
    ~GraphWidget() override;

    void RefreshCurves();
    void selectObject(int obj);
    void deSelectObject(int obj);
    void SetForegroundColor(const QColor& colour);
    void SetBackgroundColor(const QColor& colour);
};

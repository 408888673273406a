// Plot windows for the tests: a main window (the notices reach the open plot
// windows through it), objects with two numeric properties "X" and "Y" in one
// group, and plot windows opened through the graph command, their plot type
// chosen with a click and the axis question answered from a script.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QScopedPointer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include "GraphWidget/GraphWidget.h"
#include "GraphWidget/LinePlot.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "GraphWidget/plotCurve.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/TestSupport.h"

namespace graphtest {

// The axis question answered with the two properties.
inline ModalScript::Answer Axes(const QString& x, const QString& y)
{
    ModalScript::Answer answer;
    answer.fill = [x, y](QDialog* dialog) {
        auto* axes = static_cast<ClusterPlotUI*>(dialog);
        QListWidget* lists[2] = {axes->xList, axes->yList};
        for (int k = 0; k < 2; ++k) {
            const QList<QListWidgetItem*> items = lists[k]->findItems(k ? y : x, Qt::MatchExactly);
            lists[k]->setCurrentRow(-1);
            if (!items.isEmpty()) lists[k]->setCurrentItem(items.first());
        }
    };
    return answer;
}

inline QAction* Action(GraphWidget* plot, const char* name)
{
    return plot->findChild<QAction*>(QLatin1String(name));
}

// Clicks the window's line (style 0) or scatter (style 3) picture.
inline void ChoosePlotType(GraphWidget* plot, int style)
{
    auto* picture = plot->findChild<ClickLabel*>(style == 3 ? "scatterPicture" : "linePicture");
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton);
}

// A scatter plot window (the axis question cancelled) with one curve of
// the objects, x and y each object's place in the list.
inline GraphWidget* PlotWithCurve(QWidget* parent, const std::vector<int>& objects)
{
    auto* plot = new GraphWidget(parent);
    auto* picture = plot->findChild<ClickLabel*>("scatterPicture");
    if (picture) QTest::mouseClick(picture, Qt::LeftButton);
    if (!plot->canvas()) return plot;
    std::vector<float> values;
    for (size_t i = 0; i < objects.size(); ++i) values.push_back(float(i));
    plot->canvas()->addCurve("X", "Y", objects, values, values);
    return plot;
}

// The objects the window's first curve marks once this turn's notices are in.
inline QVector<int> Marked(GraphWidget* plot)
{
    ProcessEvents();
    QVector<int> out;
    if (!plot->canvas() || plot->canvas()->curves.isEmpty()) return out;
    for (const PointRef& r : plot->canvas()->curves.first()->selection) out << r.object;
    return out;
}

// The pixel of a plot value on the canvas, rounded as the curves round theirs.
inline QPoint Pixel(const LinePlot* plot, double x, double y)
{
    return QPoint(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)),
                  qRound(plot->canvasMap(QwtPlot::yLeft).transform(y)));
}

inline QVector<int> SelectedPoints(const plotCurve* curve)
{
    QVector<int> out;
    for (const PointRef& r : curve->selection) out << r.point;
    return out;
}

inline QVector<int> SelectedObjects(const plotCurve* curve)
{
    QVector<int> out;
    for (const PointRef& r : curve->selection) out << r.object;
    return out;
}

// Selected objects of the table, ascending.
inline QVector<int> TableSelection()
{
    QVector<int> out;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (g_objSelected[obj]) out << obj;
    return out;
}

// Mouse events as the window system delivers them (the buttons and
// modifiers held become the application's), through the event filters.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(w, &event);
}

// A left drag in steps of at most 10 pixels with the modifiers held.
inline void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    const QPoint d = to - from;
    const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 10);
    for (int i = 1; i <= steps; ++i)
        Mouse(w, QEvent::MouseMove, from + d * i / steps, Qt::NoButton, Qt::LeftButton, modifiers);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A click of the left button with the modifiers held.
inline void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

// The debug lines written while it lives.
class DebugLines {
public:
    DebugLines()
    {
        Current() = &lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg && Current()) Current()->append(text);
        });
    }
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    QStringList lines;

private:
    static QStringList*& Current()
    {
        static QStringList* current = nullptr;
        return current;
    }
    QtMessageHandler m_previous;
};

// Paint events of a widget while it lives.
class Paints : public QObject {
public:
    explicit Paints(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~Paints() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;

private:
    QWidget* m_widget;
};

class Test : public objtest::Test {
protected:
    // Ten objects, X = obj and Y = 10 * obj.
    void SetUp() override
    {
        objtest::Test::SetUp();
        window.reset(new SirelMain);
        MakeObjects(10);
    }
    void TearDown() override
    {
        for (GraphWidget* plot : QList<GraphWidget*>(window->plotWindows)) delete plot;
        ProcessEvents();
        window.reset();
        objtest::Test::TearDown();
    }

    void MakeObjects(int n)
    {
        clustertest::Start(n, "Cluster");
        for (int obj = 0; obj < n; ++obj) {
            g_objAttribs[size_t(obj)]["X"] = QString::number(obj);
            g_objAttribs[size_t(obj)]["Y"] = QString::number(10 * obj);
        }
        std::vector<int> all;
        for (int obj = 0; obj < n; ++obj) all.push_back(obj);
        objtest::Group("G", all);
        PropListRebuild();
    }

    // A plot window through the graph command, of the style, with a first
    // curve of x and y unless x is empty (the axis question cancelled).
    GraphWidget* OpenPlot(int style, const QString& x = "X", const QString& y = "Y")
    {
        window->on_actiongraph_triggered();
        GraphWidget* plot = window->plotWindows.last();
        if (!x.isEmpty()) ModalScript::Queue(Axes(x, y));
        ChoosePlotType(plot, style);
        ProcessEvents();
        return plot;
    }

    QScopedPointer<SirelMain> window;
};

}  // namespace graphtest

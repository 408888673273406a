/*
 * Holds the colour ramp for plot items and the slide-in panel that edits one plot item at a time,
 * together with its two helper widgets: a colour button and a picture that reacts to clicks.
 * buildPanel must run once before setItem, which does nothing until the layout exists. setItem
 * picks the editor for a line or symbol curve, one bar of a multi-bar chart, or a histogram. Each
 * editor first drops the previous item's connections, loads the item's values into the widgets,
 * and only then connects the widgets to lambdas. These lambdas change the item directly and replot
 * through redraw.
 */
#include "GraphWidget/PlotOptionWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <qwt_column_symbol.h>
#include <qwt_curve_fitter.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>
#include <qwt_plot_multi_barchart.h>
#include <qwt_symbol.h>

#include "ColorPicker/ColorGrid.h"
#include "sirelmain/ModalScript.h"

namespace {

// Removes the tool button's border and hides the arrow that marks its pop-up menu.
const char* const kColorButtonStyle =
    "QToolButton{border-width: 0px;border-style: solid;} QToolButton::menu-indicator{ image:none; }";

}  // namespace

// ---------------------------------------------------------------- colour ramp

Vec3f PlotRainbowColor(float t)
{
    // An approximation of 2π, so each channel runs one cosine period per unit of t in its own
    // frequency.
    const float k = 6.28318f;
    auto clamp = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    // Each channel is 0.5·cos(2π(a·t+b))+c. For t=0 this gives about (0.27, 0.07, 0.92), a blue.
    // Red can dip to -0.022 and is lifted to 0 by clamp, while green and blue already stay within
    // 0 to 1.
    const float r = 0.5f * std::cos(k * (0.688f * t + 0.318f)) + 0.478f;
    const float g = 0.5f * std::cos(k * (0.748f * t + 0.588f)) + 0.5f;
    const float b = 0.5f * std::cos(k * (0.748f * t + 0.908f)) + 0.5f;
    return Vec3f(clamp(r), clamp(g), clamp(b));
}

// ---------------------------------------------------------------- colour button

qColorButton::qColorButton(QWidget* parent) : QSint::ColorButton(parent)
{
    // The base keeps its grid and its dialog entry to itself: both are found
    // through the pop-up menu they live in.
    QMenu* popup = menu();
    // Goes through every entry of the base's pop-up menu, telling widget entries from plain
    // actions.
    for (QAction* action : popup->actions()) {
        if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
            // Every receiver of the grid's accepted signal is cut off, not only the base.
            if (auto* grid = qobject_cast<QSint::ColorGrid*>(holder->defaultWidget()))
                disconnect(grid, &QSint::ColorGrid::accepted, nullptr, nullptr);
        } else if (action->text() == QSint::ColorButton::tr("Choose Color...")) {
            // The dialog entry is found by its translated text and rerouted, so choosing a colour
            // there goes through oDialogButton instead of the base's handler.
            disconnect(action, &QAction::triggered, this, &QSint::ColorButton::onDialogButton);
            connect(action, &QAction::triggered, this, &qColorButton::oDialogButton);
        }
    }
}

void qColorButton::setColor(const QColor& colour)
{
    // The text the base last set for a colour is its text for that colour.
    if (colour == color() && text() == colorText(1, colour)) return;
    {
        // Stores colour, text and tool tip; the signal is ours to send.
        const QSignalBlocker quiet(this);
        QSint::ColorButton::setColor(colour);
    }
    // Redrawn after the base has stored the colour, because the swatch is painted from color().
    drawRoundedIcon();
    // Emitted once, here, while the base's own signal was blocked above.
    emit colorChanged(colour);
}

void qColorButton::oDialogButton()
{
    const QColor chosen = ModalScript::GetColor(nullptr, color(), QString());
    // An invalid colour from the dialog leaves the button unchanged.
    if (!chosen.isValid()) return;
    setColor(chosen);
    emit colorChanged(chosen);
}

void qColorButton::resizeEvent(QResizeEvent* event)
{
    // The base handles the resize first. The icon is then rebuilt for the current icon size.
    QToolButton::resizeEvent(event);
    drawRoundedIcon();
}

void qColorButton::drawRoundedIcon()
{
    const QSize size = iconSize();
    // Nothing is drawn when the icon size has no area.
    if (size.isEmpty()) return;
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    paintSwatch(swatch, color());
    // The swatch becomes the brush of a square as wide as its longer side. A non-square swatch
    // therefore repeats as a tiled texture along its shorter side, and the corners are rounded
    // with a radius of 7 pixels.
    const int side = std::max(swatch.width(), swatch.height());
    QPixmap rounded(side, side);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(swatch));
    painter.drawRoundedRect(rounded.rect(), 7, 7);
    painter.end();
    setIcon(QIcon(rounded));
}

// ---------------------------------------------------------------- clickable picture

ClickLabel::ClickLabel(const QPixmap& pressed, const QPixmap& normal, QSize size)
    : QLabel(nullptr),
      m_size(size),
      m_pressed(pressed.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)),
      m_normal(normal.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation))
{
    // Both pictures were scaled to the exact size, ignoring their aspect ratio, so a 20×10 picture
    // is stretched to 16×16.
    setPixmap(m_normal);
}

// This constructor leaves both pictures empty, so pressing shows an empty pixmap.
ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {}

void ClickLabel::mousePressEvent(QMouseEvent*)
{
    // The click is reported on the press, not on the release. The pressed picture shows until the
    // release restores the normal one.
    setPixmap(m_pressed);
    emit clicked();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent*)
{
    setPixmap(m_normal);
}

// ---------------------------------------------------------------- option panel

PlotOptionWidget::PlotOptionWidget(QwtPlot* plot) : QWidget(nullptr), plot(plot)
{
    // The panel is made without a parent.
    setObjectName(QStringLiteral("options"));
}

namespace {

qColorButton* PanelColorButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new qColorButton(parent);
    button->setObjectName(QLatin1String(name));
    // Picks come from the colour grid, with an entry that opens the dialog.
    button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QLatin1String(kColorButtonStyle));
    button->setIconSize(QSize(24, 24));
    button->adjustSize();
    button->setText(text);
    return button;
}

QWidget* SliderRow(QWidget* parent, const QString& label, int low, int high, QSlider*& slider)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    // The new slider is passed back through the reference so the caller keeps it.
    slider = new QSlider(Qt::Horizontal, row);
    slider->setRange(low, high);
    layout->addWidget(slider);
    return row;
}

}  // namespace

void PlotOptionWidget::buildPanel()
{
    // The layout pointer guards against building twice: a second call returns at once.
    if (layout) return;
    titleEdit = new QLineEdit(this);
    titleEdit->setStyleSheet(QStringLiteral("border-width: 2px;border-style: solid;"));
    visibilityButton = new QPushButton(this);

    lineColorButton = PanelColorButton(this, "linecolorbutton", tr("Line"));
    symbolFillButton = PanelColorButton(this, "symbfillButton", tr("Symbol fill"));
    symbolBorderButton = PanelColorButton(this, "symbborderbutton", tr("Symbol Border"));

    symbolGrid = new QWidget(this);
    auto* grid = new QGridLayout(symbolGrid);
    for (int k = 0; k < 16; ++k) {
        QPixmap picture(16, 16);
        picture.fill(QColor(0, 0, 0, 0));
        // Style k-1 makes picture 0 the empty style (QwtSymbol::NoSymbol is -1), and pictures 1 to
        // 15 are styles 0 to 14. The same k-1 is applied when a picture is clicked.
        QwtSymbol symbol(QwtSymbol::Style(k - 1), QBrush(Qt::yellow), QPen(Qt::red), QSize(12, 12));
        QPainter painter(&picture);
        symbol.drawSymbol(&painter, QRectF(0, 0, 16, 16));
        painter.end();
        // The pressed and normal pictures are the same, so a press shows no visible change.
        symbolPictures[k] = new ClickLabel(picture, picture, QSize(16, 16));
        // Row k%4 and column 4·(k/4) form four columns at 0, 4, 8 and 12. For example, k=5 goes to
        // row 1, column 4.
        grid->addWidget(symbolPictures[k], k % 4, 4 * (k / 4), Qt::AlignCenter);
    }

    widthRow = SliderRow(this, tr("Width"), 1, 10, widthSlider);
    sizeRow = SliderRow(this, tr("Size"), 1, 10, sizeSlider);
    // The extra value -1 does not set a width: it paints the symbol outline in its fill colour.
    borderRow = SliderRow(this, tr("Border"), -1, 10, borderSlider);
    smoothBox = new QCheckBox(tr("Smooth curve"), this);

    layout = new QVBoxLayout(this);
    layout->addWidget(titleEdit);
    layout->addWidget(visibilityButton);
    layout->addWidget(lineColorButton);
    layout->addWidget(symbolBorderButton);
    layout->addWidget(symbolFillButton);
    layout->addWidget(symbolGrid);
    layout->addWidget(borderRow);
    layout->addWidget(sizeRow);
    layout->addWidget(widthRow);
    layout->addWidget(smoothBox);
    layout->addStretch(2);
}

void PlotOptionWidget::setItem(QwtPlotItem* item, int kind, int barIndex)
{
    // A null item, or a panel not yet built, is ignored.
    if (!item || !layout) return;
    switch (kind) {
    case LineCurve:
    case SymbolCurve:
        // The cast guards against a kind that does not match the item. On a mismatch nothing is
        // shown or rewired.
        if (auto* curve = dynamic_cast<QwtPlotCurve*>(item)) setCurveItem(curve, kind);
        break;
    case BarChartBar:
        if (auto* chart = dynamic_cast<QwtPlotMultiBarChart*>(item)) setBarItem(chart, barIndex);
        break;
    case HistogramItem:
        if (auto* histogram = dynamic_cast<QwtPlotHistogram*>(item)) setHistogramItem(histogram);
        break;
    default:
        break;
    }
}

void PlotOptionWidget::dropItemConnections()
{
    // Cuts every connection kept for the previous item, so its lambdas stop editing it.
    for (const QMetaObject::Connection& c : m_itemConnections) disconnect(c);
    m_itemConnections.clear();
}

void PlotOptionWidget::redraw()
{
    // Without a plot, edits take effect but are not redrawn.
    if (plot) plot->replot();
}

namespace {

// A new symbol for a curve, which owns it.
QwtSymbol* SymbolLike(int style, const QBrush& brush, const QPen& pen, const QSize& size)
{
    // A fresh symbol each time, because the curve takes ownership of the symbol it is given and
    // replaces the old one.
    return new QwtSymbol(QwtSymbol::Style(style), brush, pen, size);
}

int StyleOf(const QwtSymbol* s) { return s ? int(s->style()) : int(QwtSymbol::NoSymbol); }
QBrush BrushOf(const QwtSymbol* s) { return s ? s->brush() : QBrush(); }
QPen PenOf(const QwtSymbol* s) { return s ? s->pen() : QPen(); }
// A curve without a symbol is read as style NoSymbol, an empty brush and pen, and a size of 4×4.
QSize SizeOf(const QwtSymbol* s) { return s ? s->size() : QSize(4, 4); }

}  // namespace

void PlotOptionWidget::setCurveItem(QwtPlotCurve* curve, int kind)
{
    // Dropped first so that loading this curve's values into the buttons below reaches no lambda
    // of the previous item.
    dropItemConnections();
    // Line colour, width and smoothing apply only to line curves, so they are hidden for
    // symbol-only curves.
    const bool line = kind == LineCurve;
    lineColorButton->setVisible(line);
    widthRow->setVisible(line);
    smoothBox->setVisible(line);
    // A bar or histogram shown earlier hid these.
    for (QWidget* w : {static_cast<QWidget*>(symbolGrid), static_cast<QWidget*>(symbolFillButton),
                       static_cast<QWidget*>(symbolBorderButton), borderRow, sizeRow})
        w->setVisible(true);

    titleEdit->setText(curve->title().text());
    // The lambdas hold the raw curve pointer until the next setItem drops them.
    wire(titleEdit, &QLineEdit::textChanged, [curve](const QString& text) { curve->setTitle(text); });

    visibilityButton->setText(curve->isVisible() ? tr("Hide") : tr("Show"));
    wire(visibilityButton, &QPushButton::clicked, [this, curve] {
        curve->setVisible(!curve->isVisible());
        redraw();
    });

    const QwtSymbol* symbol = curve->symbol();
    // The base's setColor also writes the colour as button text, so the labels are set again below
    // and in each lambda.
    lineColorButton->setColor(curve->pen().color());
    symbolFillButton->setColor(BrushOf(symbol).color());
    symbolBorderButton->setColor(PenOf(symbol).color());
    lineColorButton->setText(tr("Line"));
    symbolFillButton->setText(tr("Symbol fill"));
    symbolBorderButton->setText(tr("Symbol Border"));
    wire(lineColorButton, &qColorButton::colorChanged, [this, curve](const QColor& c) {
        QPen pen = curve->pen();
        pen.setColor(c);
        curve->setPen(pen);
        lineColorButton->setText(tr("Line"));
        redraw();
    });
    wire(symbolFillButton, &qColorButton::colorChanged, [this, curve](const QColor& c) {
        // The old symbol is read before setSymbol replaces it, because s no longer points to a
        // live symbol after that call.
        const QwtSymbol* s = curve->symbol();
        QBrush brush = BrushOf(s);
        brush.setColor(c);
        curve->setSymbol(SymbolLike(StyleOf(s), brush, PenOf(s), SizeOf(s)));
        symbolFillButton->setText(tr("Symbol fill"));
        redraw();
    });
    wire(symbolBorderButton, &qColorButton::colorChanged, [this, curve](const QColor& c) {
        const QwtSymbol* s = curve->symbol();
        QPen pen = PenOf(s);
        pen.setColor(c);
        curve->setSymbol(SymbolLike(StyleOf(s), BrushOf(s), pen, SizeOf(s)));
        symbolBorderButton->setText(tr("Symbol Border"));
        redraw();
    });

    for (int k = 0; k < 16; ++k)
        wire(symbolPictures[k], &ClickLabel::clicked, [this, curve, k] {
            const QwtSymbol* s = curve->symbol();
            curve->setSymbol(SymbolLike(k - 1, BrushOf(s), PenOf(s), SizeOf(s)));
            redraw();
        });

    {
        // Loading the current values sends no valueChanged. A value outside a slider's range is
        // clamped: a pen width of 0 shows as 1, but the curve keeps 0 until the slider moves.
        const QSignalBlocker a(widthSlider), b(sizeSlider), c(borderSlider);
        widthSlider->setValue(curve->pen().width());
        sizeSlider->setValue(SizeOf(symbol).width());
        borderSlider->setValue(PenOf(symbol).width());
    }
    wire(widthSlider, &QSlider::valueChanged, [this, curve](int v) {
        QPen pen = curve->pen();
        pen.setWidth(v);
        curve->setPen(pen);
        redraw();
    });
    wire(sizeSlider, &QSlider::valueChanged, [this, curve](int v) {
        const QwtSymbol* s = curve->symbol();
        curve->setSymbol(SymbolLike(StyleOf(s), BrushOf(s), PenOf(s), QSize(v, v)));
        redraw();
    });
    wire(borderSlider, &QSlider::valueChanged, [this, curve](int v) {
        const QwtSymbol* s = curve->symbol();
        QPen pen = PenOf(s);
        if (v < 0) {
            // The outline in the fill colour, as thin as it gets.
            pen.setColor(BrushOf(s).color());
            pen.setWidth(0);
        } else {
            // Going back to 0 or more keeps the fill colour taken at -1 as the border colour,
            // until the border button sets another.
            pen.setWidth(v);
        }
        curve->setSymbol(SymbolLike(StyleOf(s), BrushOf(s), pen, SizeOf(s)));
        redraw();
    });

    {
        const QSignalBlocker quiet(smoothBox);
        smoothBox->setChecked(curve->testCurveAttribute(QwtPlotCurve::Fitted));
    }
    wire(smoothBox, &QCheckBox::toggled, [this, curve](bool on) {
        curve->setCurveAttribute(QwtPlotCurve::Fitted, on);
        // A new spline fitter is made on each switch-on. Switching off only clears the attribute
        // and leaves the fitter in place.
        if (on) curve->setCurveFitter(new QwtSplineCurveFitter);
        redraw();
    });
}

namespace {

QwtColumnSymbol* BarSymbol(QwtColumnSymbol::Style style, const QColor& colour)
{
    auto* symbol = new QwtColumnSymbol(style);
    symbol->setLineWidth(2);
    symbol->setFrameStyle(QwtColumnSymbol::Raised);
    // QPalette built from one colour uses it as the Button colour, which BarColour reads back.
    symbol->setPalette(QPalette(colour));
    return symbol;
}

QColor BarColour(const QwtColumnSymbol* symbol)
{
    // A bar without a symbol gives an invalid colour.
    return symbol ? symbol->palette().color(QPalette::Button) : QColor();
}

}  // namespace

void PlotOptionWidget::setBarItem(QwtPlotMultiBarChart* chart, int index)
{
    dropItemConnections();
    for (QWidget* w : {borderRow, widthRow, static_cast<QWidget*>(smoothBox), symbolGrid,
                       static_cast<QWidget*>(symbolFillButton), static_cast<QWidget*>(symbolBorderButton)})
        w->setVisible(false);
    sizeRow->setVisible(true);
    lineColorButton->setVisible(true);

    const QList<QwtText> titles = chart->barTitles();
    // An index outside the chart's titles shows an empty title, and the matching lambda then
    // changes nothing.
    titleEdit->setText(index >= 0 && index < titles.size() ? titles[index].text() : QString());
    wire(titleEdit, &QLineEdit::textChanged, [chart, index](const QString& text) {
        QList<QwtText> all = chart->barTitles();
        if (index < 0 || index >= all.size()) return;
        all[index] = QwtText(text);
        chart->setBarTitles(all);
        // The edited bar title also becomes the chart's own title.
        chart->setTitle(text);
    });

    auto shown = [chart, index] {
        const QwtColumnSymbol* s = static_cast<const QwtPlotMultiBarChart*>(chart)->symbol(index);
        // A bar counts as shown when it has a symbol whose style is not NoStyle. The visibility
        // lambda checks this again on each click.
        return s && s->style() != QwtColumnSymbol::NoStyle;
    };
    visibilityButton->setText(shown() ? tr("Hide") : tr("Show"));
    wire(visibilityButton, &QPushButton::clicked, [this, chart, index, shown] {
        // The colour is read before setSymbol replaces the bar's symbol, so toggling keeps the
        // bar's colour.
        const QColor colour = BarColour(static_cast<const QwtPlotMultiBarChart*>(chart)->symbol(index));
        chart->setSymbol(index, BarSymbol(shown() ? QwtColumnSymbol::NoStyle : QwtColumnSymbol::Box, colour));
        redraw();
    });

    lineColorButton->setColor(BarColour(static_cast<const QwtPlotMultiBarChart*>(chart)->symbol(index)));
    lineColorButton->setText(tr("Color"));
    wire(lineColorButton, &qColorButton::colorChanged, [this, chart, index](const QColor& c) {
        // A colour change always uses Box, so it also shows a hidden bar again.
        chart->setSymbol(index, BarSymbol(QwtColumnSymbol::Box, c));
        lineColorButton->setText(tr("Color"));
        redraw();
    });

    {
        const QSignalBlocker quiet(sizeSlider);
        // The size slider edits the chart's spacing here. Spacing beyond 1 to 10 is shown clamped.
        sizeSlider->setValue(chart->spacing());
    }
    wire(sizeSlider, &QSlider::valueChanged, [this, chart](int v) {
        chart->setSpacing(v);
        redraw();
    });
}

void PlotOptionWidget::setHistogramItem(QwtPlotHistogram* histogram)
{
    dropItemConnections();
    for (QWidget* w : {borderRow, sizeRow, widthRow, static_cast<QWidget*>(smoothBox), symbolGrid,
                       static_cast<QWidget*>(symbolFillButton), static_cast<QWidget*>(symbolBorderButton)})
        w->setVisible(false);
    lineColorButton->setVisible(true);

    titleEdit->setText(histogram->title().text());
    wire(titleEdit, &QLineEdit::textChanged, [histogram](const QString& text) { histogram->setTitle(text); });
    visibilityButton->setText(histogram->isVisible() ? tr("Hide") : tr("Show"));
    wire(visibilityButton, &QPushButton::clicked, [this, histogram] {
        histogram->setVisible(!histogram->isVisible());
        redraw();
    });

    lineColorButton->setColor(histogram->brush().color());
    lineColorButton->setText(tr("Color"));
    wire(lineColorButton, &qColorButton::colorChanged, [this, histogram](QColor c) {
        // Every chosen colour gets alpha 180, leaving the histogram partly see-through.
        c.setAlpha(180);
        histogram->setBrush(QBrush(c, Qt::SolidPattern));
        lineColorButton->setText(tr("Color"));
        redraw();
    });
}

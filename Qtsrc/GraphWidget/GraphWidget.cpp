/*
 * Builds and runs one plot window. Until a plot type is picked, the window shows two pictures.
 * Clicking one creates the LinePlot canvas, puts the plot page in place with the option panel
 * beside it, enables the plot actions and asks for the first curve. The toolbar's size slider and
 * colour buttons keep their values in the window's own members and copy them into the canvas's
 * thumbnail fields whenever a canvas exists, so a canvas made later starts from them too. The
 * forwarding slots do nothing while the canvas is null, so the main window may call them on any
 * open window.
 */
#include "GraphWidget/GraphWidget.h"

#include <vector>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>

#include "GraphWidget/CurveTrackers.h"
#include "GraphWidget/LinePlot.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "Preferences/Options.h"
#include "sirelmain/MainServices.h"
#include "ui_GraphWidget.h"

namespace {

const char* const kColorButtonStyle =
    "QToolButton{border-width: 0px;border-style: solid;} QToolButton::menu-indicator{ image:none; }";

// Icon-only colour button for the toolbar. The stylesheet removes the border and the menu arrow,
// and InstantPopup opens the colour grid on the first click.
qColorButton* ToolbarColorButton(QWidget* parent, const char* name)
{
    auto* button = new qColorButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QLatin1String(kColorButtonStyle));
    button->setIconSize(QSize(16, 16));
    button->adjustSize();
    return button;
}

// A clickable picture shown at 64 by 64 pixels, built from the pressed image and the normal one at
// the resource paths given.
ClickLabel* PlotTypePicture(const char* pressed, const char* normal, const QString& tip)
{
    auto* label = new ClickLabel(QPixmap(QLatin1String(pressed)), QPixmap(QLatin1String(normal)), QSize(64, 64));
    label->setToolTip(tip);
    return label;
}

}  // namespace

GraphWidget::GraphWidget(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::GraphWidgetw>())
{
    // Closing the window deletes it, and with it the canvas, which is created as this window's
    // child.
    setAttribute(Qt::WA_DeleteOnClose);
    // A plot window never keeps the program running once the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);

    ui->setupUi(this);
    // The hidden menu and the plot menu are disabled and taken out of the menu bar here; nothing
    // in this file shows them again.
    for (QMenu* menu : {ui->menuHidden, ui->menuPlot}) {
        menu->setEnabled(false);
        menu->menuAction()->setVisible(false);
    }
    // The plot page stays hidden until SetPlotType makes it the central widget.
    ui->plotwidget->hide();
    connect(ui->actionClose, &QAction::triggered, this, &QWidget::close);

    ClickLabel* line =
        PlotTypePicture(":/plot/icons2/curve-line-on.png", ":/plot/icons2/curve-line.png", tr("Line plot"));
    ClickLabel* scatter =
        PlotTypePicture(":/plot/icons2/curve-scatter-on.png", ":/plot/icons2/curve-scatter.png", tr("Scatter plot"));
    line->setObjectName(QStringLiteral("linePicture"));
    scatter->setObjectName(QStringLiteral("scatterPicture"));
    ui->gridLayout->addWidget(line, 0, 0, Qt::AlignCenter);
    ui->gridLayout->addWidget(scatter, 0, 1, Qt::AlignCenter);
    // The numbers are the curve styles SetPlotType passes to the canvas: 0 for lines, 3 for a
    // scatter; SetPlotType ignores any click after the first.
    connect(line, &ClickLabel::clicked, this, [this] { SetPlotType(0); });
    connect(scatter, &ClickLabel::clicked, this, [this] { SetPlotType(3); });

    connect(ui->actionX, &QAction::triggered, this, &GraphWidget::loadXdata);

    QToolBar* bar = ui->mainToolBar;
    auto* sizeTitle = new QLabel(tr("Image size:"), bar);
    sizeTitle->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    sizeTitle->setAlignment(Qt::AlignVCenter);
    bar->addWidget(sizeTitle);
    // Starts at 128, which matches the slider's value 2 below and the default of m_imageSize; see
    // ImageSizeMoved for how slider steps map to sizes.
    imageSizeLabel = new QLabel(QStringLiteral("128"), bar);
    imageSizeLabel->setObjectName(QStringLiteral("imageSizeLabel"));
    imageSizeLabel->setAlignment(Qt::AlignVCenter);
    imageSizeLabel->setMinimumWidth(15);
    imageSizeLabel->setFixedSize(30, 15);
    bar->addWidget(imageSizeLabel);
    imageSizeSlider = new QSlider(Qt::Horizontal, bar);
    imageSizeSlider->setObjectName(QStringLiteral("imageSizeSlider"));
    // Five steps, 0 to 4: step 0 means no pictures, and each later step doubles the picture edge.
    imageSizeSlider->setRange(0, 4);
    imageSizeSlider->setValue(2);
    imageSizeSlider->setMaximumWidth(100);
    imageSizeSlider->setFixedHeight(15);
    imageSizeSlider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    bar->addWidget(imageSizeSlider);
    connect(imageSizeSlider, &QSlider::valueChanged, this, &GraphWidget::ImageSizeMoved);

    bar->addWidget(new QLabel(tr("Foreground:"), bar));
    foregroundButton = ToolbarColorButton(bar, "foregroundButton");
    bar->addWidget(foregroundButton);
    bar->addWidget(new QLabel(tr("Background:"), bar));
    backgroundButton = ToolbarColorButton(bar, "backgroundButton");
    bar->addWidget(backgroundButton);
    connect(foregroundButton, &qColorButton::colorChanged, this, &GraphWidget::ForegroundChosen);
    connect(backgroundButton, &qColorButton::colorChanged, this, &GraphWidget::BackgroundChosen);

    // A non-zero colour mode starts the pictures white on black, otherwise black on white; the
    // members are read back from the buttons so both agree from the start.
    const bool colourLook = g_colorMode != 0;
    foregroundButton->setColor(colourLook ? Qt::white : Qt::black);
    backgroundButton->setColor(colourLook ? Qt::black : Qt::white);
    m_foreground = foregroundButton->color();
    m_background = backgroundButton->color();

    // These actions need a canvas, so only SetPlotType enables them.
    for (QAction* action : {ui->actionX, ui->actionOnly_selected, ui->actionOnly_unfiltered})
        action->setEnabled(false);
    ui->menuOne_point_per_group->setEnabled(false);
}

GraphWidget::~GraphWidget() = default;

void GraphWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void GraphWidget::SetPlotType(int style)
{
    // Only the first choice counts; a window holds one canvas for good.
    if (m_canvas) return;
    m_canvas = new LinePlot(this);
    m_canvas->plotType = style;
    // The pictures' widget goes (Qt hides and deletes it).
    setCentralWidget(ui->plotwidget);
    m_canvas->initPlot();
    // The canvas takes the window's current picture size and colours, since the toolbar may have
    // changed them before the type was chosen.
    m_canvas->thumbnailSize = m_imageSize;
    m_canvas->thumbnailBackground = m_background;
    m_canvas->thumbnailForeground = m_foreground;
    // The canvas gets stretch 0 and the option panel stretch 1; the canvas keeps the panel hidden
    // until a legend entry is clicked.
    ui->horizontalLayout->addWidget(m_canvas, 0);
    ui->horizontalLayout->addWidget(m_canvas->optionPanel, 1);
    ui->plotwidget->show();
    for (QAction* action : {ui->actionX, ui->actionOnly_selected, ui->actionOnly_unfiltered})
        action->setEnabled(true);
    ui->menuOne_point_per_group->setEnabled(true);
    // Asks for the first curve at once; the argument is not used.
    loadXdata(true);
}

void GraphWidget::loadXdata(bool)
{
    // Without a canvas nothing is asked.
    if (!m_canvas) return;
    QString x, y;
    std::vector<int> objects;
    std::vector<float> xs, ys;
    // A false return from the query leaves the plot unchanged; on success the two names become the
    // axis titles and the vectors the new curve's points.
    if (!MainGraphAxesQuery(x, y, objects, xs, ys)) return;
    m_canvas->addCurve(x, y, objects, xs, ys);
    // Brings this window back to the front after the query.
    raise();
}

void GraphWidget::RefreshCurves()
{
    if (m_canvas) m_canvas->refreshCurves();
}

void GraphWidget::selectObject(int object)
{
    if (m_canvas) m_canvas->selectObject(object);
}

void GraphWidget::deSelectObject(int object)
{
    if (m_canvas) m_canvas->deSelectObject(object);
}

void GraphWidget::clearSelectObject()
{
    if (m_canvas) m_canvas->clearSelectObject();
}

void GraphWidget::on_actionOnly_selected_toggled(bool on)
{
    if (m_canvas) m_canvas->setOnlySelected(on);
}

void GraphWidget::on_actionOnly_unfiltered_toggled(bool on)
{
    if (m_canvas) m_canvas->setOnlyUnfiltered(on);
}

void GraphWidget::ForegroundChosen(const QColor& colour)
{
    // Keeps the member and the canvas in step, then hides the button's popup menu if it has one.
    m_foreground = colour;
    if (m_canvas) m_canvas->thumbnailForeground = colour;
    if (foregroundButton && foregroundButton->menu()) foregroundButton->menu()->hide();
}

void GraphWidget::BackgroundChosen(const QColor& colour)
{
    m_background = colour;
    if (m_canvas) m_canvas->thumbnailBackground = colour;
    if (backgroundButton && backgroundButton->menu()) backgroundButton->menu()->hide();
}

void GraphWidget::SetForegroundColor(const QColor& colour)
{
    // Called from outside the window: this sets the button too, then the same members that the
    // button's own signal sets.
    foregroundButton->setColor(colour);
    m_foreground = colour;
    if (m_canvas) m_canvas->thumbnailForeground = colour;
}

void GraphWidget::SetBackgroundColor(const QColor& colour)
{
    backgroundButton->setColor(colour);
    m_background = colour;
    if (m_canvas) m_canvas->thumbnailBackground = colour;
}

void GraphWidget::ImageSizeMoved(int value)
{
    // Slider step 0 gives 0 (no pictures); steps 1 to 4 give 1 << 6 up to 1 << 9, that is 64, 128,
    // 256 and 512. The member changes even without a canvas, so SetPlotType later passes on the
    // size chosen.
    m_imageSize = value == 0 ? 0 : 1 << (value + 5);
    if (!m_canvas) return;
    m_canvas->thumbnailSize = m_imageSize;
    imageSizeLabel->setText(QString::number(m_imageSize));
    // The offscreen buffer is resized to the picture edge only for a size that draws pictures; for
    // 0 it keeps its last size.
    if (m_imageSize != 0) PlotFboInit(m_imageSize, m_imageSize);
}

void GraphWidget::on_actionHelp_triggered()
{
    static const char* const lines[] = {
        QT_TR_NOOP("Pointer close to a point: show point coordinate"),
        QT_TR_NOOP("Left click and drag: Pan the graph view"),
        QT_TR_NOOP("Mousewheel on graph: zoom"),
        QT_TR_NOOP("Mousewheel on axis: zoom axis"),
        QT_TR_NOOP("Right Click on a curve point: Context menu to change visual "),
        QT_TR_NOOP("Left click on legend: menu to change visual"),
        QT_TR_NOOP("Hold Shift: Show a vertical line and curve coordinates on this line"),
        QT_TR_NOOP("Left click on a point: Select it "),
        QT_TR_NOOP("Shift + Left click on a point: Add/Remove to/from selection"),
        QT_TR_NOOP("Alt + Left click and drag: Rectangular selection of points"),
        QT_TR_NOOP("Alt + Shift + Left click and drag:  Add a Rectangular selection"),
        QT_TR_NOOP("Left click and drag in a rectangular selection: Move it"),
        QT_TR_NOOP("Left click and drag on a rectangular selection border: Resize it"),
        QT_TR_NOOP("\"New curve\": Add a new curve to the graph"),
        QT_TR_NOOP("\"Only selected\": Only display points that are selected"),
        QT_TR_NOOP("\"Only filtered in\": Only display points that are not filtered"),
    };
    QString text;
    // Each line is translated here at run time (QT_TR_NOOP only marks the strings for translation)
    // and ends with a newline.
    for (const char* line : lines) text += tr(line) + QLatin1Char('\n');
    text += QStringLiteral("\t\t");
    // Beside the plot, not in front of it: the window stays usable.
    auto* box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::NoButton, this);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // The box deletes itself when closed and does not block the window; Cancel is its only button.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

/*
 * Builds the split button and keeps its colour in one place. The menu holds a "No Color" action
 * that stays hidden, the colour grid inside a widget action, and a dialog action, and setPickMode
 * shows or hides the last two. setColor alone updates the colour, the swatch icon, the text and
 * the tooltip and emits colorChanged. colorChanged is wired to activated, so every change emits
 * both signals, while a click on the button part emits activated with the unchanged colour.
 */
#include "ColorPicker/ColorButton.h"

#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "ColorPicker/ColorGrid.h"
#include "sirelmain/ModalScript.h"

namespace QSint {

ColorButton::ColorButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QMenu* menu = new QMenu(this);
    setMenu(menu);

    m_grid = new ColorGrid(this);
    m_grid->setPickByDrag(false);
    // The grid picks on release and never by dragging. Its accepted signal then hides the menu, so
    // a single release inside the popup both sets the colour and closes it.
    m_grid->setClickMode(ColorGrid::CM_RELEASE);
    connect(m_grid, &ColorGrid::picked, this, &ColorButton::setColor);
    connect(m_grid, &ColorGrid::accepted, menu, &QMenu::hide);

    // The No Color icon is one grid cell square, so it lines up with the cells below it.
    QPixmap noColor(m_grid->cellSize(), m_grid->cellSize());
    paintSwatch(noColor, QColor());
    m_noColorAction = menu->addAction(QIcon(noColor), tr("No Color"));
    connect(m_noColorAction, &QAction::triggered, this, &ColorButton::onNoColorButton);
    m_noColorAction->setVisible(false);

    m_gridAction = new QWidgetAction(this);
    m_gridAction->setDefaultWidget(m_grid);
    menu->addAction(m_gridAction);

    m_dialogAction = menu->addAction(tr("Choose Color..."));
    connect(m_dialogAction, &QAction::triggered, this, &ColorButton::onDialogButton);

    connect(this, &ColorButton::colorChanged, this, &ColorButton::activated);
    connect(this, &QToolButton::clicked, this, &ColorButton::onClicked);

    // ButtonColorScheme returns a function-local static, so the stored pointer stays valid. Its
    // width of 12 turns autosizing off.
    setColorScheme(&ButtonColorScheme());
    // m_color starts as the invalid colour, so this call always differs from it and sets the text,
    // the tooltip and the icon.
    setColor(Qt::white);
    setPickMode(PM_COLORGRID_DIALOG);
}

void ColorButton::setPickMode(int mode)
{
    m_pickMode = mode;
    m_gridAction->setVisible(mode == PM_COLORGRID || mode == PM_COLORGRID_DIALOG);
    m_dialogAction->setVisible(mode == PM_COLORDIALOG || mode == PM_COLORGRID_DIALOG);
    // The No Color action is hidden in every pick mode.
    m_noColorAction->setVisible(false);
}

void ColorButton::setColorScheme(const ColorScheme* scheme)
{
    if (!scheme) return;
    m_scheme = scheme;
    if (scheme->width <= 0) {
        m_grid->setAutoSize(true);
    } else {
        m_grid->setAutoSize(false);
        m_grid->setWidthInCells(scheme->width);
    }
    m_grid->setScheme(&scheme->colors);
}

int ColorButton::cellSize() const
{
    return m_grid->cellSize();
}

void ColorButton::setCellSize(int size)
{
    m_grid->setCellSize(size);
}

void ColorButton::setColor(const QColor& color)
{
    // The call returns early only when both the colour and the shown text are unchanged. If the
    // text was changed elsewhere, the same colour is applied and emitted again.
    if (color == m_color && text() == m_nameText) return;
    m_color = color;
    updateIcon();
    m_nameText = colorText(m_textMode, color);
    setText(m_nameText);
    // The default tooltip mode 3 shows a scheme colour that has a keyword name as, for example,
    // "red (#ff0000)".
    if (m_toolTipMode != 0) setToolTip(colorText(m_toolTipMode, color));
    emit colorChanged(color);
}

void ColorButton::onNoColorButton()
{
    setColor(QColor());
}

void ColorButton::onDialogButton()
{
    // An invalid result means the dialog was cancelled, and the button keeps its colour.
    const QColor chosen = ModalScript::GetColor(this, m_color, QString());
    if (!chosen.isValid()) return;
    setColor(chosen);
    // This emits even when setColor returned early for an unchanged colour, so a confirmed dialog
    // always notifies listeners.
    emit colorChanged(chosen);
}

void ColorButton::onClicked()
{
    emit activated(m_color);
}

void ColorButton::paintSwatch(QPixmap& pixmap, const QColor& color)
{
    QPainter p(&pixmap);
    // The rectangle is shrunk by one pixel so that the outline's right and bottom edges fall
    // inside the pixmap.
    const QRect r = pixmap.rect().adjusted(0, 0, -1, -1);
    if (color.isValid()) {
        p.setPen(palette().color(QPalette::Shadow));
        p.setBrush(color);
        p.drawRect(r);
    } else {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(Qt::red);
        p.drawLine(r.topLeft(), r.bottomRight());
    }
}

QString ColorButton::colorText(int mode, const QColor& color) const
{
    if (!color.isValid()) return tr("None");
    const QString hex = color.name();
    // Without a scheme the name is the hex name, and the scheme's colorName falls back to hex for
    // values it does not name.
    const QString name = m_scheme ? m_scheme->colorName(color) : hex;
    switch (mode) {
    case 1: return name;
    case 2: return hex;
    case 3: return name == hex ? name : name + " (" + hex + ")";
    // Mode 0 or any unknown mode gives empty text. A tooltip mode of 0 skips the tooltip
    // altogether.
    default: return QString();
    }
}

void ColorButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    updateIcon();
}

void ColorButton::updateIcon()
{
    const QSize size = iconSize();
    // The icon size can be empty before layout; the icon is built once resizeEvent runs.
    if (size.isEmpty()) return;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    paintSwatch(pixmap, m_color);
    setIcon(QIcon(pixmap));
}

}  // namespace QSint

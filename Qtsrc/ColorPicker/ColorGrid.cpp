/*
 * Keeps the whole grid pre-rendered in m_picture and paints only the highlight frame over it.
 * redraw rebuilds the pixmap whenever the cell size, the width or the list changes. Mouse moves
 * and arrow keys turn a position into a list index through index(), store it with setHighlight,
 * which also caches that cell's colour, and emit highlighted. pick() hands on the cached colour
 * through picked and then accepted. The list is borrowed and starts as GridColors.
 */
#include "ColorPicker/ColorGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace QSint {

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent), m_colors(&GridColors())
{
    redraw();
    setMouseTracking(true);
}

QSize ColorGrid::sizeHint() const
{
    // Each cell takes cellSize plus a one-pixel gap, and 3 pixels go to the frame. With the
    // defaults, 32 cells of 12 pixels give 32·13+3 = 419 pixels wide, and 746 colours need 24
    // rows, giving 24·13+3 = 315 pixels high.
    return QSize(m_widthInCells * (m_cellSize + 1) + 3, rowCount() * (m_cellSize + 1) + 3);
}

QSize ColorGrid::minimumSizeHint() const
{
    return sizeHint();
}

void ColorGrid::setCellSize(int size)
{
    // Sizes below 8, including negative ones, become 8.
    m_cellSize = std::max(size, 8);
    redraw();
}

void ColorGrid::setWidthInCells(int width)
{
    // The width is kept at least 1, so the divisions in rowCount, index and redraw never divide by
    // zero.
    m_widthInCells = width <= 0 ? 1 : width;
    redraw();
}

void ColorGrid::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on && m_colors) {
        // Autosizing makes the grid roughly square, with width floor(√count); for example 48
        // colours become 6 wide and 8 rows. Turning it off keeps the last width.
        m_widthInCells = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(m_colors->size()))));
        redraw();
    }
}

void ColorGrid::setScheme(const ColorList* colors)
{
    if (!colors) return;
    m_colors = colors;
    // The old index may lie past the end of the new list, so the highlight is cleared.
    setHighlight(-1);
    if (m_autoSize) m_widthInCells = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(colors->size()))));
    redraw();
    update();
}

int ColorGrid::rowCount() const
{
    if (!m_colors) return 0;
    // This is division rounded up: 48 colours 12 wide give 4 rows, and 50 give 5.
    return (m_colors->size() + m_widthInCells - 1) / m_widthInCells;
}

int ColorGrid::index(int row, int column) const
{
    // Negative cells arise from a drag that left the widget on the left or top.
    if (!m_colors || row < 0 || column < 0 || column >= m_widthInCells) return -1;
    const int i = row * m_widthInCells + column;
    // The empty cells of a short last row give -1, as do cells outside the grid.
    return i < m_colors->size() ? i : -1;
}

// Keeps the highlighted colour in step with the index even when no paint
// follows (a hidden grid).
void ColorGrid::setHighlight(int i)
{
    m_highlight = i;
    // An index out of range caches the invalid colour, which the press and release handlers read
    // as nothing to pick.
    m_hlColor = (m_colors && i >= 0 && i < m_colors->size()) ? m_colors->at(i) : QColor();
}

void ColorGrid::redraw()
{
    m_picture = QPixmap(sizeHint());
    QPainter p(&m_picture);
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(palette().base());
    p.drawRect(m_picture.rect().adjusted(0, 0, -1, -1));
    if (m_colors) {
        const int step = m_cellSize + 1;
        const int count = m_colors->size();
        for (int i = 0; i < count; ++i) {
            const int r = i / m_widthInCells, c = i % m_widthInCells;
            // Cell i sits at row i/width and column i%width, 2 pixels inside the frame. With
            // 12-pixel cells in a 12-wide grid, index 13 lands at (15, 15).
            p.fillRect(2 + c * step, 2 + r * step, m_cellSize, m_cellSize, m_colors->at(i));
        }
    }
    p.end();
    // A new pixmap size changes sizeHint, so the layout is told to recompute.
    updateGeometry();
    update();
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().brush(QPalette::Button));
    p.drawPixmap(0, 0, m_picture);
    // The highlighted colour is re-read in case the list changed while the index stayed the same.
    setHighlight(m_highlight);
    if (m_highlight >= 0 && m_hlColor.isValid()) {
        const int step = m_cellSize + 1;
        p.setPen(QPen(palette().brush(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // The frame is placed from m_row and m_column, not from the index, so every path that sets
        // the highlight must keep all three in step.
        p.drawRect(step * m_column + 1, step * m_row + 1, step, step);
    }
}

void ColorGrid::pick()
{
    m_pickedColor = m_hlColor;
    emit picked(m_pickedColor);
    emit accepted();
}

void ColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    m_lastPos = event->pos();
    const int step = m_cellSize + 1;
    // Negative coordinates are mapped to -1 explicitly, because integer division truncates toward
    // zero: x = -5 would otherwise give column 0.
    m_row = m_lastPos.y() < 0 ? -1 : m_lastPos.y() / step;
    m_column = m_lastPos.x() < 0 ? -1 : m_lastPos.x() / step;
    const int i = index(m_row, m_column);
    // Staying on the same cell causes no repaint and no signals, and the tooltip stays shown.
    if (i == m_highlight) return;
    setHighlight(i);
    repaint();
    QToolTip::hideText();
    if (i < 0) return;
    emit highlighted(m_hlColor);
    QToolTip::showText(event->globalPos(), m_hlColor.name(), this);
    // A drag pick emits picked but not accepted, so a surrounding menu stays open while the
    // pointer moves.
    if (m_pickByDrag && (event->buttons() & Qt::LeftButton)) {
        m_pickedColor = m_hlColor;
        emit picked(m_pickedColor);
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus()) setFocus();
    // A press picks only in CM_PRESS mode, and the release handler picks only in CM_RELEASE mode.
    // An invalid cached colour means the pointer is not over a cell.
    if (event->button() == Qt::LeftButton && m_clickMode == CM_PRESS && m_hlColor.isValid()) pick();
}

void ColorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (!hasFocus()) setFocus();
    if (event->button() == Qt::LeftButton && m_clickMode == CM_RELEASE && m_hlColor.isValid()) pick();
}

void ColorGrid::leaveEvent(QEvent*)
{
    QToolTip::hideText();
    if (m_highlight >= 0) {
        setHighlight(-1);
        update();
    }
}

void ColorGrid::keyPressEvent(QKeyEvent* event)
{
    QToolTip::hideText();
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        emit rejected();
        return;
    }
    if (key == Qt::Key_Return) {
        if (m_highlight >= 0) pick();
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!m_colors || m_colors->isEmpty()) return;

    const int last = m_colors->size() - 1;
    const int rows = rowCount();
    int i;
    // With no highlight, any arrow key starts at the first cell.
    if (m_highlight < 0) {
        i = 0;
    } else {
        int row = m_highlight / m_widthInCells;
        int column = m_highlight % m_widthInCells;
        switch (key) {
        case Qt::Key_Left:
            // Moving left past column 0 goes to the end of the previous row. Moving left from the
            // first cell gives -1, which wraps to the last colour.
            if (--column < 0) {
                column = m_widthInCells - 1;
                --row;
            }
            i = index(row, column);
            if (i < 0) i = last;
            break;
        case Qt::Key_Right:
            if (++column >= m_widthInCells) {
                column = 0;
                ++row;
            }
            i = index(row, column);
            if (i < 0) i = 0;
            break;
        case Qt::Key_Up:
            // Moving up from the top row goes to the bottom of the previous column, one row higher
            // if that column is short. With 50 colours 12 wide, up from index 5 tries row 4,
            // column 4 (index 52, past the end), so it lands on index 40.
            if (--row < 0) {
                row = rows - 1;
                --column;
                if (column >= 0 && index(row, column) < 0) --row;  // short last row
            }
            i = index(row, column);
            if (i < 0) i = last;
            break;
        default:  // Down
            // Moving down past the bottom, or onto an empty cell, goes to the top of the next
            // column. With 50 colours 12 wide, down from index 40 gives index 5, and moving past
            // the last column wraps to index 0.
            if (++row >= rows || index(row, column) < 0) {
                row = 0;
                ++column;
            }
            i = index(row, column);
            if (i < 0) i = 0;
            break;
        }
    }
    // The row and column are recomputed from the index so that the painted frame follows the
    // keyboard.
    m_row = i / m_widthInCells;
    m_column = i % m_widthInCells;
    setHighlight(i);
    repaint();
    emit highlighted(m_hlColor);
}

}  // namespace QSint

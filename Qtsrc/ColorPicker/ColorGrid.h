// A grid of colour cells: the cell under the mouse or the keyboard cursor is
// highlighted, and a click, a drag or Return picks it.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "ColorPicker/ColorScheme.h"

namespace QSint {

class ColorGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int cellSize READ cellSize WRITE setCellSize)
    Q_PROPERTY(int widthInCells READ widthInCells WRITE setWidthInCells)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool pickByDrag READ pickByDrag WRITE setPickByDrag)
    Q_PROPERTY(ClickMode clickMode READ clickMode WRITE setClickMode)

public:
    // CM_PRESS picks on the left button's press and CM_RELEASE on its release.
    enum ClickMode { CM_PRESS = 0, CM_RELEASE = 1 };
    Q_ENUM(ClickMode)

    explicit ColorGrid(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int cellSize() const { return m_cellSize; }
    void setCellSize(int size);
    int widthInCells() const { return m_widthInCells; }
    void setWidthInCells(int width);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool pickByDrag() const { return m_pickByDrag; }
    // With this on, holding the left button while moving emits picked for each new cell, without
    // accepted.
    void setPickByDrag(bool on) { m_pickByDrag = on; }
    ClickMode clickMode() const { return ClickMode(m_clickMode); }
    // Any value other than the two modes matches neither check, so clicks never pick.
    void setClickMode(int mode) { m_clickMode = mode; }

    // The list stays owned by the caller; a null list is ignored.
    void setScheme(const ColorList* colors);

signals:
    // highlighted is emitted on each change of cell by mouse or arrow key, picked with the chosen
    // colour, accepted after a click or Return pick, and rejected on Escape.
    void highlighted(const QColor& color);
    void picked(const QColor& color);
    void accepted();
    void rejected();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowCount() const;
    int index(int row, int column) const;
    void setHighlight(int index);
    void redraw();
    void pick();

    int m_cellSize = 12;
    int m_widthInCells = 32;
    bool m_autoSize = false;
    // The cell last under the pointer or the keyboard cursor, used only to place the highlight
    // frame. It may be -1 or lie outside the list.
    int m_row = -1;
    int m_column = -1;
    // The index of the highlighted colour in the list, or -1.
    int m_highlight = -1;
    // The whole grid as drawn by redraw; paintEvent only copies it and adds the frame.
    QPixmap m_picture;
    bool m_pickByDrag = true;
    int m_clickMode = CM_PRESS;
    QPoint m_lastPos;
    // The colour at m_highlight, or the invalid colour when there is none.
    QColor m_hlColor;
    QColor m_pickedColor;
    const ColorList* m_colors = nullptr;
};

}  // namespace QSint

// A split tool button showing a colour swatch and the colour's name.  Its menu
// offers a colour grid of the current scheme and the platform colour dialog,
// as the pick mode chooses.
#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include "ColorPicker/ColorScheme.h"

class QAction;
class QWidgetAction;

namespace QSint {

class ColorGrid;

class ColorButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int cellSize READ cellSize WRITE setCellSize)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(PickMode pickMode READ pickMode WRITE setPickMode)

public:
    enum PickMode { PM_NONE = 0, PM_COLORDIALOG = 1, PM_COLORGRID = 2, PM_COLORGRID_DIALOG = 3 };
    Q_ENUM(PickMode)

    explicit ColorButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    PickMode pickMode() const { return PickMode(m_pickMode); }
    void setPickMode(int mode);
    // The scheme stays owned by the caller; a null scheme is ignored.
    void setColorScheme(const ColorScheme* scheme);
    int cellSize() const;
    void setCellSize(int size);

    // Paints the swatch of a colour; the invalid colour is white, crossed in red.
    virtual void paintSwatch(QPixmap& pixmap, const QColor& color);
    // Text modes: 1 the scheme's name, 2 the hex name, 3 the name with the hex
    // name in brackets when they differ; "None" for the invalid colour.
    virtual QString colorText(int mode, const QColor& color) const;

public slots:
    void setColor(const QColor& color);
    void onNoColorButton();
    void onDialogButton();
    void onClicked();

signals:
    void colorChanged(const QColor& color);
    void activated(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateIcon();

    QColor m_color;
    QString m_nameText;
    int m_pickMode = PM_COLORGRID_DIALOG;
    int m_toolTipMode = 3;
    int m_textMode = 1;
    ColorGrid* m_grid = nullptr;
    QWidgetAction* m_gridAction = nullptr;
    QAction* m_dialogAction = nullptr;
    QAction* m_noColorAction = nullptr;
    const ColorScheme* m_scheme = nullptr;
};

}  // namespace QSint

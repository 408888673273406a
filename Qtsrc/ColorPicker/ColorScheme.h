// Colour lists and colour schemes of the colour grids and colour buttons.
// The lists and schemes below are built on first use and live for the whole
// program; widgets only point to them.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

namespace QSint {

using ColorList = QList<QColor>;

struct ColorScheme {
    ColorList colors;                 // in grid order
    QMap<QRgb, QString> colorNames;   // by ARGB value
    int width = 0;                    // grid width in cells; 0 or less: the grid sizes itself

    // The name of the colour's ARGB value, else its hex name ("#rrggbb").
    QString colorName(const QColor& color) const;
};

// 17 greys, then red, green and blue each over 0, 64, 128, 192, 255: 142 colours.
const ColorList& BaseColors();
// 17 greys, then red, green and blue each over nine steps of 32: 746 colours.
const ColorList& GridColors();

// BaseColors, 12 wide, no names.
const ColorScheme& DefaultColorScheme();
// The toolkit's SVG colour keywords, each colour named by its keyword.
const ColorScheme& NamedColorScheme();
// 48 colours in four rows of twelve, named by NamedColorScheme where it can.
const ColorScheme& ButtonColorScheme();

}  // namespace QSint

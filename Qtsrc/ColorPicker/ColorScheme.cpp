/*
 * Builds the shared colour lists and schemes, each inside a function-local static that a lambda
 * fills on the first call. They are therefore built once, and the returned references stay valid
 * for the rest of the program. colorName looks names up by the exact ARGB value. ButtonColorScheme
 * names its colours through NamedColorScheme, so its first call builds that scheme too.
 */
#include "ColorPicker/ColorScheme.h"

#include <QCoreApplication>

namespace QSint {

QString ColorScheme::colorName(const QColor& color) const
{
    // The lookup includes alpha, so a colour differing only in alpha gets no name. Its fallback,
    // the "#rrggbb" name, drops alpha.
    auto it = colorNames.constFind(color.rgba());
    if (it != colorNames.constEnd()) return it.value();
    return color.name();
}

namespace {

void AddGreys(ColorList& list)
{
    // Sixteen greys from 0 to 240 in steps of 16, then white, make 17 greys.
    for (int i = 0; i < 256; i += 16) list.append(QColor(i, i, i));
    list.append(QColor(255, 255, 255));
}

void AddCube(ColorList& list, const QList<int>& steps)
{
    // Red varies slowest and blue fastest: (0,0,0), (0,0,64), and so on. Five steps give 125
    // colours and nine steps give 729, so the lists hold 142 and 746 colours.
    for (int r : steps)
        for (int g : steps)
            for (int b : steps) list.append(QColor(r, g, b));
}

}  // namespace

const ColorList& BaseColors()
{
    static const ColorList list = [] {
        ColorList l;
        AddGreys(l);
        AddCube(l, {0, 64, 128, 192, 255});
        return l;
    }();
    return list;
}

const ColorList& GridColors()
{
    static const ColorList list = [] {
        ColorList l;
        AddGreys(l);
        AddCube(l, {0, 32, 64, 96, 128, 160, 192, 224, 255});
        return l;
    }();
    return list;
}

const ColorScheme& DefaultColorScheme()
{
    static const ColorScheme scheme = [] {
        ColorScheme s;
        s.colors = BaseColors();
        // At 12 wide, the 142 colours fill 12 rows, the last holding 10.
        s.width = 12;
        return s;
    }();
    return scheme;
}

const ColorScheme& NamedColorScheme()
{
    static const ColorScheme scheme = [] {
        ColorScheme s;
        for (const QString& name : QColor::colorNames()) {
            const QColor c(name);
            s.colors.append(c);
            s.colorNames[c.rgba()] = name;  // a value with several names keeps the last
        }
        // Black is set after the loop through translate, so whatever the loop left for black, the
        // shown name is the translated one.
        s.colorNames[QColor(Qt::black).rgba()] = QCoreApplication::translate("Colors", "black");
        // A width of 0 makes a colour button's grid size itself.
        s.width = 0;
        return s;
    }();
    return scheme;
}

const ColorScheme& ButtonColorScheme()
{
    static const ColorScheme scheme = [] {
        static const char* const names[] = {
            "#fff", "#eee", "#ddd", "#ccc", "#b2b2b2", "#999", "#808080", "#666", "#333", "#1c1c1c", "#111", "#000",
            "#ff9", "#f60", "#f33", "#f0c", "#f3f", "#90f", "#66f", "#0cf", "#6ff", "#3f9", "#9f6", "#cf0",
            "#ffff00", "#ff9900", "#ff6666", "#ff3399", "#ff66ff", "#9933ff",
            "#3333ff", "#3399ff", "#00ffff", "#00ff66", "#66ff66", "#99ff33",
            "#cc9900", "#ff3300", "#ff0000", "#ff0066", "#ff00ff", "#6600ff",
            "#0000ff", "#0066ff", "#00cccc", "#00cc33", "#00cc00", "#66ff00",
        };
        const ColorScheme& named = NamedColorScheme();
        ColorScheme s;
        for (const char* name : names) {
            const QColor c{QLatin1String(name)};
            s.colors.append(c);
            // Each colour takes its keyword from NamedColorScheme when its exact value has one,
            // and otherwise its hex name.
            s.colorNames[c.rgba()] = named.colorName(c);
        }
        // The 48 colours at 12 wide make four rows.
        s.width = 12;
        return s;
    }();
    return scheme;
}

}  // namespace QSint

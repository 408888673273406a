// The colouring dialog: per slot of a ColoredDispOptions record a property,
// whether the slot is shown, its colour ramp, whether filtered objects take
// part and the slot's histogram editor (range, bins, ramp stops, bar
// colours); for the whole dialog the slot shown in 3D and the opacity.
// It computes no colours: ColoredDialogRun copies the record back on OK and
// the caller applies it.
#pragma once

#include <memory>

#include <QDialog>

#include "Coloring/ColoredDispOptions.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QtColorHistogram;
namespace QSint {
class ColorButton;
}
namespace Ui {
class ColoreddispDialog;
}

class ColoredDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColoredDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ColoredDialog() override;

    // Shows the record; the slot handlers stay quiet meanwhile.
    void fill(const ColoredDispOptions& record);

    ColoredDispOptions options;  // the working copy
    std::unique_ptr<Ui::ColoreddispDialog> ui;
    bool filling = false;

public slots:
    // Reads the widgets back into options, g_colored3DSlot and
    // g_coloredOpacity, then closes with OK.
    void accept() override;
    void RampClicked(int state);
    void FilteredClicked(int state);
    void PropSelected(const QString& s);

private:
    struct Slot {
        QCheckBox* property;
        QComboBox* combo;
        QCheckBox* ramp;
        QRadioButton* threeD;
        QSint::ColorButton* low;
        QSint::ColorButton* high;
        QCheckBox* filtered;
        QtColorHistogram* editor;
    };
    int SlotOf(const QObject* widget) const;
    // The slot's editor is a ramp editor while its ramp is on or it is the 3D slot.
    bool RampEditor(int k) const;
    // Loads slot k's editor over its property's values; on its first load
    // it takes the record's ramp stops first (and bar colours after, when
    // they belong to the property).
    void LoadSlot(int k, float vmin, float vmax, bool withBars);
    void ThreeDToggled(int k, bool on);

    Slot m_slots[4];
};

/*
 * Ties four identical slot rows (property box, combo, ramp box, 3D radio, low and high colour
 * buttons, filtered box, histogram editor) to handlers that find their row through
 * SlotOf(sender()). fill copies a record into the working options and the widgets with `filling`
 * set, so every handler returns early meanwhile, and loads only the editors of ramp or 3D slots.
 * The handlers then keep options in step with the user's changes. accept reads the widgets and
 * every loaded editor back and also writes g_colored3DSlot and g_coloredOpacity. ColoredDialogRun
 * copies options to the caller only when the dialog ends with Accepted.
 */
#include "Coloring/ColoredDialog.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QSignalBlocker>

#include "ColorPicker/ColorButton.h"
#include "ColorPicker/ColorScheme.h"
#include "Coloring/QtColorHistogram.h"
#include "Object/ObjectProps.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "ui_ColoredDialog.h"

namespace {

// The first item whose text equals text exactly, else -1; as a current index, -1 leaves the combo
// with no current item.
int ExactIndex(const QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text) return i;
    return -1;
}

}  // namespace

ColoredDialog::ColoredDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::ColoreddispDialog>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Aggregate initialisation in Slot's member order: property box, combo, ramp box, 3D radio,
    // low, high, filtered box, editor. The three check boxes share a type, so reordering Slot
    // would pair the wrong boxes without any compile error.
    m_slots[0] = {ui->checkBox_p0, ui->comboBox_0, ui->colorRamp_0, ui->radioButton_0,
                  ui->ColorButton_0, ui->ColorButton_0a, ui->checkBox_0, ui->widget_0};
    m_slots[1] = {ui->checkBox_p1, ui->comboBox_1, ui->colorRamp_1, ui->radioButton_1,
                  ui->ColorButton_1, ui->ColorButton_1a, ui->checkBox_1, ui->widget_1};
    m_slots[2] = {ui->checkBox_p2, ui->comboBox_2, ui->colorRamp_2, ui->radioButton_2,
                  ui->ColorButton_2, ui->ColorButton_2a, ui->checkBox_2, ui->widget_2};
    m_slots[3] = {ui->checkBox_p3, ui->comboBox_3, ui->colorRamp_3, ui->radioButton_3,
                  ui->ColorButton_3, ui->ColorButton_3a, ui->checkBox_3, ui->widget_3};

    // One exclusive group holds the general radioButton and the four 3D radios, so at most one
    // slot is the 3D slot, and checking radioButton means no slot is.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(ui->radioButton);
    for (const Slot& s : m_slots) group->addButton(s.threeD);
    ui->radioButton->setChecked(true);

    for (int k = 0; k < 4; ++k) {
        const Slot& s = m_slots[k];
        for (QSint::ColorButton* button : {s.low, s.high}) {
            button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
            button->setColorScheme(&QSint::DefaultColorScheme());
        }
        connect(s.combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
                &ColoredDialog::PropSelected);
        connect(s.ramp, &QCheckBox::stateChanged, this, &ColoredDialog::RampClicked);
        connect(s.filtered, &QCheckBox::stateChanged, this, &ColoredDialog::FilteredClicked);
        // The buttons and the ramp's end handles always agree.
        connect(s.low, &QSint::ColorButton::colorChanged, s.editor, &QtColorHistogram::setColor1);
        connect(s.high, &QSint::ColorButton::colorChanged, s.editor, &QtColorHistogram::setColor2);
        connect(s.editor, &QtColorHistogram::color1Changed, s.low, &QSint::ColorButton::setColor);
        connect(s.editor, &QtColorHistogram::color2Changed, s.high, &QSint::ColorButton::setColor);
        // k is captured by value, so the handler knows its slot without sender(); the handler runs
        // on both checking and unchecking.
        connect(s.threeD, &QRadioButton::toggled, this, [this, k](bool on) { ThreeDToggled(k, on); });
    }
    // As the form has it; RampClicked ignores this box.
    connect(ui->checkBox_p0, &QCheckBox::stateChanged, this, &ColoredDialog::RampClicked);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ColoredDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &ColoredDialog::reject);
    connect(ui->horizontalSlider_transparency, &QSlider::valueChanged, ui->label_2,
            QOverload<int>::of(&QLabel::setNum));
    // Rounded, not truncated: 0.53 is 52.99998 in float, and every OK would
    // otherwise lower the opacity by one step.
    ui->horizontalSlider_transparency->setValue(int(std::lround(double(g_coloredOpacity) * 100.0)));
}

ColoredDialog::~ColoredDialog() = default;

// Matches by pointer against the combo, ramp box, filtered box and 3D radio only. A slot's
// property box, such as checkBox_p0, gives -1.
int ColoredDialog::SlotOf(const QObject* widget) const
{
    for (int k = 0; k < 4; ++k) {
        const Slot& s = m_slots[k];
        if (widget == s.combo || widget == s.ramp || widget == s.filtered || widget == s.threeD) return k;
    }
    return -1;
}

bool ColoredDialog::RampEditor(int k) const
{
    // Uses the stored ramp flag, which RampClicked keeps current, together with the radio's live
    // state.
    return options.colorRamp[k] || m_slots[k].threeD->isChecked();
}

void ColoredDialog::LoadSlot(int k, float vmin, float vmax, bool withBars)
{
    QtColorHistogram* editor = m_slots[k].editor;
    // Read before loadValues, which marks the editor as loaded. Stops go in first so the gradient
    // that loadValues builds uses them. Bar colours go in after, because they are matched to the
    // bin centres that loadValues computes.
    const bool first = !editor->loaded();
    if (first) editor->setRampStops(options.rampStops[k]);
    editor->loadValues(options.bins[k], PropNumericValues(options.property[k], options.includeFiltered[k], false),
                       vmin, vmax);
    if (first && withBars) editor->setBarColors(options.barColors[k]);
    // The ramp's ends keep the buttons' colours.
    editor->setColor1(m_slots[k].low->color());
    editor->setColor2(m_slots[k].high->color());
}

void ColoredDialog::fill(const ColoredDispOptions& record)
{
    filling = true;
    options = record;
    // The record may hold more bins than the editors accept.
    for (int& bins : options.bins) bins = std::min(bins, kMaxColorBins);
    const QStringList names = PropListNames(true);
    for (int k = 0; k < 4; ++k) {
        QComboBox* combo = m_slots[k].combo;
        combo->clear();
        combo->addItem(tr("_None_"));
        combo->addItems(names);
        // An empty property matches nothing: no current item.
        combo->setCurrentIndex(options.property[k].isEmpty() ? -1 : ExactIndex(combo, options.property[k]));
        ComboFitPopupWidth(combo);
    }
    for (int k = 0; k < 4; ++k) {
        m_slots[k].low->setColor(options.color1[k]);
        m_slots[k].high->setColor(options.color2[k]);
    }
    // An out-of-range stored slot leaves radioButton checked, meaning no 3D slot.
    if (g_colored3DSlot >= 0 && g_colored3DSlot < 4) m_slots[g_colored3DSlot].threeD->setChecked(true);
    for (int k = 0; k < 4; ++k) {
        m_slots[k].filtered->setChecked(options.includeFiltered[k]);
        m_slots[k].ramp->setChecked(options.colorRamp[k]);
        m_slots[k].property->setChecked(options.active[k]);
    }
    for (int k = 0; k < 4; ++k) {
        if (!RampEditor(k)) continue;
        LoadSlot(k, options.vmin[k], options.vmax[k], true);
        if (options.colorRamp[k]) m_slots[k].high->setEnabled(true);
    }
    // Sets the end colours straight from the record on every editor, loaded or not.
    for (int k = 0; k < 4; ++k) {
        m_slots[k].editor->setColor1(options.color1[k]);
        m_slots[k].editor->setColor2(options.color2[k]);
    }
    filling = false;
}

void ColoredDialog::PropSelected(const QString& s)
{
    const int k = SlotOf(sender());
    // A cleared combo or a -1 index reports an empty text, which is ignored.
    if (filling || k < 0 || s.isEmpty()) return;
    QComboBox* combo = m_slots[k].combo;
    const int index = ExactIndex(combo, s);
    // When the same text also stands at an earlier item, the combo moves to that first item. The
    // blocker keeps that move from running this handler again.
    if (index >= 0 && index != combo->currentIndex()) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }
    combo->update();

    const bool none = s == tr("_None_");
    m_slots[k].property->setChecked(!none);
    options.property[k] = none ? QString() : s;
    options.active[k] = !none;
    // A range of 0..0 is not a stored range: the next load takes the whole data range.
    options.vmin[k] = 0;
    options.vmax[k] = 0;
    if (!RampEditor(k)) return;
    if (none)
        m_slots[k].editor->replaceValues({1.0f, 1.0f});  // a placeholder histogram
    else
        LoadSlot(k, 0, 0, false);  // the whole data range; old bars belong to the old property
}

void ColoredDialog::RampClicked(int state)
{
    const int k = SlotOf(sender());
    // Only a slot's ramp box gets past this check.
    if (filling || k < 0 || sender() != m_slots[k].ramp) return;
    if (state != Qt::Checked) {
        m_slots[k].high->setEnabled(false);
        options.colorRamp[k] = false;
        return;
    }
    m_slots[k].high->setEnabled(true);
    options.colorRamp[k] = true;
    // For an editor loaded before, stops and bars are not applied again; only the values are
    // reloaded over the stored range.
    LoadSlot(k, options.vmin[k], options.vmax[k], true);
}

// Saves the slider's current range before the early return below, so a later reload keeps the
// user's range.
void ColoredDialog::FilteredClicked(int state)
{
    const int k = SlotOf(sender());
    if (filling || k < 0) return;
    QtColorHistogram* editor = m_slots[k].editor;
    // The range on the slider; an editor never loaded has none of its own.
    if (editor->loaded()) {
        options.vmin[k] = editor->getVmin();
        options.vmax[k] = editor->getVmax();
    }
    const bool on = state == Qt::Checked;
    if (on == options.includeFiltered[k]) return;
    options.includeFiltered[k] = on;
    // A slot that is neither a ramp nor the 3D slot only stores the flag; it is loaded with it
    // later.
    if (RampEditor(k)) LoadSlot(k, options.vmin[k], options.vmax[k], true);
}

// Loads only when the radio becomes checked and the editor was never loaded; unchecking leaves the
// editor as it is.
void ColoredDialog::ThreeDToggled(int k, bool on)
{
    // The 3D slot's heights come from its editor's range, ramp or not.
    if (filling || !on || m_slots[k].editor->loaded()) return;
    LoadSlot(k, options.vmin[k], options.vmax[k], true);
}

void ColoredDialog::accept()
{
    g_colored3DSlot = -1;
    // The group is exclusive, so at most one slot matches.
    for (int k = 0; k < 4; ++k)
        if (m_slots[k].threeD->isChecked()) g_colored3DSlot = k;
    for (int k = 0; k < 4; ++k) {
        const Slot& s = m_slots[k];
        options.active[k] = s.property->isChecked();
        options.color1[k] = s.low->color();
        options.color2[k] = s.high->color();
        options.includeFiltered[k] = s.filtered->isChecked();
        // An editor never loaded has nothing of the slot: the record's stay.
        if (!s.editor->loaded()) continue;
        options.rampStops[k] = s.editor->getRampStops();
        options.barColors[k] = s.editor->getBarColors();
        options.bins[k] = s.editor->getBins();
        options.vmin[k] = s.editor->getVmin();
        options.vmax[k] = s.editor->getVmax();
    }
    // The slider's 0..100 becomes an opacity of 0..1: 53 gives 0.53f, which the constructor rounds
    // back to 53.
    g_coloredOpacity = float(ui->horizontalSlider_transparency->value()) / 100.0f;
    QDialog::accept();
}

bool ColoredDialogRun(QWidget* window, ColoredDispOptions& options)
{
    // The dialog lives on the stack. fill must run before the modal loop so the widgets show the
    // record.
    ColoredDialog dialog(window, Qt::Dialog);
    dialog.fill(options);
    // On any result but Accepted, the caller's options stay untouched.
    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return false;
    options = dialog.options;
    return true;
}

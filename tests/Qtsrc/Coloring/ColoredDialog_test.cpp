// The colouring dialog: how it shows a record, its slot handlers, what OK,
// Cancel, Escape and closing give, real data from rdkit-data, and the main
// window's "Display colored properties" command around it.
#include <cmath>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "ColorPicker/ColorButton.h"
#include "Coloring/ColorRamp.h"
#include "Coloring/ColoredDialog.h"
#include "Coloring/QtColorHistogram.h"
#include "Coloring/QxtSpanSlider.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Looks up a descendant of the dialog by object name and type, searching recursively (the
// findChild default). When nothing matches it records a non-fatal failure naming the widget and
// returns null.
template <class T>
T* W(QWidget* dialog, const QString& name)
{
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Every field of two records, the first difference named.
::testing::AssertionResult SameRecord(const ColoredDispOptions& a, const ColoredDispOptions& b)
{
    // Walks all four slots field by field and stops at the first difference, reporting it as, for
    // example, "vmax[2] differs". Floats are compared with != so the round-trip tests require
    // bit-exact values.
    for (int k = 0; k < 4; ++k) {
        auto fail = [k](const char* field) { return ::testing::AssertionFailure() << field << "[" << k << "] differs"; };
        if (a.active[k] != b.active[k]) return fail("active");
        if (a.property[k] != b.property[k]) return fail("property");
        if (a.color1[k] != b.color1[k]) return fail("color1");
        if (a.color2[k] != b.color2[k]) return fail("color2");
        if (a.colorRamp[k] != b.colorRamp[k]) return fail("colorRamp");
        if (a.includeFiltered[k] != b.includeFiltered[k]) return fail("includeFiltered");
        if (a.bins[k] != b.bins[k]) return fail("bins");
        if (a.vmin[k] != b.vmin[k]) return fail("vmin");
        if (a.vmax[k] != b.vmax[k]) return fail("vmax");
        // The sizes are compared first, so the element loop never indexes past the end of the
        // shorter list.
        if (a.rampStops[k].size() != b.rampStops[k].size()) return fail("rampStops");
        for (int i = 0; i < a.rampStops[k].size(); ++i)
            if (a.rampStops[k][i].pos != b.rampStops[k][i].pos || a.rampStops[k][i].color != b.rampStops[k][i].color)
                return fail("rampStops");
        // Each bar colour is compared on its lo, its hi and its colour.
        if (a.barColors[k].size() != b.barColors[k].size()) return fail("barColors");
        for (int i = 0; i < a.barColors[k].size(); ++i)
            if (a.barColors[k][i].lo != b.barColors[k][i].lo || a.barColors[k][i].hi != b.barColors[k][i].hi ||
                a.barColors[k][i].color != b.barColors[k][i].color)
                return fail("barColors");
    }
    return ::testing::AssertionSuccess();
}

// Each test starts with 11 objects: X is 0..10 as text and Name is n0..n10. There is no port, the
// opacity is 0.5 and no slot is the 3D slot. The record gives each slot its own colour pair, so a
// check can tell which slot's colours reached a widget.
class ColouringDialog : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        // These globals outlive a test, so they are reset here rather than left as the previous
        // test set them.
        g_port = nullptr;
        g_coloredOpacity = 0.5f;
        g_colored3DSlot = -1;
        // X: 0 .. 10; Name: text.
        g_objAttribs.clear();
        for (int i = 0; i <= 10; ++i) g_objAttribs.push_back({{"X", QString::number(i)}, {"Name", QString("n%1").arg(i)}});
        // The table is sized and the property list rebuilt after the attributes are in place, so
        // the combo boxes offer X and Name.
        ObjectTableAlloc(int(g_objAttribs.size()));
        g_objCount = int(g_objAttribs.size());
        PropListRebuild();
        record = ColoredDispOptions();
        const QColor colours[4][2] = {{Qt::cyan, QColor(85, 0, 0)}, {Qt::green, Qt::red}, {Qt::blue, Qt::yellow},
                                      {Qt::black, Qt::white}};
        for (int k = 0; k < 4; ++k) {
            record.color1[k] = colours[k][0];
            record.color2[k] = colours[k][1];
        }
    }

    void TearDown() override
    {
        // The window is the dialog's Qt parent. Destroying the window first would delete the
        // dialog through the parent, and the unique_ptr would then delete it a second time.
        dialog.reset();  // before the window, its parent
        windowtest::Test::TearDown();
    }

    // Slot k on "X" with its ramp on.
    void RampOn(int k, float vmin = 0, float vmax = 0)
    {
        record.active[k] = true;
        record.property[k] = "X";
        record.colorRamp[k] = true;
        record.vmin[k] = vmin;
        record.vmax[k] = vmax;
    }
    ColoredDialog* Open()
    {
        // Each call deletes the previous dialog and builds a fresh one from the current record, so
        // a test can reopen and start clean.
        dialog.reset(new ColoredDialog(window.data(), Qt::Dialog));
        dialog->fill(record);
        return dialog.get();
    }
    QtColorHistogram* Editor(int k) { return W<QtColorHistogram>(dialog.get(), QString("widget_%1").arg(k)); }
    QComboBox* Combo(int k) { return W<QComboBox>(dialog.get(), QString("comboBox_%1").arg(k)); }
    QCheckBox* Box(const QString& name) { return W<QCheckBox>(dialog.get(), name); }
    QSint::ColorButton* Button(const QString& name) { return W<QSint::ColorButton>(dialog.get(), name); }
    // findText gives -1 for an unknown text, and setCurrentIndex(-1) then leaves the combo box
    // with no current item.
    void Choose(int k, const QString& text) { Combo(k)->setCurrentIndex(Combo(k)->findText(text)); }

    // Runs the dialog through ColoredDialogRun with fill applied, accepted.
    bool Run(ColoredDispOptions& options, const std::function<void(ColoredDialog*)>& fill = {})
    {
        // Queues a scripted answer, so the modal dialog shown inside ColoredDialogRun gets the
        // fill applied and is then accepted. An empty fill just accepts. The result is whatever
        // ColoredDialogRun returns.
        ModalScript::Answer answer;
        answer.fill = [fill](QDialog* d) {
            if (fill) fill(static_cast<ColoredDialog*>(d));
        };
        ModalScript::Queue(answer);
        return ColoredDialogRun(window.data(), options);
    }

    ColoredDispOptions record;
    std::unique_ptr<ColoredDialog> dialog;
};

}  // namespace

// The slot 0 box is labelled "Property 4" while slots 1..3 are labelled 1..3. The transparency
// slider reads 50 because the fixture's opacity is 0.5, taken as a percentage.
TEST_F(ColouringDialog, TheForm)
{
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Dialog");
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    const char* texts[4] = {"Property 4:", "Property 1:", "Property 2:", "Property 3:"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Box(QString("checkBox_p%1").arg(k))->text(), texts[k]);
    EXPECT_TRUE(W<QRadioButton>(dialog.get(), "radioButton")->isChecked());
    EXPECT_EQ(W<QLabel>(dialog.get(), "label")->toolTip(), "Set the transparency of the color ramps");
    EXPECT_EQ(W<QSlider>(dialog.get(), "horizontalSlider_transparency")->value(), 50);
    EXPECT_EQ(W<QLabel>(dialog.get(), "label_2")->text(), "50");
    EXPECT_LE(Combo(0)->maximumWidth(), 200);
    // The five 3D buttons are exclusive.
    W<QRadioButton>(dialog.get(), "radioButton_2")->setChecked(true);
    EXPECT_FALSE(W<QRadioButton>(dialog.get(), "radioButton")->isChecked());
}

TEST_F(ColouringDialog, FillingShowsTheRecord)
{
    RampOn(2, 2, 8);
    record.property[1] = "Name";
    record.includeFiltered[2] = true;
    g_colored3DSlot = 3;
    Open();
    // Slot 0 has no property, so no item is current. The list is every property name plus the
    // leading "_None_".
    EXPECT_EQ(Combo(0)->currentIndex(), -1);  // no property: no item, not "_None_"
    EXPECT_EQ(Combo(0)->itemText(0), "_None_");
    EXPECT_EQ(Combo(0)->count(), PropListNames(true).size() + 1);
    EXPECT_EQ(Combo(1)->currentText(), "Name");
    EXPECT_EQ(Combo(2)->currentText(), "X");
    EXPECT_TRUE(Box("checkBox_p2")->isChecked());
    EXPECT_FALSE(Box("checkBox_p1")->isChecked());
    EXPECT_TRUE(Box("colorRamp_2")->isChecked());
    EXPECT_TRUE(Box("checkBox_2")->isChecked());
    EXPECT_TRUE(W<QRadioButton>(dialog.get(), "radioButton_3")->isChecked());
    // A slot's high-end colour button is enabled only while that slot's ramp is on.
    EXPECT_TRUE(Button("ColorButton_2a")->isEnabled());
    EXPECT_FALSE(Button("ColorButton_1a")->isEnabled());
    EXPECT_EQ(Button("ColorButton_2")->color(), QColor(Qt::blue));
    EXPECT_EQ(Button("ColorButton_2a")->color(), QColor(Qt::yellow));
    // Only slot 2 has its ramp on, so only its editor is loaded with data and the range 2..8.
    EXPECT_TRUE(Editor(2)->loaded());
    EXPECT_EQ(Editor(2)->getVmin(), 2.0f);
    EXPECT_EQ(Editor(2)->getVmax(), 8.0f);
    EXPECT_FALSE(Editor(1)->loaded());
    // The ramp's ends take the slot's colours.
    EXPECT_EQ(Editor(2)->getRampStops().first().color, QColor(Qt::blue));
    EXPECT_EQ(Editor(2)->getRampStops().last().color, QColor(Qt::yellow));
}

TEST_F(ColouringDialog, PropertyBoxAndComboHandlers)
{
    RampOn(0, 2, 8);
    Open();
    // Unticking the Property box keeps the property.
    Box("checkBox_p0")->setChecked(false);
    // Accepting copies the form into dialog->options. The property survives even though the slot
    // is now inactive.
    dialog->accept();
    EXPECT_EQ(dialog->options.property[0], "X");
    EXPECT_FALSE(dialog->options.active[0]);

    // "_None_" unticks it and clears the range; the ramp shows 1 and 1.
    Open();
    Choose(0, "_None_");
    EXPECT_FALSE(Box("checkBox_p0")->isChecked());
    EXPECT_TRUE(dialog->options.property[0].isEmpty());
    EXPECT_FALSE(dialog->options.active[0]);
    EXPECT_EQ(dialog->options.vmin[0], 0.0f);
    EXPECT_EQ(dialog->options.vmax[0], 0.0f);
    // With no property the plot shows the placeholder values 1 and 1.
    EXPECT_EQ(Editor(0)->plotter->values, QVector<float>({1, 1}));

    // A property ticks it and takes the whole data range.
    Choose(0, "X");
    EXPECT_TRUE(Box("checkBox_p0")->isChecked());
    EXPECT_EQ(dialog->options.property[0], "X");
    EXPECT_TRUE(dialog->options.active[0]);
    // The span slider counts thousandths of the data range. Over 0..10, position 1000 stands for
    // 10.
    EXPECT_EQ(Editor(0)->getVmin(), 0.0f);
    EXPECT_EQ(Editor(0)->getVmax(), 10.0f);
    EXPECT_EQ(Editor(0)->hSpan->lowerValue(), 0);
    EXPECT_EQ(Editor(0)->hSpan->upperValue(), 1000);

    // With the ramp off the editor is left alone.
    Choose(1, "X");
    EXPECT_TRUE(Box("checkBox_p1")->isChecked());
    EXPECT_FALSE(Editor(1)->loaded());
}

TEST_F(ColouringDialog, RampAndIncludeFilteredHandlers)
{
    RampOn(0);
    // Object 10, the one with value 10, is filtered out, so slot 0's data, and with it the range,
    // runs 0..9.
    g_objFiltered[10] = 1;  // the value 10
    record.property[1] = "X";
    Open();
    QtColorHistogram* e = Editor(0);
    ASSERT_EQ(e->getVmax(), 9.0f);
    // Over the data range 0..9, position 700 gives 6.3 and position 200 gives 1.8.
    e->hSpan->setUpperPosition(700);  // 6.3
    e->hSpan->setLowerPosition(200);  // 1.8
    const float lo = e->getVmin(), hi = e->getVmax();
    // Including filtered objects widens the data to 0..10 while keeping the chosen values. The
    // upper slider therefore moves to 6.3 / 10 * 1000 = 630.
    Box("checkBox_0")->setChecked(true);
    EXPECT_TRUE(dialog->options.includeFiltered[0]);
    EXPECT_EQ(e->plotter->dataMax, 10.0f);
    // The range stays where the slider put it (to a thousandth of the data).
    EXPECT_NEAR(e->getVmin(), lo, 0.01);
    EXPECT_NEAR(e->getVmax(), hi, 0.01);
    EXPECT_EQ(e->hSpan->upperValue(), 630);

    // Ramp off: the high-end button goes, the editor keeps its content.
    Box("colorRamp_0")->setChecked(false);
    EXPECT_FALSE(Button("ColorButton_0a")->isEnabled());
    EXPECT_FALSE(dialog->options.colorRamp[0]);
    EXPECT_NEAR(e->getVmax(), hi, 0.01);
    // Ramp on for a slot never loaded: loaded with its property's values.
    Box("colorRamp_1")->setChecked(true);
    EXPECT_TRUE(Button("ColorButton_1a")->isEnabled());
    EXPECT_TRUE(Editor(1)->loaded());
    EXPECT_EQ(Editor(1)->getVmax(), 9.0f);
}

TEST_F(ColouringDialog, ButtonsAndRampEndsAgree)
{
    RampOn(0);
    Open();
    ColorRamp* ramp = Editor(0)->ramp;
    // A pick from an end handle's menu sets the matching button.
    ramp->sliders.first().second->QSint::ColorButton::setColor(QColor(Qt::magenta));
    EXPECT_EQ(Button("ColorButton_0")->color(), QColor(Qt::magenta));
    ramp->sliders.last().second->QSint::ColorButton::setColor(QColor(Qt::darkBlue));
    EXPECT_EQ(Button("ColorButton_0a")->color(), QColor(Qt::darkBlue));
    // And a button sets its end of the ramp.
    Button("ColorButton_0")->setColor(Qt::darkGreen);
    Button("ColorButton_0a")->setColor(Qt::darkRed);
    EXPECT_EQ(Editor(0)->getRampStops().first().color, QColor(Qt::darkGreen));
    EXPECT_EQ(Editor(0)->getRampStops().last().color, QColor(Qt::darkRed));
    // On accept, color1 comes from the low button and the last ramp stop carries the high button's
    // colour.
    dialog->accept();
    EXPECT_EQ(dialog->options.color1[0], QColor(Qt::darkGreen));
    EXPECT_EQ(dialog->options.rampStops[0].last().color, QColor(Qt::darkRed));
}

TEST_F(ColouringDialog, OkWritesTheRecordTheSlotAndTheOpacity)
{
    RampOn(1, 2, 8);
    g_colored3DSlot = 2;
    ColoredDispOptions options = record;
    // Inside the dialog the test checks the plain radio button (no 3D slot), sets the slider to 60
    // and ticks slot 3's include box.
    EXPECT_TRUE(Run(options, [](ColoredDialog* d) {
        d->findChild<QRadioButton*>("radioButton")->setChecked(true);
        d->findChild<QSlider*>("horizontalSlider_transparency")->setValue(60);
        d->findChild<QCheckBox*>("checkBox_3")->setChecked(true);
    }));
    // With no 3D slot chosen the global becomes -1, and the slider value 60 becomes an opacity of
    // 0.6.
    EXPECT_EQ(g_colored3DSlot, -1);
    EXPECT_FLOAT_EQ(g_coloredOpacity, 0.6f);
    EXPECT_TRUE(options.includeFiltered[3]);
    EXPECT_EQ(options.vmin[1], 2.0f);
    EXPECT_EQ(options.vmax[1], 8.0f);
    // An editor whose record has no stops yields two, and the first is slot 1's color1, green.
    ASSERT_EQ(options.rampStops[1].size(), 2);
    EXPECT_EQ(options.rampStops[1][0].color, QColor(Qt::green));

    // The second run starts from the options the first one wrote. Choosing radioButton_3 makes
    // slot 3 the 3D slot.
    EXPECT_TRUE(Run(options, [](ColoredDialog* d) { d->findChild<QRadioButton*>("radioButton_3")->setChecked(true); }));
    EXPECT_EQ(g_colored3DSlot, 3);
}

// Cancel, Escape and the window's close: the caller's record, the 3D slot
// and the opacity stay as they were.
TEST_F(ColouringDialog, CancelEscapeAndCloseChangeNothing)
{
    RampOn(0, 2, 8);
    g_colored3DSlot = 0;
    g_coloredOpacity = 0.53f;
    ColoredDispOptions options = record;
    // A queued cancel makes ColoredDialogRun return false, and the record must come back field for
    // field unchanged.
    ModalScript::QueueCancel();
    EXPECT_FALSE(ColoredDialogRun(window.data(), options));
    EXPECT_TRUE(SameRecord(options, record));

    // Three ways to end the dialog: the Cancel button, the Escape key and closing the window. Each
    // runs after the form has been changed.
    const std::function<void(ColoredDialog*)> ends[] = {
            [](ColoredDialog* d) { d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click(); },
            [](ColoredDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
            [](ColoredDialog* d) { d->close(); },
    };
    for (const auto& end : ends) {
        Open();
        // The dialog is shown and exposed so that the key press and the close act on a real
        // visible window.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        W<QRadioButton>(dialog.get(), "radioButton")->setChecked(true);
        W<QSlider>(dialog.get(), "horizontalSlider_transparency")->setValue(90);
        Choose(0, "Name");
        end(dialog.get());
        EXPECT_FALSE(dialog->isVisible());
        // All three ways must end as Rejected, with the 3D slot and the opacity left at their
        // earlier values.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(g_colored3DSlot, 0);
        EXPECT_EQ(g_coloredOpacity, 0.53f);
    }
}

// An editor never loaded reads as 10 bins, 0..1, no bars and two stops in
// the slot's colours; the slot's own settings stay in the record through OK.
TEST_F(ColouringDialog, SlotsWhoseRampIsOffKeepTheirSettings)
{
    // In the fixture every slot's ramp is off, so none of the four editors is loaded.
    Open();
    for (int k = 0; k < 4; ++k) {
        QtColorHistogram* e = Editor(k);
        EXPECT_FALSE(e->loaded());
        EXPECT_EQ(e->getBins(), 10);
        EXPECT_EQ(e->getVmin(), 0.0f);
        EXPECT_EQ(e->getVmax(), 1.0f);
        EXPECT_TRUE(e->getBarColors().isEmpty());
        const QVector<RampStop> stops = e->getRampStops();
        ASSERT_EQ(stops.size(), 2);
        EXPECT_EQ(stops[0].pos, 0.0);
        EXPECT_EQ(stops[0].color, record.color1[k]);
        EXPECT_EQ(stops[1].pos, 1.0);
        EXPECT_EQ(stops[1].color, record.color2[k]);
    }

    record.property[1] = "X";
    record.rampStops[1] = {{0, Qt::green}, {0.5, Qt::magenta}, {1, Qt::red}};
    record.barColors[1] = {{3, 4, Qt::yellow}};
    record.vmin[1] = 2;
    record.vmax[1] = 8;
    record.bins[1] = 7;
    // The bin count is set far above the limit. After OK it comes back clamped to kMaxColorBins,
    // and the original is restored before the rest is compared.
    record.bins[2] = 2000000000;
    ColoredDispOptions options = record;
    // With no fill the dialog is accepted untouched.
    EXPECT_TRUE(Run(options));
    EXPECT_EQ(options.bins[2], kMaxColorBins);
    options.bins[2] = record.bins[2];
    EXPECT_TRUE(SameRecord(options, record));
}

// The 3D slot's editor works with its ramp off: loaded when its button is
// checked, with the record's stops.
TEST_F(ColouringDialog, TheThreeDSlotIsLoadedWithItsRampOff)
{
    record.property[2] = "X";
    record.vmin[2] = 2;
    record.vmax[2] = 8;
    record.rampStops[2] = {{0, Qt::blue}, {0.5, Qt::white}, {1, Qt::yellow}};
    Open();
    EXPECT_FALSE(Editor(2)->loaded());
    // Choosing slot 2 as the 3D slot loads its editor even though its ramp is off, using the
    // record's range and its three stops.
    W<QRadioButton>(dialog.get(), "radioButton_2")->setChecked(true);
    EXPECT_TRUE(Editor(2)->loaded());
    EXPECT_EQ(Editor(2)->getVmin(), 2.0f);
    EXPECT_EQ(Editor(2)->getVmax(), 8.0f);
    EXPECT_EQ(Editor(2)->getRampStops().size(), 3);
    dialog->accept();
    EXPECT_EQ(g_colored3DSlot, 2);
    EXPECT_EQ(dialog->options.vmax[2], 8.0f);

    // Filled as the 3D slot: loaded from the start.
    g_colored3DSlot = 2;
    Open();
    EXPECT_TRUE(Editor(2)->loaded());
    EXPECT_EQ(Editor(2)->getVmax(), 8.0f);
    // Clearing the property and choosing it again discards the record's range and takes the full
    // data range, 0..10.
    Choose(2, "_None_");
    Choose(2, "X");
    EXPECT_EQ(Editor(2)->getVmax(), 10.0f);
}

// Opening and accepting twice without touching anything changes nothing:
// an opacity of 0.53, a range at handle 803 over 0..10.
TEST_F(ColouringDialog, AcceptingUntouchedTwiceChangesNothing)
{
    RampOn(0);
    g_coloredOpacity = 0.53f;
    ColoredDispOptions options = record;
    // Handle 803 over 0..10 gives an upper value of 8.03.
    ASSERT_TRUE(Run(options, [](ColoredDialog* d) { d->findChild<QtColorHistogram*>("widget_0")->hSpan->setUpperPosition(803); }));
    EXPECT_EQ(options.vmax[0], 8.03f);
    const ColoredDispOptions first = options;
    // Two more untouched rounds must reproduce the record and the opacity bit for bit, so the
    // conversions between value and slider position must not drift.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Run(options));
        EXPECT_TRUE(SameRecord(options, first)) << round;
        EXPECT_EQ(g_coloredOpacity, 0.53f) << round;
    }
}

// first_200 of rdkit-data: AMW over the bins, the lightest and heaviest
// molecules coloured with the ends of the ramp; SMILES (text) opens and
// closes without fault.
TEST_F(ColouringDialog, RealData)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/first_200.props.sdf";
    // The data file is copied into a temporary directory, and the table is read from the copy.
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Data/NCI/first_200.props.sdf"), path));
    ASSERT_EQ(ReadSdIntoTable(path), 200);
    // Finds the indices of the lowest and highest AMW. On a tie the first object found is kept.
    int lightest = -1, heaviest = -1;
    for (int obj = 0; obj < g_objCount; ++obj) {
        const double w = g_objAttribs[size_t(obj)].value("AMW").toDouble();
        if (lightest < 0 || w < g_objAttribs[size_t(lightest)].value("AMW").toDouble()) lightest = obj;
        if (heaviest < 0 || w > g_objAttribs[size_t(heaviest)].value("AMW").toDouble()) heaviest = obj;
    }

    record.property[0] = "AMW";
    record.active[0] = true;
    record.colorRamp[0] = true;
    record.rampStops[0] = {{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}};
    record.property[3] = "SMILES";
    record.colorRamp[3] = true;
    ColoredDispOptions options = record;
    // All 200 molecules must land in the editor's 10 bins.
    ASSERT_TRUE(Run(options, [](ColoredDialog* d) {
        const QVector<float>& counts = d->findChild<QtColorHistogram*>("widget_0")->plotter->counts;
        float total = 0;
        for (float c : counts) total += c;
        EXPECT_EQ(total, 200.0f);
        EXPECT_EQ(counts.size(), 10);
    }));
    // Slot 3 uses SMILES, a text property, and its range must still come back finite.
    EXPECT_TRUE(std::isfinite(options.vmin[3]) && std::isfinite(options.vmax[3]));
    // The ramp's ends took the slot's colours.
    ASSERT_EQ(options.rampStops[0].size(), 3);
    EXPECT_EQ(options.rampStops[0].first().color, record.color1[0]);
    EXPECT_EQ(options.rampStops[0].last().color, record.color2[0]);
    // Opacity 1 makes the expected alpha exactly 1 in the colour comparison.
    g_coloredOpacity = 1;
    ColoredDispApply(&options);
    // Compares the four float channels of an object colour with a QColor at full alpha, within
    // 1e-5 each.
    auto same = [](const ObjColor& got, const QColor& c) {
        const float want[4] = {float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f};
        for (int i = 0; i < 4; ++i)
            if (std::fabs(got[size_t(i)] - want[i]) > 1e-5f) return false;
        return true;
    };
    // The lightest molecule gets the ramp's start colour and the heaviest its end colour, the
    // slot's color1 and color2.
    EXPECT_TRUE(same(g_objColor[0][lightest], record.color1[0]));
    EXPECT_TRUE(same(g_objColor[0][heaviest], record.color2[0]));
}

TEST_F(ColouringDialog, TheCommandAroundIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/first_200.props.sdf";
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Data/NCI/first_200.props.sdf"), path));
    ASSERT_EQ(ReadSdIntoTable(path), 200);
    g_colorOpts = record;
    QAction* command = Action("actionDisplay_colored_properties");
    ASSERT_NE(command, nullptr);
    // The command is enabled explicitly so that trigger runs it.
    command->setEnabled(true);

    // OK with slot 0 on AMW, ramp on: checked, and the live record is the dialog's.
    ColoredDispOptions shown;
    ModalScript::Answer ok;
    ok.fill = [&shown](QDialog* d) {
        auto* dialog = static_cast<ColoredDialog*>(d);
        dialog->findChild<QCheckBox*>("colorRamp_0")->setChecked(true);
        dialog->findChild<QComboBox*>("comboBox_0")->setCurrentIndex(dialog->findChild<QComboBox*>("comboBox_0")->findText("AMW"));
        // Captures the dialog's record at the moment of acceptance, so it can be compared with the
        // live record the command stores.
        QObject::connect(dialog, &QDialog::accepted, [&shown, dialog] { shown = dialog->options; });
    };
    ModalScript::Queue(ok);
    command->trigger();
    EXPECT_TRUE(command->isChecked());
    EXPECT_EQ(shown.property[0], "AMW");
    EXPECT_TRUE(SameRecord(g_colorOpts, shown));

    // Cancel leaves everything.
    const ColoredDispOptions before = g_colorOpts;
    const int slot = g_colored3DSlot;
    const float opacity = g_coloredOpacity;
    // The group fill option is saved too, so the check can show that a cancelled command leaves it
    // unchanged.
    const bool fill = g_dOptions.fillGroups;
    ModalScript::QueueCancel();
    command->trigger();
    // The command stays checked after a cancel, as it was after the OK.
    EXPECT_TRUE(command->isChecked());
    EXPECT_EQ(g_dOptions.fillGroups, fill);
    EXPECT_TRUE(SameRecord(g_colorOpts, before));
    EXPECT_EQ(g_colored3DSlot, slot);
    EXPECT_EQ(g_coloredOpacity, opacity);

    // AMW as the 3D slot with its ramp off: heights 0 to 1.
    int lightest = -1, heaviest = -1;
    for (int obj = 0; obj < g_objCount; ++obj) {
        const double w = g_objAttribs[size_t(obj)].value("AMW").toDouble();
        if (lightest < 0 || w < g_objAttribs[size_t(lightest)].value("AMW").toDouble()) lightest = obj;
        if (heaviest < 0 || w > g_objAttribs[size_t(heaviest)].value("AMW").toDouble()) heaviest = obj;
    }
    // Slot 1 uses AMW with its ramp off and is chosen as the 3D slot. The object levels then run
    // from 0 for the lightest molecule to 1 for the heaviest.
    ModalScript::Answer threeD;
    threeD.fill = [](QDialog* d) {
        auto* dialog = static_cast<ColoredDialog*>(d);
        dialog->findChild<QCheckBox*>("colorRamp_1")->setChecked(false);
        dialog->findChild<QComboBox*>("comboBox_1")->setCurrentIndex(dialog->findChild<QComboBox*>("comboBox_1")->findText("AMW"));
        dialog->findChild<QRadioButton*>("radioButton_1")->setChecked(true);
    };
    ModalScript::Queue(threeD);
    command->trigger();
    EXPECT_EQ(g_colored3DSlot, 1);
    EXPECT_FALSE(g_colorOpts.colorRamp[1]);
    EXPECT_FLOAT_EQ(g_objPropLevel[heaviest], 1);
    EXPECT_FLOAT_EQ(g_objPropLevel[lightest], 0);
}

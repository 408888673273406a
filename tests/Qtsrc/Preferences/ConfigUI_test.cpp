// The preferences dialog headless: its pages and their numbering, what each
// widget shows and writes back, that opening it and pressing OK changes
// nothing, Cancel, the previews, the neighbours it calls, the look switches
// with the main window, one dialog at a time, and the proxy password.
#include <gtest/gtest.h>

#include <functional>

#include <QSettings>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>

#include "Cluster/ClusterClass.h"
#include "ColorPicker/ColorButton.h"
#include "ColorPicker/HsvRgb.h"
#include "Preferences/ConfigUI.h"
#include "Preferences/Options.h"
#include "Preferences/PasswordStore.h"
#include "PrefsTestSupport.h"
#include "molspecific/PgOptions.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/Cluster/ClusterFixture.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

// Resource bundles are registered by name outside any namespace.
static void RegisterDarkStyle() { Q_INIT_RESOURCE(qdarkstyle); }

using namespace prefstest;

namespace {

// Serialises the display options with their own QDataStream operator, so two records are compared
// in the form they are stored. Float fields then compare by their bits rather than by ==.
QByteArray Bytes(const DOptions& d)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << d;
    return bytes;
}

// The same serialisation for the application options. It feeds the byte comparison in SameRecords.
QByteArray Bytes(const opt& o)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << o;
    return bytes;
}

// Field for field through the stored form (floats bitwise), plus the live
// colours, which are not stored.
::testing::AssertionResult SameRecords(const DOptions& d, const opt& o, const DOptions& d0, const opt& o0)
{
    // The loop runs only over the shorter length, so a failure names the first byte that differs.
    // A record that is merely longer or shorter is caught by the length check after it.
    const QByteArray a = Bytes(d), b = Bytes(d0);
    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
        if (a.at(i) != b.at(i)) return ::testing::AssertionFailure() << "display options differ at byte " << i;
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "display options differ in length";
    // Four components each, compared with == on top of the byte comparison.
    for (int i = 0; i < 4; ++i)
        if (d.foreColor[i] != d0.foreColor[i] || d.backColor[i] != d0.backColor[i])
            return ::testing::AssertionFailure() << "current colours differ";
    // The application options are compared byte for byte only up to the shorter length.
    const QByteArray p = Bytes(o), q = Bytes(o0);
    for (int i = 0; i < qMin(p.size(), q.size()); ++i)
        if (p.at(i) != q.at(i)) return ::testing::AssertionFailure() << "application options differ at byte " << i;
    // The splash flag is compared directly as well as through the bytes.
    if (o.splash != o0.splash) return ::testing::AssertionFailure() << "splash differs";
    return ::testing::AssertionSuccess();
}

// What a widget shows, and putting a value in as the user would.
QVariant Shown(QWidget* w)
{
    // The widget kinds are tried in order: sliders and spin boxes give their int, check boxes a
    // bool and line edits their text. Any other widget gives an invalid QVariant, which matches no
    // shown value in the tables.
    if (auto* s = qobject_cast<QSlider*>(w)) return s->value();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* b = qobject_cast<QCheckBox*>(w)) return b->isChecked();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return QVariant();
}

// Each setter emits the widget's change signal (textChanged for a line edit), so slots tied to
// those signals run, such as the saturation previews. A value of the wrong kind converts as
// QVariant does, for example an empty string to 0.
void Put(QWidget* w, const QVariant& v)
{
    if (auto* s = qobject_cast<QSlider*>(w)) s->setValue(v.toInt());
    if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(v.toInt());
    if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(v.toBool());
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v.toString());
}

// Owns at most one ConfigUI for a test. The QPointer clears itself when the dialog deletes itself
// on close, so Close and Find stay usable after OK or Cancel.
class Dialog {
public:
    // Closing in the destructor keeps a dialog from outliving the test that opened it.
    ~Dialog() { Close(); }
    ConfigUI* Open(int page, QWidget* parent = nullptr)
    {
        // Any earlier dialog goes first, so there is only ever one.
        Close();
        // The page has to be set before construction: a dialog opened this way starts on
        // g_configCurrentPage, as the opening test checks with currentIndex.
        g_configCurrentPage = page;
        dialog = new ConfigUI(parent);
        return dialog;
    }
    void Close()
    {
        // Deleting through a null QPointer does nothing, so Close may follow a dialog that already
        // closed itself.
        delete dialog.data();
        // Runs pending events, including deferred deletions, before the next step looks at the
        // dialog or the records.
        ProcessEvents();
    }
    template <class W = QWidget>
    W* Find(const char* name) const
    {
        // A missing widget or dialog gives nullptr and a non-fatal failure that names the widget;
        // the test goes on.
        W* w = dialog ? dialog->findChild<W*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Gives tests direct access to the dialog's public members, such as treeWidget, stackedWidget,
    // FillPage and ApplyPage.
    ConfigUI* operator->() const { return dialog; }

    QPointer<ConfigUI> dialog;
};

// SetUp resets the global records and the plug-in's options, so every test starts from the
// start-up values. TearDown closes the dialog and empties the settings store, so nothing that OK
// saved leaks into the next test.
class ConfigUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OptionsStartupValues(&g_dOptions, &g_opt);
        PgOptionsSetDefaults(g_pgOptions);
    }
    void TearDown() override
    {
        ui.Close();
        settingstest::ClearStore();
    }
    Dialog ui;
};

}  // namespace

// The tree and the stack are compared position by position. The stacked pages have their own
// object names, so "Groups" is shown by the page named "Clusters".
TEST_F(ConfigUITest, PagesAreNumberedByTheTreeWalkAndTheProxyPageIsHidden)
{
    ui.Open(0);
    EXPECT_EQ(ui->windowTitle(), "Preferences");
    EXPECT_TRUE(ui->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(ui->isModal());
    QTreeWidget* tree = ui->treeWidget;
    // Eight items and eight pages, so tree position i is stack index i for every item.
    ASSERT_EQ(tree->topLevelItemCount(), 8);
    ASSERT_EQ(ui->stackedWidget->count(), 8);
    const QStringList items{"General", "Display", "Objects", "Groups", "SuperGroups", "Graphs", "Proxy",
                            "Molecule specific"};
    const QStringList pages{"General", "Display", "Objects", "Clusters", "Superclusters", "Graphs", "Proxy", "Form"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), items[i]);
        EXPECT_EQ(ui->stackedWidget->widget(i)->objectName(), pages[i]);
        // Only the Proxy item, at position 6, is hidden; its page is still in the stack.
        EXPECT_EQ(tree->topLevelItem(i)->isHidden(), i == 6) << i;
    }
    QDialogButtonBox* buttons = ui.Find<QDialogButtonBox>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);

    // Pages not filled yet show the form's own states.
    EXPECT_TRUE(ui.Find<QRadioButton>("radioButton_overlay")->isChecked());
    EXPECT_FALSE(ui.Find<QRadioButton>("radioButton_right")->isChecked());
    EXPECT_FALSE(ui.Find<QCheckBox>("checkBox_DrawFilledClusters")->isChecked());

    // The pages are visited out of order to show that each item selects its own page and also
    // records it in g_configCurrentPage, whatever page came before.
    for (int page : {1, 7, 2, 5, 0}) {
        tree->setCurrentItem(tree->topLevelItem(page));
        EXPECT_EQ(ui->stackedWidget->currentIndex(), page);
        EXPECT_EQ(g_configCurrentPage, page);
    }
    // The plug-in's page is filled from its options.
    tree->setCurrentItem(tree->topLevelItem(7));
    // Switching to the molecule page fills it from g_pgOptions, so the spin box shows their image
    // size.
    EXPECT_EQ(ui.Find<QSpinBox>("spinBox_imagesize")->value(), g_pgOptions.imageSize);
    // An item the walk did not number is page 0.
    ui->changePage(new QTreeWidgetItem(QStringList("stray")), nullptr);
    // An item that is not in the tree gets no page number, so both the index and the remembered
    // page fall back to 0.
    EXPECT_EQ(g_configCurrentPage, 0);
    EXPECT_EQ(ui->stackedWidget->currentIndex(), 0);
}

TEST_F(ConfigUITest, EachWidgetShowsItsFieldAndWritesItBackAsTheTablesSay)
{
    using Set = std::function<void(float)>;
    using Get = std::function<float()>;
    // Rows write their value into the edit copies, which the fill shows. The result of the apply
    // is read from the live records g_dOptions and g_opt.
    DOptions& e = g_dOptionsEdit;
    opt& oe = g_optEdit;
    // Field, widget, the value, the position it shows, a position the user
    // picks and what it writes, then the first position picked again and
    // what that writes.
    struct Row {
        // The object name, looked up anew for each row through Dialog::Find.
        const char* widget;
        int page;
        // Puts a value into the edit copy before the fill.
        Set set;
        // Reads the live field after the apply.
        Get get;
        float value;
        QVariant shown;
        QVariant picked;
        // The value the first apply must give; the last field holds what re-entering the shown
        // position gives.
        float written;
        float back;
    };
    // Worked scales from the rows: a text size of 0.6 shows 6 and 12 writes 1.2; an opacity of 255
    // shows 100 percent and 60 writes 153 (60 × 255 / 100). The inverted boxes show unchecked for
    // 1, and checking them writes 0.
    const Row rows[] = {
        {"TextSizeSlider", 1, [&](float v) { e.propTextSize = v; }, [] { return g_dOptions.propTextSize; }, 0.6f, 6, 12,
         1.2f, 0.6f},
        {"Slider_mousewheelfactor", 0, [&](float v) { e.wheelZoomFactor = v; },
         [] { return g_dOptions.wheelZoomFactor; }, 1.0f, 10, 25, 2.5f, 1.0f},
        {"BorderSlider", 2, [&](float v) { oe.objectBorder = v; }, [] { return g_opt.objectBorder; }, 0.03f, 3, 7,
         0.07f, 0.03f},
        {"InfoAlphaSlider_2", 0, [&](float v) { e.contextHelpOpacity = int(v); },
         [] { return float(g_dOptions.contextHelpOpacity); }, 255, 100, 60, 153, 255},
        // Lossy: 128 shows 50, which writes 127.
        {"InfoAlphaSlider", 1, [&](float v) { e.infoOpacity = int(v); }, [] { return float(g_dOptions.infoOpacity); },
         128, 50, 60, 153, 127},
        // Lossy: 43 shows 6, which writes 50.
        {"TextSizeSlider_2", 5, [&](float v) { e.graphTextScale = v; }, [] { return g_dOptions.graphTextScale; }, 43, 6,
         10, 30, 50},
        {"PointSizeSlider", 5, [&](float v) { e.graphPointSize = v; }, [] { return g_dOptions.graphPointSize; }, 0.5f, 5,
         12, 1.2f, 0.5f},
        {"TitleLengthSlider", 1, [&](float v) { e.titleLength = int(v); }, [] { return float(g_dOptions.titleLength); },
         30, 30, 12, 12, 30},
        {"InfoLengthSlider", 1, [&](float v) { e.infoLength = int(v); }, [] { return float(g_dOptions.infoLength); }, 40,
         40, 90, 90, 40},
        {"StarWarsSpeedSlider", 2, [&](float v) { e.perspectiveSpeed = v; }, [] { return g_dOptions.perspectiveSpeed; },
         60, 60, 30, 30, 60},
        {"horizontalSlider_transparency", 2, [&](float v) { oe.selOpacity = v; }, [] { return g_opt.selOpacity; }, 0.9f,
         90, 50, 0.5f, 0.9f},
        {"horizontalSlider_Saturation", 3, [&](float v) { oe.groupSaturation = v; },
         [] { return g_opt.groupSaturation; }, 0.4f, 40, 70, 0.7f, 0.4f},
        {"horizontalSlider_Saturation2", 4, [&](float v) { oe.superGroupSaturation = v; },
         [] { return g_opt.superGroupSaturation; }, 0.4f, 40, 15, 0.15f, 0.4f},
        {"spinBox", 0, [&](float v) { e.contextHelpTextSize = int(v); },
         [] { return float(g_dOptions.contextHelpTextSize); }, 9, 9, 14, 14, 9},
        {"checkBox_Iconsize", 0, [&](float v) { oe.iconSize = int(v); }, [] { return float(g_opt.iconSize); }, 32, true,
         false, 16, 32},
        {"lineEditAnimationTimeObj", 2, [&](float v) { e.objectAnimDuration = v; },
         [] { return g_dOptions.objectAnimDuration; }, 1200, "1.2", "2.5", 2500, 1200},
        {"lineEditAnimationTimeCl", 3, [&](float v) { e.animDuration = v; }, [] { return g_dOptions.animDuration; },
         1000, "1", "0.5", 500, 1000},
        // Whole milliseconds.
        {"lineEditFocustime", 2, [&](float v) { oe.viewTimeFullCircle = int(v); },
         [] { return float(g_opt.viewTimeFullCircle); }, 3000, "3", "2.0005", 2000, 3000},
        // No number gives 0.
        {"lineEditAnimationTimeObj", 2, [&](float v) { e.objectAnimDuration = v; },
         [] { return g_dOptions.objectAnimDuration; }, 1200, "1.2", "", 0, 1200},
        {"checkBox_NoAnim", 1, [&](float v) { e.noAnim = v != 0; }, [] { return float(g_dOptions.noAnim); }, 0, false,
         true, 1, 0},
        {"checkBox_splash", 0, [&](float v) { oe.splash = v != 0; }, [] { return float(g_opt.splash); }, 1, true, false,
         0, 1},
        // The inverted boxes.
        {"checkBox_LightUI", 1, [&](float v) { oe.blackAndWhite = v != 0; }, [] { return float(g_opt.blackAndWhite); },
         1, false, true, 0, 1},
        {"checkBox_LightCl", 1, [&](float v) { oe.colorMode = v != 0; }, [] { return float(g_opt.colorMode); }, 1,
         false, true, 0, 1},
        {"checkBox_randompacking", 3, [&](float v) { oe.packRandomOrder = v != 0; },
         [] { return float(g_opt.packRandomOrder); }, 0, true, false, 1, 0},
    };
    // The dialog is opened once; the pages of the other rows are filled and applied by number
    // without switching to them.
    ui.Open(0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.widget);
        QWidget* w = ui.Find(r.widget);
        ASSERT_NE(w, nullptr);
        // Each row is a full round: show the value, pick a new one and apply, then fill again,
        // pick the first position again and apply. The second apply gives the back value, which
        // differs from the start only for the lossy rows.
        r.set(r.value);
        ui->FillPage(r.page);
        EXPECT_EQ(Shown(w), r.shown);
        Put(w, r.picked);
        ui->ApplyPage(r.page);
        EXPECT_FLOAT_EQ(r.get(), r.written);
        // Filling again before the second pick shows that the fill starts again from the edit
        // copy.
        ui->FillPage(r.page);
        Put(w, r.shown);
        ui->ApplyPage(r.page);
        EXPECT_FLOAT_EQ(r.get(), r.back);
    }

    // Radio groups: each value its button; a value outside the group leaves it.
    struct Radios {
        int page;
        // Returns a reference into the edit copy. The check after the apply reads it there, so the
        // apply writes the chosen button's value into the edit copy too.
        std::function<int&()> field;
        std::vector<std::pair<int, const char*>> buttons;
    };
    const Radios groups[] = {
        {0, [&]() -> int& { return e.highlightProperty; },
         {{0, "radioButton_none"}, {-1, "radioButton_def"}, {1, "radioButton_undef"}}},
        {2, [&]() -> int& { return e.selectionStyle; },
         {{0, "radioButton_Texture"}, {1, "radioButton_Box"}, {2, "radioButton_Height"}}},
        {5, [&]() -> int& { return e.graphPlacement; },
         {{0, "radioButton_left"}, {1, "radioButton_right"}, {2, "radioButton_bottom"}, {3, "radioButton_overlay"}}},
    };
    for (const Radios& g : groups) {
        // First the fill must check the value's own button; then the button is picked by hand
        // starting from a different value.
        for (const auto& [value, name] : g.buttons) {
            SCOPED_TRACE(name);
            g.field() = value;
            ui->FillPage(g.page);
            EXPECT_TRUE(ui.Find<QRadioButton>(name)->isChecked());
            // Picked from another value.
            const auto& other = g.buttons[value == g.buttons[0].first ? 1 : 0];
            g.field() = other.first;
            ui->FillPage(g.page);
            ui.Find<QRadioButton>(name)->setChecked(true);
            ui->ApplyPage(g.page);
            EXPECT_EQ(g.field(), value);
        }
        // The last button is still checked from the final round of the loop. Filling with 7 leaves
        // the buttons as they were, and applying keeps 7 even though a button is checked.
        const char* last = g.buttons.back().second;
        g.field() = 7;
        ui->FillPage(g.page);
        EXPECT_TRUE(ui.Find<QRadioButton>(last)->isChecked());
        ui->ApplyPage(g.page);
        EXPECT_EQ(g.field(), 7);
    }

    // Selection colours: red, green and blue from the button, alpha the new opacity.
    QSint::ColorButton* sel2 = ui.Find<QSint::ColorButton>("SelColorButton2");
    // The button shows the start-up selection colour with the selection opacity, 0.9, as its
    // alpha.
    ui->FillPage(2);
    EXPECT_EQ(sel2->color(), QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.9f));
    // 51 is 0.2 of 255, so the colour is read back as 1.0, 0.0, 0.2; the slider at 40 gives 0.4 as
    // the alpha.
    sel2->setColor(QColor(255, 0, 51));
    ui.Find<QSlider>("horizontalSlider_transparency")->setValue(40);
    ui->ApplyPage(2);
    EXPECT_EQ(std::vector<float>(g_opt.selColor2, g_opt.selColor2 + 4), std::vector<float>({1.0f, 0.0f, 0.2f, 0.4f}));
    EXPECT_EQ(g_opt.selColor1[3], 0.4f);  // the opacity reaches every colour
    // The untouched first colour comes back as a whole step out of 255, so its red is 65/255.
    EXPECT_EQ(g_opt.selColor1[0], 65.0f / 255.0f);
    // A colour outside 0..1 is not shown: the button keeps what it had.
    g_optEdit.selColor3[0] = 2.0f;
    ui->FillPage(2);
    // The button keeps the colour and the 0.9 alpha of the first fill, not the 0.4 opacity applied
    // since.
    EXPECT_EQ(ui.Find<QSint::ColorButton>("SelColorButton3")->color(), QColor::fromRgbF(0.8f, 0.5f, 0.5f, 0.9f));
}

// Opens on every visible page and presses OK. The records must then match byte for byte, including
// values that sit between widget steps or outside their ranges.
TEST_F(ConfigUITest, OpeningOnAnyPageAndPressingOkChangesNoPreference)
{
    // The start-up values (infoOpacity 128 and graphTextScale 43 among them)
    // and values no widget can show.
    OptionsStartupValues(&g_dOptions, &g_opt);
    // Such values include a text size of 0.65, between the slider's tenths (0.6 shows 6), and a
    // speed of 60.5 on a slider of whole steps.
    g_dOptions.titleLength = 300;
    g_dOptions.propTextSize = 0.65f;
    g_dOptions.perspectiveSpeed = 60.5f;
    g_dOptions.objectAnimDuration = 1234.5f;
    g_dOptions.highlightProperty = 4;
    g_dOptions.contextHelpTextSize = 40;
    g_opt.selColor1[0] = 0.1234567f;
    g_opt.groupSaturation = 0.333f;
    g_opt.viewTimeFullCircle = 1;
    // Guards the start-up values that the table marks as lossy, so the test does cover them.
    ASSERT_EQ(g_dOptions.infoOpacity, 128);
    ASSERT_EQ(g_dOptions.graphTextScale, 43.0f);
    const DOptions d0 = g_dOptions;
    const opt o0 = g_opt;
    // Page 6, the hidden proxy page, is left out.
    for (int page : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(page);
        ui.Open(page);
        EXPECT_EQ(ui->stackedWidget->currentIndex(), page);
        // accept is OK, and the dialog deletes itself once events run.
        ui->accept();
        ProcessEvents();
        EXPECT_TRUE(ui.dialog.isNull());
        EXPECT_TRUE(SameRecords(g_dOptions, g_opt, d0, o0));
        // The page the dialog opened on is what it remembers for the next opening.
        EXPECT_EQ(g_configCurrentPage, page);
    }
    // Pages never filled write nothing back (the proxy password neither).
    PasswordStoreSetProxyPassword("kept");
    ui.Open(0);
    // Pages 1 to 6 are applied without ever being shown, so their widgets still hold the form's
    // own states.
    for (int page = 1; page <= 6; ++page) ui->ApplyPage(page);
    EXPECT_TRUE(SameRecords(g_dOptions, g_opt, d0, o0));
    EXPECT_EQ(PasswordStoreProxyPassword(), "kept");
    // OK stored what it had.
    QScopedPointer<QSettings> s(settingstest::Store());
    // The stored record keeps 300, a value no widget showed.
    EXPECT_EQ(s->value("options/opt").value<DOptions>().titleLength, 300);
}

// Changes are applied three ways before Cancel: by leaving a page, by leaving another page, and by
// the Apply button. Cancel must undo all three.
TEST_F(ConfigUITest, CancelAfterPageSwitchesPutsBackTheRecordsOfTheOpening)
{
    const DOptions d0 = g_dOptions;
    const opt o0 = g_opt;
    ui.Open(1);
    QTreeWidget* tree = ui->treeWidget;
    // 20 on the text-size slider is 2.0, applied here because the page is left.
    ui.Find<QSlider>("TextSizeSlider")->setValue(20);
    tree->setCurrentItem(tree->topLevelItem(3));
    EXPECT_EQ(g_dOptions.propTextSize, 2.0f);  // leaving the page applied it
    // The box is inverted, so unchecking it writes true, and leaving the page applies that.
    ui.Find<QCheckBox>("checkBox_randompacking")->setChecked(false);
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(g_opt.packRandomOrder);
    // Unchecked, the icon box writes an icon size of 16.
    ui.Find<QCheckBox>("checkBox_Iconsize")->setChecked(false);
    ui.Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(g_opt.iconSize, 16);

    ui.Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    ProcessEvents();
    EXPECT_TRUE(ui.dialog.isNull());
    EXPECT_TRUE(SameRecords(g_dOptions, g_opt, d0, o0));
    // The page is kept for the next opening.
    EXPECT_EQ(g_configCurrentPage, 0);
    QScopedPointer<QSettings> s(settingstest::Store());
    // Cancel saves nothing to the settings store.
    EXPECT_FALSE(s->contains("options/opt"));

    // The window frame's close neither applies nor restores.
    ui.Open(1);
    // 25 would write 2.5; closing without a button leaves the text size of the opening in place.
    ui.Find<QSlider>("TextSizeSlider")->setValue(25);
    ui->close();
    ProcessEvents();
    EXPECT_TRUE(ui.dialog.isNull());
    EXPECT_EQ(g_dOptions.propTextSize, d0.propTextSize);
}

// The saturation sliders recolour the groups as they move, before any apply. Groups and
// supergroups each follow only their own slider.
TEST_F(ConfigUITest, TheIntensitySlidersPreviewTheGroupsSaturation)
{
    clustertest::Start(2);
    ClusterClass* group = clustertest::NewGroup(false, "A");
    ClusterClass* super = clustertest::NewGroup(true, "S");
    // Both colours start at saturation 0.4, the start-up group saturation.
    HsvToRgb(group->colour, 120, 0.4f, 0.8f);
    HsvToRgb(super->colour, 240, 0.4f, 0.8f);
    auto saturation = [](const ClusterClass* g) {
        float h = 0, s = 0, v = 0;
        RgbToHsv(g->colour[0], g->colour[1], g->colour[2], h, s, v);
        return s;
    };
    ui.Open(3);
    EXPECT_NEAR(saturation(group), 0.4f, 1e-5);  // the fill previews nothing
    // 70 gives 0.7 on the ordinary group only.
    ui.Find<QSlider>("horizontalSlider_Saturation")->setValue(70);
    EXPECT_NEAR(saturation(group), 0.7f, 1e-5);
    EXPECT_NEAR(saturation(super), 0.4f, 1e-5);
    EXPECT_EQ(g_opt.groupSaturation, 0.4f);  // previewed, not applied
    // The supergroup page is filled by number, without switching, and its slider then previews on
    // its own.
    ui->FillPage(4);
    ui.Find<QSlider>("horizontalSlider_Saturation2")->setValue(25);
    EXPECT_NEAR(saturation(super), 0.25f, 1e-5);
    EXPECT_NEAR(saturation(group), 0.7f, 1e-5);
}

// Only an apply that changes the spin box takes effect: the first apply changes nothing. Reset
// asks a question first and clears the hidden help rows only on OK.
TEST_F(ConfigUITest, TheHelpTextSizeReachesTheOverlayOnlyWhenChangedAndResetAsksFirst)
{
    ui.Open(0);
    ui->ApplyPage(0);
    ui.Find<QSpinBox>("spinBox")->setValue(12);
    ui->ApplyPage(0);
    EXPECT_EQ(g_dOptions.contextHelpTextSize, 12);

    ModalScript::ClearShown();
    // Queues the answer for the question that the reset button raises.
    ModalScript::QueueButton(QMessageBox::Cancel);
    ui.Find<QPushButton>("button_reset_help")->click();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Question);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Confirm reset");
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Reset contextual help?");
    // The key is written after the cancelled reset, so the next checks show what a second reset
    // does to a row that is really there.
    QSettings().setValue("Contexthelp/3", true);
    EXPECT_TRUE(QSettings().contains("Contexthelp/3")) << "Cancel keeps the hidden rows";
    ui.Find<QPushButton>("button_reset_help")->click();  // no answer queued: cancelled
    EXPECT_TRUE(QSettings().contains("Contexthelp/3"));
    ModalScript::QueueButton(QMessageBox::Ok);
    ui.Find<QPushButton>("button_reset_help")->click();
    // OK removes the whole Contexthelp group, not just one key.
    EXPECT_FALSE(QSettings().childGroups().contains("Contexthelp"));
}

using ConfigUIPlot = plottest::Test;

// With per-panel scales each group's plot spans its own members. Turning on the global scale and
// applying must re-range every panel.
TEST_F(ConfigUIPlot, CommittingTheGraphsPageGivesThePlotsTheirNewRanges)
{
    // Group A holds rows 0 to 2 (X 1 to 3, Y 5 to 7) and group B rows 3 to 5 (X 10 to 30, Y 50 to
    // 70).
    StartPlot(6);
    plottest::SetValues("X", {"1", "2", "3", "10", "20", "30"});
    plottest::SetValues("Y", {"5", "6", "7", "50", "60", "70"});
    ClusterClass* a = plottest::Members("A", {0, 1, 2}, Vec3f(0, 0, 0));
    plottest::Members("B", {3, 4, 5}, Vec3f(-100, 0, 0));
    // Animation off and per-panel scales before the plot is shown.
    g_dOptions.noAnim = true;
    g_dOptions.graphGlobalScale = false;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    // Under per-panel scales A's panel ends at its own largest X, 3.
    EXPECT_EQ(PanelOf(a)->xMax, 3);

    Dialog ui;
    ui.Open(5);
    ui.Find<QCheckBox>("checkBox_GraphGlobalscale")->setChecked(true);
    ui->ApplyPage(5);
    EXPECT_TRUE(g_dOptions.graphGlobalScale);
    // Each panel now spans both groups: X 1 to 30, Y 5 to 70.
    for (const GroupPlotPanel& p : Plot().panels)
        EXPECT_EQ(std::vector<float>({p.xMin, p.xMax, p.yMin, p.yMax}), std::vector<float>({1, 30, 5, 70}));
}

using ConfigUIWindow = windowtest::Test;

// Starts in the dark style with the colour look on, then checks the inverted light boxes and
// applies.
TEST_F(ConfigUIWindow, TheLookBoxesSwitchTheLookAtOnceAndTheIconSizeReachesTheToolbars)
{
    RegisterDarkStyle();
    OptionsStartupValues(&g_dOptions, &g_opt);
    window->SetIconTheme(true);
    window->SetColorMode(true);
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    // The black-and-white foreground that the light look must switch to.
    const float bwFore = g_dOptions.foreColorBW[0];
    Dialog ui;
    ui.Open(1, window.data());

    // Checking alone changes nothing; the apply switches at once.
    ui.Find<QCheckBox>("checkBox_LightUI")->setChecked(true);
    ui.Find<QCheckBox>("checkBox_LightCl")->setChecked(true);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    ui->ApplyPage(1);
    EXPECT_FALSE(g_opt.blackAndWhite);
    // The apply drops the dark style sheet at once.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(g_colorMode);
    EXPECT_FALSE(g_opt.colorMode);
    EXPECT_TRUE(g_dOptions.fillSuperGroups);  // what the switch set survives the commit
    EXPECT_EQ(g_dOptions.foreColor[0], bwFore);

    // Unchecked, the icon box gives 16-pixel icons to every toolbar except the organise, search
    // and drop-down ones.
    ui->FillPage(0);
    ui.Find<QCheckBox>("checkBox_Iconsize")->setChecked(false);
    ui->ApplyPage(0);
    for (QToolBar* bar : window->toolBars)
        if (bar && bar != window->organizeToolBar && bar != window->searchToolBar &&
            bar != window->dropdownsToolBar)
            EXPECT_EQ(bar->iconSize(), QSize(16, 16)) << bar->objectName().toStdString();
    // Cancel gives the toolbars their size of the opening again.
    ui->reject();
    ProcessEvents();
    for (QToolBar* bar : window->toolBars)
        if (bar && bar != window->organizeToolBar && bar != window->searchToolBar &&
            bar != window->dropdownsToolBar)
            EXPECT_EQ(bar->iconSize(), QSize(32, 32)) << bar->objectName().toStdString();
}

// A second trigger while the dialog is open adds no new dialog. After OK the next trigger opens a
// fresh dialog on the page last shown.
TEST_F(ConfigUIWindow, ThePreferencesCommandKeepsOneDialogAndItsLastPage)
{
    QAction* preferences = Action("actionPreferences");
    ASSERT_NE(preferences, nullptr);
    preferences->trigger();
    const QList<ConfigUI*> first = window->findChildren<ConfigUI*>();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0]->isVisible());
    // Page 3 becomes the remembered page.
    first[0]->treeWidget->setCurrentItem(first[0]->treeWidget->topLevelItem(3));
    preferences->trigger();
    EXPECT_EQ(window->findChildren<ConfigUI*>(), first);

    // OK saves and closes; the next command opens a new one on the same page.
    QPointer<ConfigUI> closed = first[0];
    closed->accept();
    // Triggered before events run, while the closed dialog may still exist; after ProcessEvents
    // only the new one is left.
    preferences->trigger();
    ProcessEvents();
    EXPECT_TRUE(closed.isNull());
    const QList<ConfigUI*> second = window->findChildren<ConfigUI*>();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0]->stackedWidget->currentIndex(), 3);
    QScopedPointer<QSettings> s(settingstest::Store());
    // OK saved the records.
    EXPECT_TRUE(s->contains("options/opt"));
    delete second[0];
}

// The password is typed and applied twice, once with a keyring that answers and once without. Then
// the store file, the stored options, the standard streams and the log are searched for the marker
// and the opening password.
TEST_F(ConfigUIWindow, TheProxyPasswordGoesToTheKeyringOrTheSessionAndNowhereElse)
{
    const QString marker = "Marker-pw-Zx81";
    const QString opening = "opening-pw";
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "keyring answers" : "no keyring");
        settingstest::ClearStore();
        // A fake keyring that does or does not answer, recording every call.
        auto keyring = UseFakeKeyring(answers);
        PasswordStoreSetProxyPassword(opening);
        // Only calls made by the dialog are counted from here on.
        keyring->calls.clear();
        // The user name marks where the password slot lies in the stored bytes.
        g_dOptions.proxyUser = "user-85-marker";
        window->LogView()->clear();
        Dialog ui;
        QString out, err;
        err = CapturedStderr([&] {
            out = CapturedStdout([&] {
                ui.Open(0, window.data());
                ui->FillPage(6);
                QLineEdit* pass = ui.Find<QLineEdit>("proxypass");
                EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
                // The fill shows the opening password, masked.
                EXPECT_EQ(pass->text(), opening);
                ui.Find<QLineEdit>("proxyurl")->setText("http://proxy.example:3128");
                pass->setText(marker);
                ui->ApplyPage(6);
                EXPECT_EQ(PasswordStoreProxyPassword(), marker);
                // The password is held in the keyring only when the keyring answers; otherwise it
                // is kept for the session.
                EXPECT_EQ(PasswordStoreProxyInKeyring(), answers);
                EXPECT_EQ(keyring->entries.count("proxyPassword"), answers ? 1u : 0u);
                // Applied again without a change: nothing more is asked.
                ui->ApplyPage(6);
                // One write for two applies: the unchanged second apply asks the keyring nothing,
                // and the write is attempted even when the keyring does not answer.
                EXPECT_EQ(keyring->calls, QStringList({"write proxyPassword"}));
                EXPECT_EQ(g_dOptions.proxyUrl, "http://proxy.example:3128");
                ui->accept();
                ProcessEvents();
            });
        });
        // After OK the live record holds no password.
        EXPECT_TRUE(g_dOptions.proxyPassword.isEmpty());
        const QByteArray stored = StoredOptionBytes("opt");
        ASSERT_FALSE(stored.isEmpty());
        // The slot after the user name is empty in the stored options.
        EXPECT_EQ(PasswordSlot(stored, "user-85-marker"), "");
        const QByteArray file = StoreFileText();
        for (const QString& secret : {marker, opening}) {
            EXPECT_FALSE(file.contains(secret.toUtf8()));
            // QDataStream writes a QString as a four-byte length followed by its data; mid(4)
            // drops the length so the bare text is searched.
            EXPECT_FALSE(stored.contains(StreamString(secret).mid(4)));
            EXPECT_FALSE(out.contains(secret));
            EXPECT_FALSE(err.contains(secret));
            EXPECT_FALSE(window->LogView()->toPlainText().contains(secret));
        }

        // Cancel puts back the password of the opening.
        ui.Open(0, window.data());
        ui->FillPage(6);
        ui.Find<QLineEdit>("proxypass")->setText("typed then cancelled");
        ui->ApplyPage(6);
        // Cancel restores the password from the opening of this dialog, the marker applied before.
        ui->reject();
        ProcessEvents();
        EXPECT_EQ(PasswordStoreProxyPassword(), marker);
    }
}

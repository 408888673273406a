/*
 * Builds the preferences dialog and moves values between its widgets and the two option records,
 * g_dOptions and g_opt. The dialog edits copies: when it opens, both records are copied into the
 * Saved and Edit globals. FillPage writes one page's widgets from the Edit copies and records each
 * widget's value; ApplyPage writes back only the fields whose widget now differs from that record,
 * then Commit copies the Edit records into the live ones. Turning to another page applies the old
 * page before filling the new one; Apply applies the page shown, Ok applies it and saves, and
 * Cancel restores the Saved copies. ConfigUIShow keeps a single dialog in use.
 */
#include <GL/glew.h>

#include "Preferences/ConfigUI.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QGLWidget>

#include "Cluster/ClusterState.h"
#include "ColorPicker/ColorButton.h"
#include "ColorPicker/ColorScheme.h"
#include "ContextHelp/ContextHelp.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Preferences/PasswordStore.h"
#include "molspecific/PgOptions.h"
#include "opengl/GLContext.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "sirelmain/Startup.h"

// These are snapshots taken as the dialog opens: the Saved pair serves Cancel, and the Edit pair
// is what the form reads and writes. Commit copies the Edit pair into the live records.
DOptions g_dOptionsSaved;
DOptions g_dOptionsEdit;
opt g_optSaved;
opt g_optEdit;
// The page shown last, kept across openings; the constructor falls back to General when it names
// no page or a hidden one.
int g_configCurrentPage = 0;

namespace {

// Page numbers are stack indexes and, through the constructor's mapping, tree positions, because
// the tree items and the stacked pages are both added in this order.
enum Page { General, Display, Objects, Groups, SuperGroups, Graphs, Proxy, FirstPluginPage };

// highlightProperty's values by radio button: None, When Defined, When Undefined.
const int kHighlightValues[3] = {0, -1, 1};
// Returns the radio id for a stored value: 0 gives 0, -1 gives 1, 1 gives 2, and any other value
// gives -1, which matches no button in FillRadios.
int HighlightButton(int value)
{
    for (int id = 0; id < 3; ++id)
        if (kHighlightValues[id] == value) return id;
    return -1;
}

QString Tr(const char* text) { return QCoreApplication::translate("ConfigUIClass", text); }

// Seconds with one decimal in the C locale, whatever the user's locale.
QString SecondsText(double ms) { return QLocale::c().toString(ms / 1000.0, 'g', 7); }
// The text is parsed in the C locale and turned into milliseconds, so "2.5" gives 2500 and text
// that does not parse gives 0.
double SecondsValue(const QLineEdit* edit) { return QLocale::c().toDouble(edit->text()) * 1000.0; }

// A stored colour is shown only when every component lies in 0..1.
bool ShowableColor(const float c[4])
{
    // The test is written as a negated range check, so a NaN component, for which both comparisons
    // are false, also rejects the colour.
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    return true;
}

// This is the one dialog in use; the QPointer turns null once the dialog is deleted.
QPointer<ConfigUI> s_openDialog;

}  // namespace

// The form's widgets, named as the settings they edit were always named.
struct ConfigUI::Form {
    QDialogButtonBox* buttonBox = nullptr;
    // Each slider's number label, so that FillPage can refresh it when setting the value sends no
    // signal.
    QHash<QSlider*, QLabel*> valueLabels;

    // Page 0
    QFontComboBox* fontComboBox = nullptr;
    QCheckBox* checkBox_FontAliasing = nullptr;
    QCheckBox* checkBox_FontShadow = nullptr;
    QButtonGroup* highlight = nullptr;  // ids 0 None, 1 When Defined, 2 When Undefined
    QCheckBox* checkBox_contexthelp = nullptr;
    QPushButton* button_reset_help = nullptr;
    QSpinBox* spinBox = nullptr;
    QSlider* InfoAlphaSlider_2 = nullptr;
    QCheckBox* checkBox_Iconsize = nullptr;
    QSlider* Slider_mousewheelfactor = nullptr;
    QCheckBox* checkBox_splash = nullptr;
    // Page 1
    QSlider* TextSizeSlider = nullptr;
    QSlider* TitleLengthSlider = nullptr;
    QCheckBox* checkBox_InfosCompact = nullptr;
    QCheckBox* checkBox_infoLine = nullptr;
    QSlider* InfoAlphaSlider = nullptr;
    QSlider* InfoLengthSlider = nullptr;
    QCheckBox* checkBox_AlwaysRefresh = nullptr;
    QCheckBox* checkBox_nighsky = nullptr;
    QCheckBox* checkBox_NoAnim = nullptr;
    QCheckBox* checkBox_Zoomonmouse = nullptr;
    QCheckBox* checkBox_fps = nullptr;
    QCheckBox* checkBox_LightUI = nullptr;
    QCheckBox* checkBox_LightCl = nullptr;
    // Page 2
    QLineEdit* lineEditAnimationTimeObj = nullptr;
    QButtonGroup* selectionMode = nullptr;  // Colored Texture 0, Box 1, Height 2
    QSint::ColorButton* selColor[4] = {};
    QSlider* horizontalSlider_transparency = nullptr;
    QCheckBox* checkBox_Autocenter = nullptr;
    QCheckBox* checkBox_star_wars = nullptr;
    QSlider* StarWarsSpeedSlider = nullptr;
    QSlider* BorderSlider = nullptr;
    QCheckBox* checkBox_PropStatsFiltered = nullptr;
    QLineEdit* lineEditFocustime = nullptr;
    QCheckBox* checkBox_shader3D = nullptr;
    // Page 3
    QCheckBox* checkBox_NoAnimCluster = nullptr;
    QLineEdit* lineEditAnimationTimeCl = nullptr;
    QCheckBox* checkBox_displayHidden = nullptr;
    QCheckBox* checkBox_randompacking = nullptr;
    QCheckBox* checkBox_DragClusterinPlane = nullptr;
    QCheckBox* checkBox_MakeRoomWhileMoving = nullptr;
    QCheckBox* checkBox_MakeRoomAfterMove = nullptr;
    QCheckBox* checkBox_MakeRoomOnGrow = nullptr;
    QCheckBox* checkBox_DrawFilledClusters = nullptr;
    QSlider* horizontalSlider_Saturation = nullptr;
    // Page 4
    QCheckBox* checkBox_DrawFilledSclusters = nullptr;
    QSlider* horizontalSlider_Saturation2 = nullptr;
    // Page 5
    QSlider* PointSizeSlider = nullptr;
    QSlider* TextSizeSlider_2 = nullptr;
    QButtonGroup* placement = nullptr;  // Left 0, Right 1, Bottom 2, Overlayed 3
    QCheckBox* checkBox_GraphGlobalscale = nullptr;
    // Page 6
    QLineEdit* proxyurl = nullptr;
    QLineEdit* proxyuser = nullptr;
    QLineEdit* proxypass = nullptr;

    // Builds every page into the dialog, with the tree's seven entries and the stacked pages in
    // Page order, and hands the tree and the stack to the dialog.
    void Build(ConfigUI* dialog);

private:
    QWidget* NewPage(QStackedWidget* stack, const char* name);
    static QLabel* Label(const char* name, const char* text);
    static QCheckBox* Check(const char* name, const char* text, const char* tip = nullptr, bool checked = false);
    static QRadioButton* Radio(QButtonGroup* group, int id, const char* name, const char* text,
                               const char* tip = nullptr);
    static QGroupBox* Group(const char* title, const char* tip = nullptr);
    QSlider* Slider(QBoxLayout* into, const char* labelName, const char* labelText, const char* name, int min,
                    int max, const char* tip = nullptr);
    static QLineEdit* Edit(QBoxLayout* into, const char* labelName, const char* labelText, const char* name,
                           const char* tip = nullptr);
};

QLabel* ConfigUI::Form::Label(const char* name, const char* text)
{
    auto* label = new QLabel(Tr(text));
    label->setObjectName(name);
    return label;
}

// Like the other helpers, this returns an unparented widget, which gets its owner when the caller
// adds it to a layout.
QCheckBox* ConfigUI::Form::Check(const char* name, const char* text, const char* tip, bool checked)
{
    auto* box = new QCheckBox(Tr(text));
    box->setObjectName(name);
    if (tip) box->setToolTip(Tr(tip));
    box->setChecked(checked);
    return box;
}

QRadioButton* ConfigUI::Form::Radio(QButtonGroup* group, int id, const char* name, const char* text, const char* tip)
{
    auto* button = new QRadioButton(Tr(text));
    button->setObjectName(name);
    if (tip) button->setToolTip(Tr(tip));
    // The id given here is what checkedId returns, and what FillRadios and ApplyPage map to and
    // from a setting.
    group->addButton(button, id);
    return button;
}

QGroupBox* ConfigUI::Form::Group(const char* title, const char* tip)
{
    auto* box = new QGroupBox(Tr(title));
    if (tip) box->setToolTip(Tr(tip));
    return box;
}

QWidget* ConfigUI::Form::NewPage(QStackedWidget* stack, const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    stack->addWidget(page);
    return page;
}

QSlider* ConfigUI::Form::Slider(QBoxLayout* into, const char* labelName, const char* labelText, const char* name,
                                int min, int max, const char* tip)
{
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(min, max);
    if (tip) slider->setToolTip(Tr(tip));
    // The number label starts at the slider's initial value and follows valueChanged from then on.
    auto* value = new QLabel(QString::number(slider->value()));
    value->setMinimumWidth(30);
    QObject::connect(slider, &QSlider::valueChanged, value, qOverload<int>(&QLabel::setNum));
    valueLabels.insert(slider, value);
    row->addWidget(Label(labelName, labelText));
    row->addWidget(slider, 1);
    row->addWidget(value);
    into->addLayout(row);
    return slider;
}

QLineEdit* ConfigUI::Form::Edit(QBoxLayout* into, const char* labelName, const char* labelText, const char* name,
                                const char* tip)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (tip) edit->setToolTip(Tr(tip));
    row->addWidget(Label(labelName, labelText));
    row->addWidget(edit, 1);
    into->addLayout(row);
    return edit;
}

void ConfigUI::Form::Build(ConfigUI* dialog)
{
    dialog->setObjectName("ConfigUIClass");
    dialog->resize(668, 554);
    dialog->setWindowTitle(Tr("Preferences"));
    auto* top = new QVBoxLayout(dialog);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("splitter");
    auto* tree = new QTreeWidget;
    tree->setObjectName("treeWidget");
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    auto* stack = new QStackedWidget;
    stack->setObjectName("stackedWidget");
    splitter->addWidget(tree);
    splitter->addWidget(stack);
    splitter->setStretchFactor(1, 1);
    top->addWidget(splitter, 1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                     Qt::Horizontal);
    buttonBox->setObjectName("buttonBox");
    top->addWidget(buttonBox);
    dialog->treeWidget = tree;
    dialog->stackedWidget = stack;
    // The order of these items must match the Page enum, because the constructor numbers tree
    // items as pages by position.
    for (const char* name : {"General", "Display", "Objects", "Groups", "SuperGroups", "Graphs", "Proxy"})
        new QTreeWidgetItem(tree, QStringList(Tr(name)));

    // ---- Page 0, General
    {
        auto* page = new QVBoxLayout(NewPage(stack, "General"));
        QGroupBox* font = Group("Font");
        auto* fontRows = new QVBoxLayout(font);
        auto* fontRow = new QHBoxLayout;
        fontComboBox = new QFontComboBox;
        fontComboBox->setObjectName("fontComboBox");
        fontRow->addWidget(Label("label_10", "Font:"));
        fontRow->addWidget(fontComboBox, 1);
        fontRows->addLayout(fontRow);
        checkBox_FontAliasing = Check("checkBox_FontAliasing", "Font antialiasing", nullptr, true);
        checkBox_FontShadow = Check("checkBox_FontShadow", "Font Shadow");
        fontRows->addWidget(checkBox_FontAliasing);
        fontRows->addWidget(checkBox_FontShadow);
        page->addWidget(font);

        QGroupBox* high = Group("Highlight Property",
                                "Highlight the object with a gray square when the property to display is...");
        auto* highRow = new QHBoxLayout(high);
        highlight = new QButtonGroup(dialog);
        highRow->addWidget(Radio(highlight, 0, "radioButton_none", "None"));
        highRow->addWidget(Radio(highlight, 1, "radioButton_def", "When Defined"));
        highRow->addWidget(Radio(highlight, 2, "radioButton_undef", "When Undefined"));
        // The defaults checked here, like those on the Objects and Graphs pages, stay in place
        // when the stored value matches no button.
        highlight->button(2)->setChecked(true);
        page->addWidget(high);

        QGroupBox* help = Group("Contextual Help");
        auto* helpRows = new QVBoxLayout(help);
        auto* helpRow = new QHBoxLayout;
        checkBox_contexthelp = Check("checkBox_contexthelp", "Show", nullptr, true);
        button_reset_help = new QPushButton(Tr("Reset Help"));
        button_reset_help->setObjectName("button_reset_help");
        spinBox = new QSpinBox;
        spinBox->setObjectName("spinBox");
        spinBox->setRange(8, 25);
        helpRow->addWidget(checkBox_contexthelp);
        helpRow->addWidget(button_reset_help);
        helpRow->addWidget(Label("label_18", "Text size"));
        helpRow->addWidget(spinBox);
        helpRows->addLayout(helpRow);
        InfoAlphaSlider_2 = Slider(helpRows, "label_Alpha_3", "Opacity", "InfoAlphaSlider_2", 5, 100);
        page->addWidget(help);

        checkBox_Iconsize = Check("checkBox_Iconsize", "Large Icons", "Use large icons in toolbars ");
        page->addWidget(checkBox_Iconsize);
        Slider_mousewheelfactor = Slider(page, "label_Alpha_5", "Mousewheel zoom factor", "Slider_mousewheelfactor", 1,
                                         100, "Amplifies zoom effect when using the mouse wheel");
        checkBox_splash = Check("checkBox_splash", "Startup splash screen");
        page->addWidget(checkBox_splash);
        page->addStretch(1);
    }

    // ---- Page 1, Display
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Display"));
        QGroupBox* property = Group("Property Display");
        auto* propertyRows = new QVBoxLayout(property);
        TextSizeSlider = Slider(propertyRows, "label_2", "Text size", "TextSizeSlider", 1, 30,
                                "Size of the property text in the object boxes");
        TitleLengthSlider = Slider(propertyRows, "label_4", "Max text length", "TitleLengthSlider", 5, 30,
                                   "Maximum number of characters displayed in boxes for the properties ");
        page->addWidget(property);

        QGroupBox* info = Group("Information Display");
        auto* infoRows = new QVBoxLayout(info);
        checkBox_InfosCompact = Check("checkBox_InfosCompact", "Compact display",
                                      "Property name and value are close together to minimize screen space");
        checkBox_infoLine = Check("checkBox_infoLine", "Keep same info at the same line",
                                  "Keep informations at the same line from object to object.\nThere will be blank "
                                  "lines when the object does not have some properties");
        infoRows->addWidget(checkBox_InfosCompact);
        infoRows->addWidget(checkBox_infoLine);
        InfoAlphaSlider = Slider(infoRows, "label_Alpha_2", "Infos opacity", "InfoAlphaSlider", 5, 100);
        InfoLengthSlider = Slider(infoRows, "label_6", "Max infos length", "InfoLengthSlider", 5, 100);
        page->addWidget(info);

        QGroupBox* various = Group("Various Display Options");
        auto* variousRows = new QVBoxLayout(various);
        checkBox_AlwaysRefresh = Check("checkBox_AlwaysRefresh", "Always refresh screen", "more cpu/gpu intensive");
        checkBox_nighsky = Check("checkBox_nighsky", "Night sky", "more cpu/gpu intensive");
        checkBox_NoAnim = Check("checkBox_NoAnim", "No animations", "No objects or group animations");
        checkBox_Zoomonmouse =
            Check("checkBox_Zoomonmouse", "Zoom towards mouse cursor", "Zoom on the position of the mouse on screen");
        checkBox_fps = Check("checkBox_fps", "Display frames per second");
        checkBox_LightUI = Check("checkBox_LightUI", "Light colored UI");
        checkBox_LightCl = Check("checkBox_LightCl", "Textured groups");
        for (QCheckBox* box : {checkBox_AlwaysRefresh, checkBox_nighsky, checkBox_NoAnim, checkBox_Zoomonmouse,
                               checkBox_fps, checkBox_LightUI, checkBox_LightCl})
            variousRows->addWidget(box);
        page->addWidget(various);
        page->addStretch(1);
    }

    // ---- Page 2, Objects
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Objects"));
        lineEditAnimationTimeObj =
            Edit(page, "label_9", "AnimationTime Length (s):", "lineEditAnimationTimeObj");

        QGroupBox* mode = Group("Selection Mode");
        auto* modeRow = new QHBoxLayout(mode);
        selectionMode = new QButtonGroup(dialog);
        modeRow->addWidget(Radio(selectionMode, 0, "radioButton_Texture", "Colored Texture",
                                 "A color is overlaid on the object"));
        modeRow->addWidget(
            Radio(selectionMode, 1, "radioButton_Box", "Box", "A simple box is drawn around the object"));
        modeRow->addWidget(Radio(selectionMode, 2, "radioButton_Height", "Height",
                                 "The selected objects are above the unselected"));
        selectionMode->button(0)->setChecked(true);
        page->addWidget(mode);

        QGroupBox* colours = Group("Selection colors");
        auto* colourRows = new QVBoxLayout(colours);
        auto* colourRow = new QHBoxLayout;
        static const char* const names[4] = {"SelColorButton1", "SelColorButton2", "SelColorButton3",
                                             "SelColorButton4"};
        static const char* const labels[4] = {"Sel1", "Sel2", "Sel3", "Sel4"};
        for (int i = 0; i < 4; ++i) {
            selColor[i] = new QSint::ColorButton;
            selColor[i]->setObjectName(names[i]);
            colourRow->addWidget(new QLabel(Tr(labels[i])));
            colourRow->addWidget(selColor[i]);
        }
        colourRows->addLayout(colourRow);
        horizontalSlider_transparency = Slider(colourRows, "label_7", "Opacity", "horizontalSlider_transparency", 0,
                                               100, "Set the transparency of the selection");
        page->addWidget(colours);

        checkBox_Autocenter = Check("checkBox_Autocenter", "Auto center on current object\n when using keyboard",
                                    "Screen will follow the current object");
        page->addWidget(checkBox_Autocenter);
        checkBox_star_wars =
            Check("checkBox_star_wars", "Perspective effect", "Perspective effect when moving the view with the arrow keys");
        page->addWidget(checkBox_star_wars);
        StarWarsSpeedSlider = Slider(page, "label_21", "Speed", "StarWarsSpeedSlider", 1, 99);
        BorderSlider = Slider(page, "label_23", "Object Border", "BorderSlider", 0, 10,
                              "Allow for a border around the object of a given percentage of the box");
        // Appends the percent sign to the BorderSlider row, which is the layout that Slider added
        // last, so this must stay right after that call.
        page->itemAt(page->count() - 1)->layout()->addWidget(Label("label_24", "       %"));
        checkBox_PropStatsFiltered = Check("checkBox_PropStatsFiltered", "Exclude filtered objects from color ramps");
        page->addWidget(checkBox_PropStatsFiltered);
        lineEditFocustime = Edit(page, "label_26", "View time for a full circle (s):", "lineEditFocustime",
                                 "Minimum time to display a full circle on an object");
        checkBox_shader3D = Check("checkBox_shader3D", "Fancy 3D property column");
        page->addWidget(checkBox_shader3D);
        page->addStretch(1);
    }

    // ---- Page 3, Groups
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Clusters"));
        checkBox_NoAnimCluster = Check("checkBox_NoAnimCluster", "No Group Animations");
        page->addWidget(checkBox_NoAnimCluster);
        lineEditAnimationTimeCl = Edit(page, "label_8", "Animation Time Length (s):", "lineEditAnimationTimeCl");
        checkBox_displayHidden = Check("checkBox_displayHidden", "Display Hidden Group Titles");
        checkBox_randompacking = Check("checkBox_randompacking", "Pack Groups from biggest to smallest");
        checkBox_DragClusterinPlane = Check("checkBox_DragClusterinPlane", "Groups move in the z=0 plane");
        checkBox_MakeRoomWhileMoving = Check("checkBox_MakeRoomWhileMoving", "Make room while moving");
        checkBox_MakeRoomAfterMove = Check("checkBox_MakeRoomAfterMove", "Make room after move");
        checkBox_MakeRoomOnGrow = Check("checkBox_MakeRoomOnGrow", "Make room after add object");
        checkBox_DrawFilledClusters = Check("checkBox_DrawFilledClusters", "Fill Group background");
        for (QCheckBox* box : {checkBox_displayHidden, checkBox_randompacking, checkBox_DragClusterinPlane,
                               checkBox_MakeRoomWhileMoving, checkBox_MakeRoomAfterMove, checkBox_MakeRoomOnGrow,
                               checkBox_DrawFilledClusters})
            page->addWidget(box);
        horizontalSlider_Saturation = Slider(page, "label_15", "Intensity", "horizontalSlider_Saturation", 1, 100,
                                             "Set the transparency of the selection");
        page->addStretch(1);
    }

    // ---- Page 4, SuperGroups
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Superclusters"));
        checkBox_DrawFilledSclusters = Check("checkBox_DrawFilledSclusters", "Fill Super Group background");
        page->addWidget(checkBox_DrawFilledSclusters);
        horizontalSlider_Saturation2 = Slider(page, "label_19", "Intensity", "horizontalSlider_Saturation2", 1, 100,
                                              "Set the transparency of the selection");
        page->addStretch(1);
    }

    // ---- Page 5, Graphs
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Graphs"));
        PointSizeSlider = Slider(page, "label_11", "Point size", "PointSizeSlider", 1, 30);
        TextSizeSlider_2 = Slider(page, "label_13", "Text Size", "TextSizeSlider_2", 1, 30);
        QGroupBox* where = Group("Graph Placement");
        auto* whereRow = new QHBoxLayout(where);
        placement = new QButtonGroup(dialog);
        whereRow->addWidget(Radio(placement, 0, "radioButton_left", "Left"));
        whereRow->addWidget(Radio(placement, 1, "radioButton_right", "Right"));
        whereRow->addWidget(Radio(placement, 2, "radioButton_bottom", "Bottom"));
        whereRow->addWidget(Radio(placement, 3, "radioButton_overlay", "Overlayed"));
        placement->button(3)->setChecked(true);
        page->addWidget(where);
        checkBox_GraphGlobalscale = Check("checkBox_GraphGlobalscale", "Global scale ");
        page->addWidget(checkBox_GraphGlobalscale);
        // Shown, tied to no setting.
        page->addWidget(Check("checkBox_SclGraph", "Graph for SuperGroups"));
        page->addWidget(Check("checkBox_hide", "Hide Graph when Group is collapsed"));
        page->addWidget(Check("checkBox_multipleselection", "Multiple selection"));
        page->addStretch(1);
    }

    // ---- Page 6, Proxy
    {
        auto* page = new QVBoxLayout(NewPage(stack, "Proxy"));
        proxyurl = Edit(page, "label_29", "Proxy url:  ", "proxyurl");
        proxyuser = Edit(page, "label_27", "Username:", "proxyuser");
        proxypass = Edit(page, "label_31", "Password: ", "proxypass");
        proxypass->setEchoMode(QLineEdit::Password);
        page->addStretch(1);
    }

    stack->setCurrentIndex(Display);
}

// ---------------------------------------------------------------- the dialog

ConfigUI::ConfigUI(QWidget* parent) : QDialog(parent), m_form(std::make_unique<Form>())
{
    // This is null when the parent is not the main window, and the look switches in ApplyPage then
    // do nothing.
    m_mainWindow = qobject_cast<SirelMain*>(parent);
    m_form->Build(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The Proxy entry is hidden, so the constructor never opens on that page.
    treeWidget->topLevelItem(Proxy)->setHidden(true);
    for (QSint::ColorButton* button : m_form->selColor) {
        button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
        button->setColorScheme(&QSint::DefaultColorScheme());
    }
    // This is called before the tree is numbered below, so whatever the tree holds at that point
    // gets a page number.
    Pg_AddPrefsPage(this);

    m_form->fontComboBox->setFontFilters(QFontComboBox::ScalableFonts);
    // One validator serves the three seconds fields: 1 to 600000 with one decimal, read in the C
    // locale, as SecondsText writes and SecondsValue reads.
    auto* seconds = new QDoubleValidator(1, 600000, 1, this);
    seconds->setLocale(QLocale::c());
    seconds->setNotation(QDoubleValidator::StandardNotation);
    for (QLineEdit* edit : {m_form->lineEditAnimationTimeObj, m_form->lineEditFocustime,
                            m_form->lineEditAnimationTimeCl})
        edit->setValidator(seconds);

    // Pages in tree order: each top-level item, then its children.
    int page = 0;
    // With only the top-level entries built by Form::Build, item i maps to page i. A child item
    // would take the number after its parent and shift every later page by one.
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = treeWidget->topLevelItem(i);
        m_itemPage.insert(item, page);
        m_pageItem.insert(page++, item);
        for (int c = 0; c < item->childCount(); ++c) {
            m_itemPage.insert(item->child(c), page);
            m_pageItem.insert(page++, item->child(c));
        }
    }

    g_dOptionsSaved = g_dOptionsEdit = g_dOptions;
    g_optSaved = g_optEdit = g_opt;

    connect(treeWidget, &QTreeWidget::currentItemChanged, this, &ConfigUI::changePage);
    // The two saturation sliders preview their value on the groups as they move, before any Apply.
    connect(m_form->horizontalSlider_Saturation2, &QSlider::valueChanged, this, &ConfigUI::SsaturationChanged);
    connect(m_form->horizontalSlider_Saturation, &QSlider::valueChanged, this, &ConfigUI::saturationChanged);
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &ConfigUI::accept);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &ConfigUI::reject);
    connect(m_form->buttonBox, &QDialogButtonBox::clicked, this, &ConfigUI::on_buttonBox_clicked);
    connect(m_form->button_reset_help, &QPushButton::clicked, this, &ConfigUI::ResetHelp);

    // A page number that no longer exists, or the hidden Proxy page, falls back to General.
    if (!m_pageItem.contains(g_configCurrentPage) || m_pageItem.value(g_configCurrentPage)->isHidden())
        g_configCurrentPage = General;
    FillPage(g_configCurrentPage);
    // Making the item current can emit currentItemChanged. changePage then applies the page just
    // filled, where nothing has moved, fills it again, and shows it in the stack.
    treeWidget->setCurrentItem(m_pageItem.value(g_configCurrentPage));
}

ConfigUI::~ConfigUI() = default;

ConfigUI* ConfigUIShow(QWidget* parent)
{
    // A dialog marked closed by accept, reject or closeEvent is not reused, even while it still
    // exists; a new one takes its place.
    if (!s_openDialog || s_openDialog->m_closed) s_openDialog = new ConfigUI(parent);
    s_openDialog->show();
    s_openDialog->raise();
    s_openDialog->activateWindow();
    return s_openDialog;
}

// ---------------------------------------------------------------- what moved

namespace {

QVariant WidgetValue(QObject* w)
{
    // The font is compared by family only. Types not listed give a null QVariant, and because two
    // null values compare equal, such a widget never counts as moved.
    if (auto* font = qobject_cast<QFontComboBox*>(w)) return font->currentFont().family();
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) return slider->value();
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return spin->value();
    if (auto* colour = qobject_cast<QSint::ColorButton*>(w)) return colour->color();
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* group = qobject_cast<QButtonGroup*>(w)) return group->checkedId();
    return QVariant();
}

}  // namespace

void ConfigUI::Filled(QObject* widget)
{
    // Called after each fill sets a widget; a second fill replaces the recorded value.
    m_filled.insert(widget, WidgetValue(widget));
}

// A widget no fill has set has not moved: the form's own states never
// overwrite a preference.
bool ConfigUI::Moved(QObject* widget) const
{
    const auto it = m_filled.constFind(widget);
    // A widget moved away and then back to its filled value counts as not moved.
    return it != m_filled.constEnd() && *it != WidgetValue(widget);
}

// A value outside the group's leaves the group as it was.
void ConfigUI::FillRadios(QObject* group, int id)
{
    // Only the form's three QButtonGroups are passed here, as the static_cast needs; the -1 from
    // HighlightButton finds no button.
    auto* buttons = static_cast<QButtonGroup*>(group);
    if (QAbstractButton* button = buttons->button(id)) button->setChecked(true);
    Filled(buttons);
}

// ---------------------------------------------------------------- filling

void ConfigUI::FillPage(int page)
{
    Form& f = *m_form;
    // Fills read the Edit copies, which hold every page applied so far in this opening.
    DOptions& d = g_dOptionsEdit;
    opt& o = g_optEdit;
    auto slider = [&](QSlider* s, int position) {
        s->setValue(position);
        // setValue clamps to the slider's range and emits nothing when the value is unchanged or
        // signals are blocked, so the label is set here from the clamped value. The clamped value
        // is also what Filled records, so a stored value outside the range is not rewritten unless
        // the user moves the slider. For example, a propTextSize of 5.0 gives 50, which shows as
        // 30 on the 1-to-30 slider.
        if (QLabel* label = f.valueLabels.value(s)) label->setNum(s->value());
        Filled(s);
    };
    auto check = [&](QCheckBox* box, bool on) {
        box->setChecked(on);
        Filled(box);
    };
    auto text = [&](QLineEdit* edit, const QString& value) {
        edit->setText(value);
        Filled(edit);
    };

    switch (page) {
    case General:
        // Without an application font, the combo shows Arial.
        f.fontComboBox->setCurrentFont(g_appFont ? *g_appFont : QFont(QStringLiteral("Arial")));
        Filled(f.fontComboBox);
        check(f.checkBox_FontAliasing, d.fontAntialiasing);
        check(f.checkBox_FontShadow, d.fontShadow);
        // A stored -1, 0 or 1 picks button 1, 0 or 2.
        FillRadios(f.highlight, HighlightButton(d.highlightProperty));
        check(f.checkBox_contexthelp, d.contextHelpOn);
        f.spinBox->setValue(d.contextHelpTextSize);
        Filled(f.spinBox);
        // Opacity is stored as 0 to 255 and shown as a percentage using integer division, so 255
        // gives 100 and 128 gives 50.
        slider(f.InfoAlphaSlider_2, d.contextHelpOpacity * 100 / 255);
        // Any icon size above 16 ticks Large Icons.
        check(f.checkBox_Iconsize, o.iconSize > 16);
        // The factor is shown in tenths, so 2.5 gives 25.
        slider(f.Slider_mousewheelfactor, int(d.wheelZoomFactor * 10.0f));
        check(f.checkBox_splash, o.splash);
        break;
    case Display:
        slider(f.TextSizeSlider, int(d.propTextSize * 10.0f));
        slider(f.TitleLengthSlider, d.titleLength);
        check(f.checkBox_InfosCompact, d.infoCompact);
        check(f.checkBox_infoLine, d.infoSameLine);
        slider(f.InfoAlphaSlider, d.infoOpacity * 100 / 255);
        slider(f.InfoLengthSlider, d.infoLength);
        check(f.checkBox_AlwaysRefresh, d.alwaysRefresh);
        check(f.checkBox_nighsky, d.nightSky);
        check(f.checkBox_NoAnim, d.noAnim);
        check(f.checkBox_Zoomonmouse, d.zoomToMouse);
        check(f.checkBox_fps, o.showFps);
        // Both look boxes show the inverse of their fields: Light colored UI is ticked when
        // blackAndWhite is off, and Textured groups is ticked when colorMode is off.
        check(f.checkBox_LightUI, !o.blackAndWhite);
        check(f.checkBox_LightCl, !o.colorMode);
        break;
    case Objects: {
        text(f.lineEditAnimationTimeObj, SecondsText(d.objectAnimDuration));
        FillRadios(f.selectionMode, d.selectionStyle);
        const float* colours[4] = {o.selColor1, o.selColor2, o.selColor3, o.selColor4};
        for (int i = 0; i < 4; ++i) {
            const float* c = colours[i];
            // A colour with a component outside 0 to 1 leaves the button as it is. That colour is
            // still recorded, so the field is written back only if the user picks a colour.
            if (ShowableColor(c)) f.selColor[i]->setColor(QColor::fromRgbF(c[0], c[1], c[2], c[3]));
            Filled(f.selColor[i]);
        }
        slider(f.horizontalSlider_transparency, int(o.selOpacity * 100.0f));
        check(f.checkBox_Autocenter, d.followCurrent);
        check(f.checkBox_star_wars, d.perspectiveEffect);
        slider(f.StarWarsSpeedSlider, int(d.perspectiveSpeed));
        // The value is rounded, not truncated, so a border that ApplyPage stored as p / 100 reads
        // back as p even when the float product falls just below p.
        slider(f.BorderSlider, int(std::lround(o.objectBorder * 100.0f)));
        check(f.checkBox_PropStatsFiltered, d.rampExcludeFiltered);
        text(f.lineEditFocustime, SecondsText(o.viewTimeFullCircle));
        check(f.checkBox_shader3D, d.shader3D);
        break;
    }
    case Groups: {
        check(f.checkBox_NoAnimCluster, d.noGroupAnim);
        text(f.lineEditAnimationTimeCl, SecondsText(d.animDuration));
        check(f.checkBox_displayHidden, d.displayHidden);
        // Ticked means packing from biggest to smallest, the inverse of packRandomOrder.
        check(f.checkBox_randompacking, !o.packRandomOrder);
        check(f.checkBox_DragClusterinPlane, d.dragClusterInPlane);
        check(f.checkBox_MakeRoomWhileMoving, d.makeRoomWhileMoving);
        check(f.checkBox_MakeRoomAfterMove, d.makeRoomAfterMove);
        check(f.checkBox_MakeRoomOnGrow, d.makeRoomOnGrow);
        check(f.checkBox_DrawFilledClusters, d.fillGroups);
        // Filled without a preview of the same value.
        const QSignalBlocker quiet(f.horizontalSlider_Saturation);
        slider(f.horizontalSlider_Saturation, int(o.groupSaturation * 100.0f));
        break;
    }
    case SuperGroups:
        check(f.checkBox_DrawFilledSclusters, d.fillSuperGroups);
        slider(f.horizontalSlider_Saturation2, int(o.superGroupSaturation * 100.0f));
        break;
    case Graphs:
        slider(f.PointSizeSlider, int(d.graphPointSize * 10.0f));
        // The slider shows 300 divided by the stored scale, so a scale of 10 gives 30 and a scale
        // of 20 gives 15. A scale of zero or less sends 0, which the slider clamps to its minimum
        // of 1.
        slider(f.TextSizeSlider_2, d.graphTextScale > 0.0f ? int(300.0f / d.graphTextScale) : 0);
        FillRadios(f.placement, d.graphPlacement);
        check(f.checkBox_GraphGlobalscale, d.graphGlobalScale);
        break;
    case Proxy: {
        text(f.proxyurl, d.proxyUrl);
        text(f.proxyuser, d.proxyUser);
        const QString password = PasswordStoreProxyPassword();
        // The password as first shown in this opening is kept once, so that reject can put it
        // back.
        if (!m_passwordFilled) {
            m_passwordFilled = true;
            m_passwordAtOpening = password;
        }
        text(f.proxypass, password);
        break;
    }
    default:
        // Page numbers from FirstPluginPage on are passed to Pg_PrefsShow.
        if (page >= FirstPluginPage) Pg_PrefsShow(page - 5);
        break;
    }
}

// ---------------------------------------------------------------- applying

void ConfigUI::ApplyPage(int page)
{
    Form& f = *m_form;
    DOptions& d = g_dOptionsEdit;
    opt& o = g_optEdit;
    // Each widget that moved since its fill writes its field.
    auto check = [&](QCheckBox* box, bool& field) {
        if (Moved(box)) field = box->isChecked();
    };
    // This serves the boxes that FillPage shows negated.
    auto inverted = [&](QCheckBox* box, bool& field) {
        if (Moved(box)) field = !box->isChecked();
    };
    // write receives the slider's position only when the slider moved, and each call below
    // supplies the conversion back to the field.
    auto position = [&](QSlider* s, auto&& write) {
        if (Moved(s)) write(s->value());
    };

    switch (page) {
    case General:
        check(f.checkBox_FontAliasing, d.fontAntialiasing);
        check(f.checkBox_FontShadow, d.fontShadow);
        // checkedId is -1 when no button is checked, which would index outside kHighlightValues,
        // so that state writes nothing.
        if (Moved(f.highlight) && f.highlight->checkedId() >= 0)
            d.highlightProperty = kHighlightValues[f.highlight->checkedId()];
        check(f.checkBox_contexthelp, d.contextHelpOn);
        // The help text size is pushed to the context help at once, and only when it changed.
        if (Moved(f.spinBox) && f.spinBox->value() != d.contextHelpTextSize) {
            d.contextHelpTextSize = f.spinBox->value();
            ContextHelpSetTextSize(d.contextHelpTextSize);
        }
        // The percentage is converted back to 0 to 255, so 50 gives 127; a value filled as 128
        // therefore becomes 127 only if the slider moves.
        position(f.InfoAlphaSlider_2, [&](int p) { d.contextHelpOpacity = p * 255 / 100; });
        // Large Icons is written as 32 or 16, and Commit resizes the toolbars when that differs
        // from the live size.
        if (Moved(f.checkBox_Iconsize)) o.iconSize = f.checkBox_Iconsize->isChecked() ? 32 : 16;
        position(f.Slider_mousewheelfactor, [&](int p) { d.wheelZoomFactor = float(p) / 10.0f; });
        check(f.checkBox_splash, o.splash);
        // The application font is created on first use and overwritten after that.
        if (Moved(f.fontComboBox)) {
            if (!g_appFont) g_appFont = new QFont;
            *g_appFont = f.fontComboBox->currentFont();
        }
        // The font is rebuilt on every General apply, moved or not, so the shadow and antialiasing
        // written above into the Edit record take effect; RebuildSceneFont reads them from there.
        RebuildSceneFont();
        break;
    case Display:
        position(f.TextSizeSlider, [&](int p) { d.propTextSize = float(p) / 10.0f; });
        position(f.TitleLengthSlider, [&](int p) { d.titleLength = p; });
        check(f.checkBox_InfosCompact, d.infoCompact);
        check(f.checkBox_infoLine, d.infoSameLine);
        position(f.InfoAlphaSlider, [&](int p) { d.infoOpacity = p * 255 / 100; });
        position(f.InfoLengthSlider, [&](int p) { d.infoLength = p; });
        check(f.checkBox_AlwaysRefresh, d.alwaysRefresh);
        check(f.checkBox_nighsky, d.nightSky);
        check(f.checkBox_NoAnim, d.noAnim);
        check(f.checkBox_Zoomonmouse, d.zoomToMouse);
        check(f.checkBox_fps, o.showFps);
        inverted(f.checkBox_LightUI, o.blackAndWhite);
        inverted(f.checkBox_LightCl, o.colorMode);
        // The look switches act at once; the commit below keeps what they set.
        if (m_mainWindow && o.blackAndWhite != g_opt.blackAndWhite) {
            // The test is against the live g_opt, which still holds the old look. Unticking Light
            // colored UI sets blackAndWhite above, which then differs from g_opt and switches the
            // icon theme before Commit.
            m_mainWindow->SetIconTheme(o.blackAndWhite);
            d.fillGroups = g_dOptions.fillGroups;
        }
        if (m_mainWindow && o.colorMode != g_opt.colorMode) {
            m_mainWindow->SetColorMode(o.colorMode);
            d.fillSuperGroups = g_dOptions.fillSuperGroups;
            // The fore and back colours of every palette are copied back from the live record in
            // the same way.
            for (int i = 0; i < 4; ++i) {
                d.foreColor[i] = g_dOptions.foreColor[i];
                d.backColor[i] = g_dOptions.backColor[i];
                d.foreColorColor[i] = g_dOptions.foreColorColor[i];
                d.backColorColor[i] = g_dOptions.backColorColor[i];
                d.foreColorBW[i] = g_dOptions.foreColorBW[i];
                d.backColorBW[i] = g_dOptions.backColorBW[i];
            }
        }
        break;
    case Objects: {
        if (Moved(f.lineEditAnimationTimeObj)) d.objectAnimDuration = float(SecondsValue(f.lineEditAnimationTimeObj));
        if (Moved(f.selectionMode) && f.selectionMode->checkedId() >= 0) d.selectionStyle = f.selectionMode->checkedId();
        // A moved opacity is written into the alpha of all four selection colours. A moved colour
        // takes the picked red, green and blue, with the current opacity as its alpha, and the
        // picked alpha is dropped. For example, an opacity of 40 makes every alpha 0.4.
        const bool opacityMoved = Moved(f.horizontalSlider_transparency);
        if (opacityMoved) o.selOpacity = float(f.horizontalSlider_transparency->value()) / 100.0f;
        float* colours[4] = {o.selColor1, o.selColor2, o.selColor3, o.selColor4};
        for (int i = 0; i < 4; ++i) {
            const bool colourMoved = Moved(f.selColor[i]);
            if (colourMoved) {
                const QColor c = f.selColor[i]->color();
                colours[i][0] = float(c.redF());
                colours[i][1] = float(c.greenF());
                colours[i][2] = float(c.blueF());
            }
            if (colourMoved || opacityMoved) colours[i][3] = o.selOpacity;
        }
        check(f.checkBox_Autocenter, d.followCurrent);
        check(f.checkBox_star_wars, d.perspectiveEffect);
        position(f.StarWarsSpeedSlider, [&](int p) { d.perspectiveSpeed = float(p); });
        position(f.BorderSlider, [&](int p) { o.objectBorder = float(p) / 100.0f; });
        check(f.checkBox_PropStatsFiltered, d.rampExcludeFiltered);
        // The time is stored as whole milliseconds, so "1.5" gives 1500.
        if (Moved(f.lineEditFocustime)) o.viewTimeFullCircle = int(SecondsValue(f.lineEditFocustime));
        check(f.checkBox_shader3D, d.shader3D);
        break;
    }
    case Groups:
        check(f.checkBox_NoAnimCluster, d.noGroupAnim);
        if (Moved(f.lineEditAnimationTimeCl)) d.animDuration = float(SecondsValue(f.lineEditAnimationTimeCl));
        check(f.checkBox_displayHidden, d.displayHidden);
        inverted(f.checkBox_randompacking, o.packRandomOrder);
        check(f.checkBox_DragClusterinPlane, d.dragClusterInPlane);
        check(f.checkBox_MakeRoomWhileMoving, d.makeRoomWhileMoving);
        check(f.checkBox_MakeRoomAfterMove, d.makeRoomAfterMove);
        check(f.checkBox_MakeRoomOnGrow, d.makeRoomOnGrow);
        check(f.checkBox_DrawFilledClusters, d.fillGroups);
        position(f.horizontalSlider_Saturation, [&](int p) { o.groupSaturation = float(p) / 100.0f; });
        break;
    case SuperGroups:
        check(f.checkBox_DrawFilledSclusters, d.fillSuperGroups);
        position(f.horizontalSlider_Saturation2, [&](int p) { o.superGroupSaturation = float(p) / 100.0f; });
        break;
    case Graphs:
        position(f.PointSizeSlider, [&](int p) { d.graphPointSize = float(p) / 10.0f; });
        // The slider's minimum is 1, so the division never meets zero; a position of 30 gives a
        // scale of 10.
        position(f.TextSizeSlider_2, [&](int p) { d.graphTextScale = 300.0f / float(p); });
        if (Moved(f.placement)) {
            const int id = f.placement->checkedId();
            // Ids 0 to 2 keep their value, while 3, or -1 when nothing is checked, gives 3
            // (Overlayed).
            d.graphPlacement = id == 0 ? 0 : id == 1 ? 1 : id == 2 ? 2 : 3;
        }
        check(f.checkBox_GraphGlobalscale, d.graphGlobalScale);
        break;
    case Proxy:
        if (Moved(f.proxyurl)) d.proxyUrl = f.proxyurl->text();
        if (Moved(f.proxyuser)) d.proxyUser = f.proxyuser->text();
        if (Moved(f.proxypass)) {
            // Marks that the stored password changed during this opening, so that reject can
            // restore it.
            m_passwordApplied = true;
            PasswordStoreSetProxyPassword(f.proxypass->text());
        }
        break;
    default:
        if (page >= FirstPluginPage) Pg_PrefsAccept(page - 5);
        break;
    }
    // What the widgets show is applied now: later changes, a change back
    // included, are measured from it.
    for (auto it = m_filled.begin(); it != m_filled.end(); ++it) it.value() = WidgetValue(it.key());
    // Every page apply commits at once, while the Saved copies stay as they were at opening.
    Commit();
    // The plot ranges are recomputed after a Graphs apply, once the new values are live.
    if (page == Graphs) GroupPlotUpdateRanges();
}

void ConfigUI::Commit()
{
    // The display record is copied whole. For the other record, saturation and icon size are
    // compared before the copy, so their effects run only on a change and see the old values still
    // live.
    g_dOptions = g_dOptionsEdit;
    if (g_optEdit.groupSaturation != g_opt.groupSaturation) ClusterSetSaturation(g_optEdit.groupSaturation);
    if (g_optEdit.superGroupSaturation != g_opt.superGroupSaturation)
        ClusterSetSuperSaturation(g_optEdit.superGroupSaturation);
    if (g_optEdit.iconSize != g_opt.iconSize) MainSetToolbarIconSize(g_optEdit.iconSize);
    g_opt = g_optEdit;
    g_needRedraw = true;
}

// The scene's large font from the chosen font's file: the fontconfig table,
// else fontconfig's best match for the family.  A font that cannot be made
// leaves the old one in place.
void ConfigUI::RebuildSceneFont()
{
    // The scene's GL context is made current first, because the new font's textures are built in
    // it.
    GLDrawer* scene = g_mainWindow ? g_mainWindow->scene : nullptr;
    if (scene && scene->m_glWidget) scene->m_glWidget->makeCurrent();
    if (!GLContextCurrent()) return;  // no scene yet: nothing to rebuild
    const QString family = g_appFont ? g_appFont->family() : QStringLiteral("Arial");
    SystemFontList();
    // The family's file is looked up in g_fontFiles after SystemFontList runs; if none is found,
    // the platform is asked.
    QString file = g_fontFiles.value(family);
    if (file.isEmpty()) file = PlatformFontFile(family);
    if (file.isEmpty()) return;
    const QByteArray path = QFile::encodeName(file);
    // Shadow and antialiasing come from the Edit record, so ApplyPage writes them before calling
    // this; g_fontLarge owns the font that replaces the old one.
    auto* font = new OGLFT::FastTexture(path.constData(), g_dOptionsEdit.fontShadow, g_dOptionsEdit.fontAntialiasing,
                                        false, 32.0f, 100);
    if (font->Valid() && font->FaceCount() > 0) {
        delete g_fontLarge;
        g_fontLarge = font;
    } else {
        delete font;
    }
}

// ---------------------------------------------------------------- slots

void ConfigUI::changePage(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // A null current item falls back to the previous one, and an item missing from the map falls
    // back to General. The page being left is applied before the new one is filled, so the edits
    // made on it reach the records.
    if (!current) current = previous;
    ApplyPage(g_configCurrentPage);
    g_configCurrentPage = m_itemPage.value(current, General);
    stackedWidget->setCurrentIndex(g_configCurrentPage);
    FillPage(g_configCurrentPage);
}

void ConfigUI::on_buttonBox_clicked(QAbstractButton* button)
{
    // Only Apply is handled here; Ok and Cancel arrive through accepted and rejected.
    if (button == m_form->buttonBox->button(QDialogButtonBox::Apply)) ApplyPage(g_configCurrentPage);
}

void ConfigUI::accept()
{
    // Ok applies the page shown and then saves both live records; the other pages were applied
    // when they were left.
    ApplyPage(g_configCurrentPage);
    OptionsSave(&g_dOptions, &g_opt);
    m_closed = true;
    QDialog::accept();
}

void ConfigUI::reject()
{
    // Cancel restores the records as they were at opening, undoing every Apply made since.
    // Saturation and icon size are compared against the live values first, so their effects are
    // reverted only where they changed.
    g_dOptions = g_dOptionsSaved;
    if (g_optSaved.groupSaturation != g_opt.groupSaturation) ClusterSetSaturation(g_optSaved.groupSaturation);
    if (g_optSaved.superGroupSaturation != g_opt.superGroupSaturation)
        ClusterSetSuperSaturation(g_optSaved.superGroupSaturation);
    if (g_optSaved.iconSize != g_opt.iconSize) MainSetToolbarIconSize(g_optSaved.iconSize);
    g_opt = g_optSaved;
    // The password left the record; Cancel still puts back the one of the opening.
    if (m_passwordApplied && PasswordStoreProxyPassword() != m_passwordAtOpening)
        PasswordStoreSetProxyPassword(m_passwordAtOpening);
    Pg_PrefsReject();
    g_needRedraw = true;
    m_closed = true;
    QDialog::reject();
}

void ConfigUI::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar marks the dialog closed without calling reject, so the pages
    // applied so far stay live and nothing is saved.
    m_closed = true;
    event->accept();
}

void ConfigUI::ResetHelp()
{
    const QMessageBox::StandardButton answer = ModalScript::Question(
        nullptr, QCoreApplication::translate("", "Confirm reset"), QCoreApplication::translate("", "Reset contextual help?"),
        QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Question);
    // Help is reset only after the user confirms with Ok.
    if (answer == QMessageBox::Ok) ContextHelpReset();
}

void ConfigUI::SsaturationChanged(int s)
{
    // This is the live preview: the super group saturation follows the slider's 1 to 100 as 0.01
    // to 1, so 60 gives 0.6.
    ClusterSetSuperSaturation(float(s) / 100.0f);
}

void ConfigUI::saturationChanged(int s)
{
    // This works as above for groups; FillPage blocks this signal while it fills the Groups page.
    ClusterSetSaturation(float(s) / 100.0f);
}

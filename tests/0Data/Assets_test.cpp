// The compiled-in pictures, the dark style sheet and the context-help tables
// of the install data folder: each one present, loading, and shaped the way
// its user needs it.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextStream>
#include <QTreeWidget>

#include <cmath>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/TestSupport.h"

// Resource bundles are registered by name outside any namespace.
static void RegisterBundles()
{
    // Q_INIT_RESOURCE registers each compiled-in bundle by its name so that its ":/" paths
    // resolve; bundles that are already registered are registered again.
    Q_INIT_RESOURCE(Pg_Mol);
    Q_INIT_RESOURCE(SirelMain);
    Q_INIT_RESOURCE(qdarkstyle);
}

// Each flag chooses whether that bundle is cleaned up. False leaves in place a bundle the caller
// found already registered.
static void UnregisterBundles(bool pgMol, bool sirelMain, bool darkStyle)
{
    if (pgMol) Q_CLEANUP_RESOURCE(Pg_Mol);
    if (sirelMain) Q_CLEANUP_RESOURCE(SirelMain);
    if (darkStyle) Q_CLEANUP_RESOURCE(qdarkstyle);
}

namespace {

// Registers the bundles for one test and, at its end, unregisters those that
// were not registered before it.
class ScopedBundles {
public:
    // Each flag is taken before RegisterBundles runs: a probe file that cannot be found means its
    // bundle was not registered yet, so this object must undo it. For example, if
    // ":/qdarkstyle/style.qss" already exists, m_darkStyle is false and the style bundle stays
    // registered after the test.
    ScopedBundles()
        : m_pgMol(!QFile::exists(":/Pg_Mol/0Data/splash3_round.png")),
          m_sirelMain(!QFile::exists(":/SirelMain/0Data/blank.png")),
          m_darkStyle(!QFile::exists(":/qdarkstyle/style.qss"))
    {
        RegisterBundles();
    }
    // Cleans up only the bundles that were absent at construction, so a test leaves the
    // registrations as it found them.
    ~ScopedBundles() { UnregisterBundles(m_pgMol, m_sirelMain, m_darkStyle); }

private:
    // True for a bundle that was absent when this object was built and so is cleaned up by the
    // destructor.
    bool m_pgMol, m_sirelMain, m_darkStyle;
};

// Bit flags OR-ed into Asset::kind. The test runs one check for each set bit, so Icon | Dark | On
// gets the icon shape, the light-stroke and the brighter-than-partner checks.
enum Kind : unsigned {
    Icon = 1,        // square, at least 32 x 32, transparent corners
    Dark = 2,        // light strokes on a transparent ground
    On = 4,          // the checked picture: visibly brighter than its plain partner
    Texture = 8,     // power-of-two sides
    Sprite = 16,     // 32-bit with alpha on both sides of the alpha test
    Round = 32,      // a disc: transparent outside, opaque inside
    NormalMap = 64,  // tangent-space normals facing out
    Double = 128,    // twice its plain partner's size
    Picture = 256,   // just has to load
};

// A resource path and the OR of its Kind bits.
struct Asset {
    const char* path;
    unsigned kind;
};

// Prefixes joined to each file name by adjacent string-literal concatenation; they are undefined
// right after the table.
#define PG ":/Pg_Mol/0Data/"
#define SM ":/SirelMain/0Data/"
#define PLOT ":/plot/icons2/"

// Each entry whose kind has On or Double also needs a partner file to load: the same path with
// "_on"/"-on" or "_2x" (and anything after it) cut out before the extension.
const Asset kAssets[] = {
    // The molecule plug-in's pictures.
    {PG "Actions-draw-text-icon.png", Icon},
    {PG "Ico_CPK.xpm", Icon},
    {PG "Ico_Lines.xpm", Icon},
    {PG "Ico_Sticks.xpm", Icon},
    {PG "bigs/Ico_Hon.png", Icon},
    {PG "bigs/Ico_RS.png", Icon},
    {PG "bigs/mcss.png", Icon},
    {PG "bigs/molecule-search3.png", Icon},
    {PG "bigs/murko.png", Icon},
    {PG "bigs/murkohide.png", Icon},
    {PG "bigs/murkohide_BW.png", Icon | Dark},
    {PG "bigs/overlay2.png", Icon},
    {PG "bigsBW/Actions-draw-text-iconBW.png", Icon | Dark},
    {PG "bigsBW/Actions-draw-text-iconBW_on.png", Icon | Dark | On},
    {PG "bigsBW/CPKBW.png", Icon | Dark},
    {PG "bigsBW/RSBW.png", Icon | Dark},
    {PG "bigsBW/RSBW_on.png", Icon | Dark | On},
    {PG "bigsBW/StickBW.png", Icon | Dark},
    {PG "bigsBW/hydrogensBW.png", Icon | Dark},
    {PG "bigsBW/hydrogensBW_on.png", Icon | Dark | On},
    {PG "bigsBW/linesBW.png", Icon | Dark},
    {PG "bigsBW/molsearchBW.png", Icon | Dark},
    {PG "bigsBW/overlayBW.png", Icon | Dark},
    {PG "bigsBW/lineGlow4old.png", Texture},
    {PG "splash3_round.png", Round},
    // Older small pictures of the main window.
    {SM "Ico_open.xpm", Icon},
    {SM "Ico_save.xpm", Icon},
    {SM "Ico_Grid.xpm", Icon},
    {SM "Ico_LayoutRev.xpm", Icon},
    {SM "Ico_fx.xpm", Icon},
    {SM "Ico_Newcluster2.png", Icon},
    {SM "Ico_PropSelect.png", Icon},
    {SM "save_select.png", Icon},
    {SM "earth.png", Icon},
    {SM "help.png", Icon},
    {SM "Editing-Flip-Horizontal-icon.png", Icon},
    {SM "Editing-Flip-Vertical-icon.png", Icon},
    {SM "arrow_left.png", Icon},
    {SM "arrow_right.png", Icon},
    {SM "clear.png", Icon},
    {SM "reset.png", Icon},
    // The context help's input pictures.
    {SM "mouseL-big.png", Icon},
    {SM "mouseM-big.png", Icon},
    {SM "mouseR-big.png", Icon},
    {SM "mouseL-big-drag.png", Icon},
    {SM "mouseM-big-drag.png", Icon},
    {SM "mouseR-big-drag.png", Icon},
    {SM "mouseW-big.png", Icon},
    {SM "Shift.png", Icon},
    {SM "Alt.png", Icon},
    {SM "Ctrl.png", Icon},
    // The colour icon set.
    {SM "bigs/3dicon.png", Icon},
    {SM "bigs/Filter2.png", Icon},
    {SM "bigs/Filter2_no.png", Icon},
    {SM "bigs/Filter2_no_on.png", Icon | On},
    {SM "bigs/House.png", Icon},
    {SM "bigs/Ico_GroupSelected2.png", Icon},
    {SM "bigs/Ico_Newcluster.png", Icon},
    {SM "bigs/Ico_Newsupercluster.png", Icon},
    {SM "bigs/Ico_PropSelect2.png", Icon},
    {SM "bigs/clock.png", Icon},
    {SM "bigs/compass.png", Icon},
    {SM "bigs/graph.png", Icon},
    {SM "bigs/graph_no.png", Icon},
    {SM "bigs/info.png", Icon},
    {SM "bigs/lineplot_col.png", Icon},
    {SM "bigs/pad-buttons.png", Icon | Texture},
    {SM "bigs/plot.png", Icon},
    {SM "bigs/prop_colorize.png", Icon},
    {SM "bigs/prop_colorize_no.png", Icon},
    {SM "bigs/prop_colorize_no_on.png", Icon | On},
    {SM "bigs/reorganize.png", Icon},
    {SM "bigs/selection.png", Icon},
    {SM "bigs/selection_add.png", Icon},
    {SM "bigs/selection_clear.png", Icon},
    {SM "bigs/slider.png", Icon},
    {SM "bigs/spot.png", Icon},
    {SM "bigs/spreadsheets.png", Icon},
    {SM "bigs/tree.png", Icon},
    {SM "bigs/view_Zoom.png", Icon},
    {SM "bigs/view_fullscreen3.png", Icon},
    // The dark icon set.
    {SM "bigsBW/3dBW.png", Icon | Dark},
    {SM "bigsBW/GroupSelectedBW.png", Icon | Dark},
    {SM "bigsBW/NewSCluster.png", Icon | Dark},
    {SM "bigsBW/Newcluster.png", Icon | Dark},
    {SM "bigsBW/Select.png", Icon | Dark},
    {SM "bigsBW/SelectAppendBW.png", Icon | Dark},
    {SM "bigsBW/SelectClearBW.png", Icon | Dark},
    {SM "bigsBW/arrowleft.png", Icon | Dark},
    {SM "bigsBW/arrowright.png", Icon | Dark},
    {SM "bigsBW/clockBW.png", Icon | Dark},
    {SM "bigsBW/clockBW_on.png", Icon | Dark | On},
    {SM "bigsBW/colorBW.png", Icon | Dark},
    {SM "bigsBW/colorBW_on.png", Icon | Dark | On},
    {SM "bigsBW/colorhideBW.png", Icon | Dark},
    {SM "bigsBW/colorhideBW_on.png", Icon | Dark | On},
    {SM "bigsBW/filterBW.png", Icon | Dark},
    {SM "bigsBW/filterBW_on.png", Icon | Dark | On},
    {SM "bigsBW/filterhideBW.png", Icon | Dark},
    {SM "bigsBW/filterhideBW_on.png", Icon | Dark | On},
    {SM "bigsBW/flipHBW.png", Icon | Dark},
    {SM "bigsBW/flipVBW.png", Icon | Dark},
    {SM "bigsBW/focusBW.png", Icon | Dark},
    {SM "bigsBW/focusBW_on.png", Icon | Dark | On},
    {SM "bigsBW/globalsearchBW.png", Icon | Dark},
    {SM "bigsBW/globalsearchBW_on.png", Icon | Dark | On},
    {SM "bigsBW/graphBW.png", Icon | Dark},
    {SM "bigsBW/graphBW_on.png", Icon | Dark | On},
    {SM "bigsBW/graphhideBW.png", Icon | Dark},
    {SM "bigsBW/graphhideBW_on.png", Icon | Dark | On},
    {SM "bigsBW/homeBW.png", Icon | Dark},
    {SM "bigsBW/informationBW.png", Icon | Dark},
    {SM "bigsBW/informationBW_on.png", Icon | Dark | On},
    {SM "bigsBW/line-chart-iconBW.png", Icon | Dark},
    {SM "bigsBW/minimapBW.png", Icon | Dark},
    {SM "bigsBW/minimapBW_on.png", Icon | Dark | On},
    {SM "bigsBW/padBW.png", Icon | Dark},
    {SM "bigsBW/propertyselectorBW.png", Icon | Dark},
    {SM "bigsBW/reorderBW.png", Icon | Dark},
    {SM "bigsBW/scatterplotBW.png", Icon | Dark},
    {SM "bigsBW/scatterplotBW_on.png", Icon | Dark | On},
    {SM "bigsBW/sliderBW.png", Icon | Dark},
    {SM "bigsBW/sliderBW_on.png", Icon | Dark | On},
    {SM "bigsBW/spreadsheetsBW.png", Icon | Dark},
    {SM "bigsBW/spreadsheetsBW_on.png", Icon | Dark | On},
    {SM "bigsBW/treeviewBW.png", Icon | Dark},
    {SM "bigsBW/treeviewBW_on.png", Icon | Dark | On},
    {SM "bigsBW/zoominBW.png", Icon | Dark},
    {SM "bigsBW/zoomoutBW.png", Icon | Dark},
    {SM "bigsBW/window_undock.png", Icon | Dark},
    {SM "bigsBW/window_undock_2x.png", Icon | Dark | Double},
    {SM "bigsBW/window_undock_2x_pressed.png", Icon | Dark | Double},
    {SM "bigsBW/window_minimize.png", Icon | Dark},
    {SM "bigsBW/window_minimize_2x.png", Icon | Dark | Double},
    {SM "bigsBW/window_minimize_2x_pressed.png", Icon | Dark | Double},
    {SM "bigsBW/window_close.png", Icon | Dark},
    {SM "bigsBW/window_close_2x.png", Icon | Dark | Double},
    {SM "bigsBW/window_close_2x_pressed.png", Icon | Dark | Double},
    // Start pictures.
    {SM "splash2.png", Picture},
    {SM "bigsBW/splashBW.PNG", Picture},
    // Textures of the scene and of the bump-map shader.
    {SM "CloudTexture.png", Texture},
    {SM "MaskTexture.png", Texture},
    {SM "gradient.png", Texture},
    {SM "buttons2a.png", Texture},
    {SM "Lock.png", Texture},
    {SM "Undefined.png", Texture},
    {SM "bigsBW/pad-buttonsBW.png", Texture},
    {SM "cadre3.png", Texture},
    {SM "bigsBW/nebula.png", Texture},
    {SM "bigsBW/boxcluster.png", Texture},
    {SM "bigsBW/boxmol.png", Texture},
    {SM "bigsBW/boxhandle.png", Texture},
    {SM "Background.png", Texture},
    {SM "blank.png", Texture},
    {SM "col_small_normal.png", Texture | NormalMap},
    // Particle sprites.
    {SM "light.bmp", Texture | Sprite},
    {SM "light.png", Texture},
    {SM "cloud.bmp", Texture | Sprite},
    {SM "star.bmp", Texture | Sprite},
    {SM "spark.bmp", Texture | Sprite},
    {SM "particle.bmp", Texture | Sprite},
    {SM "star1t.bmp", Texture | Sprite},
    {SM "star2t.bmp", Texture | Sprite},
    {SM "circle.bmp", Texture | Sprite},
    {SM "bubble.bmp", Texture | Sprite},
    // The plot window's curve-type buttons.
    {PLOT "curve-line.png", Icon},
    {PLOT "curve-line-on.png", Icon | On},
    {PLOT "curve-scatter.png", Icon},
    {PLOT "curve-scatter-on.png", Icon | On},
};

#undef PG
#undef SM
#undef PLOT

// n & (n - 1) clears the lowest set bit, so it is zero only when one bit is set: 64 & 63 = 0
// passes, 48 & 47 = 32 fails. The n > 0 guard rejects 0, which would otherwise pass.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

QImage Load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

// Coverage-weighted brightness: how much light a picture gives off.
double Light(const QImage& img)
{
    // Each pixel adds its alpha fraction times its grey fraction: an opaque white pixel adds 1 and
    // a transparent one adds 0. So 100 opaque pixels of grey 128 give about 50.2. The total grows
    // with both size and brightness.
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            sum += qAlpha(c) / 255.0 * qGray(c) / 255.0;
        }
    return sum;
}

// Mean grey (0 to 1) of the drawn pixels, each weighted by its coverage.
double MeanGrey(const QImage& img)
{
    // Dividing by the summed alpha makes the result independent of how much is drawn:
    // half-transparent white strokes still give 1.0. A fully transparent picture gives 0, so it
    // fails the dark set's 0.6 bound.
    double sum = 0, weight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            sum += qAlpha(c) * (qGray(c) / 255.0);
            weight += qAlpha(c);
        }
    return weight > 0 ? sum / weight : 0;
}

// The checks are non-fatal, so every failing corner of one picture is reported. m is the last
// index: a 32-pixel icon is probed at (0,0), (31,0), (0,31) and (31,31).
void CheckIcon(const QImage& img)
{
    EXPECT_EQ(img.width(), img.height());
    EXPECT_GE(img.width(), 32);
    const int m = img.width() - 1;
    for (const QPoint& corner : {QPoint(0, 0), QPoint(m, 0), QPoint(0, m), QPoint(m, m)})
        EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
}

void CheckRound(const QImage& img)
{
    // This is fatal because all probe points below scale a fraction by the single side n.
    ASSERT_EQ(img.width(), img.height());
    // The outer probes scale t by n - 1, so t = 0 hits the exact corner pixel. For a disc that
    // fills the square, a diagonal point lies outside while t is below about 0.146, so 0.13 sits
    // just beyond the rim.
    const int n = img.width();
    EXPECT_EQ(qAlpha(img.pixel(n / 2, n / 2)), 255);
    // Beyond the disc (the corners and the diagonal just outside the rim) the
    // splash's mask must cut the window away; inside it is solid.
    for (double t : {0.0, 0.08, 0.13})
        for (const QPointF& p : {QPointF(t, t), QPointF(1 - t, t), QPointF(t, 1 - t), QPointF(1 - t, 1 - t)})
            EXPECT_EQ(qAlpha(img.pixel(int(p.x() * (n - 1)), int(p.y() * (n - 1)))), 0) << t;
    // For n = 400, these solid probes fall at (80, 200) and (200, 200) on the middle row.
    for (double t : {0.2, 0.5})
        EXPECT_EQ(qAlpha(img.pixel(int(t * n), n / 2)), 255) << t;
}

void CheckNormalMap(const QImage& img)
{
    int tilted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Each channel maps 0..255 onto -1..1 by c / 127.5 - 1: 255 gives 1, 0 gives -1, and
            // 128 gives about 0.004. A flat pixel (128, 128, 255) is therefore nz = 1.
            const double nx = qRed(c) / 127.5 - 1, ny = qGreen(c) / 127.5 - 1, nz = qBlue(c) / 127.5 - 1;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            // The asserts stop at the first bad pixel instead of reporting every pixel of a broken
            // map.
            ASSERT_NEAR(len, 1.0, 0.03) << x << "," << y;
            ASSERT_GT(nz, 0.0) << "normals face out of the surface " << x << "," << y;
            ASSERT_EQ(qAlpha(c), 255);
            if (nz < 0.9) ++tilted;
        }
    // More than a twentieth of the pixels must tilt (nz below 0.9). For a 32 x 32 map that is more
    // than 1024 / 20 = 51 pixels, in integer division.
    EXPECT_GT(tilted, img.width() * img.height() / 20) << "a flat map bumps nothing";
}

void CheckSprite(const QString& path)
{
    // The file is read unconverted so that depth and hasAlphaChannel describe the file's own
    // format. After conversion to ARGB32, any image would report 32 bits with alpha.
    const QImage raw(path);
    EXPECT_EQ(raw.depth(), 32);
    EXPECT_TRUE(raw.hasAlphaChannel());
    const QImage img = raw.convertToFormat(QImage::Format_ARGB32);
    int kept = 0, cut = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) (qAlpha(img.pixel(x, y)) > 127 ? kept : cut)++;
    EXPECT_GT(kept, 0) << "the alpha test would leave nothing";
    EXPECT_GT(cut, 0) << "the alpha test would leave a square";
}

// path is taken by value, so remove() alters only the copy. The search runs backward from the
// extension's dot and cuts from the mark up to that dot: "colorBW_on.png" with "_on" gives
// "colorBW.png", and "window_close_2x_pressed.png" with "_2x" gives "window_close.png". If the
// mark is not found, the result is an empty string.
QString Partner(QString path, const char* mark)
{
    const int dot = path.lastIndexOf('.');
    const int at = path.lastIndexOf(mark, dot);
    return at < 0 ? QString() : path.remove(at, dot - at);
}

TEST(Assets, EveryPictureLoadsWithTheShapeItsUserNeeds)
{
    ScopedBundles bundles;
    // ASSERT_FALSE returns from the whole test, so the first picture that fails to load hides the
    // checks of all later ones. SCOPED_TRACE puts the path in every failure.
    for (const Asset& a : kAssets) {
        SCOPED_TRACE(a.path);
        const QImage img = Load(a.path);
        ASSERT_FALSE(img.isNull());
        if (a.kind & Icon) CheckIcon(img);
        if (a.kind & Dark) {
            EXPECT_GT(MeanGrey(img), 0.6) << "the dark set is drawn light";
        }
        if (a.kind & Texture) {
            EXPECT_TRUE(PowerOfTwo(img.width()) && PowerOfTwo(img.height()));
        }
        if (a.kind & Round) CheckRound(img);
        if (a.kind & NormalMap) CheckNormalMap(img);
        if (a.kind & Sprite) CheckSprite(a.path);
        // The plain partner is tried with "_on" first, then "-on", so "curve-line-on.png" resolves
        // to "curve-line.png". The checked picture must give off more than 25% extra light: if the
        // plain one sums to 400, the checked one must exceed 500.
        if (a.kind & On) {
            QString plain = Partner(a.path, "_on");
            if (plain.isEmpty()) plain = Partner(a.path, "-on");
            const QImage off = Load(plain);
            ASSERT_FALSE(off.isNull()) << plain.toStdString();
            EXPECT_GT(Light(img), 1.25 * Light(off)) << "checked looks as plain as " << plain.toStdString();
        }
        // The partner must be exactly half on each side, e.g. 16 x 16 for a 32 x 32 "_2x". A
        // pressed file is also compared with its unpressed 2x file: replace maps
        // "window_close_2x_pressed.png" to "window_close_2x.png", and the same 25% light margin
        // applies.
        if (a.kind & Double) {
            QString plain = Partner(a.path, "_2x");
            const QImage base = Load(plain);
            ASSERT_FALSE(base.isNull()) << plain.toStdString();
            EXPECT_EQ(img.size(), base.size() * 2);
            if (QString(a.path).endsWith("_pressed.png")) {
                const QImage unpressed = Load(QString(a.path).replace("_2x_pressed", "_2x"));
                EXPECT_GT(Light(img), 1.25 * Light(unpressed)) << "pressed looks unpressed";
            }
        }
    }
}

TEST(Assets, DarkStyleSheetCoversTheWidgetsWithOurOwnPictures)
{
    ScopedBundles bundles;
    QFile file(":/qdarkstyle/style.qss");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString sheet = QString::fromUtf8(file.readAll());

    // The \b boundaries keep a longer class from counting for a shorter one: "QMenuBar" does not
    // satisfy "QMenu", because the B after it is a word character. "QMenu::item" does satisfy it.
    for (const char* cls : {"QMenuBar", "QMenu", "QToolBar", "QComboBox", "QLineEdit", "QCheckBox", "QRadioButton",
                            "QSlider", "QScrollBar", "QTabBar", "QTabWidget", "QHeaderView", "QDockWidget",
                            "QStatusBar", "QToolTip", "QProgressBar", "QPushButton", "QToolButton"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString("\\b%1\\b").arg(cls)))) << cls;

    int urls = 0;
    // The capture takes everything between "url(" and the first ")", trimmed. Each target must lie
    // under ":/qss_icons/rc/" and pass the same corner and size checks as the icons.
    QRegularExpressionMatchIterator it = QRegularExpression("url\\(([^)]*)\\)").globalMatch(sheet);
    while (it.hasNext()) {
        const QString target = it.next().captured(1).trimmed();
        SCOPED_TRACE(target.toStdString());
        ++urls;
        EXPECT_TRUE(target.startsWith(":/qss_icons/rc/"));
        const QImage img = Load(target);
        ASSERT_FALSE(img.isNull());
        CheckIcon(img);
    }
    // A sheet with no url( at all would pass the loop without checking anything, so at least one
    // is required.
    EXPECT_GT(urls, 0);

    // The sheet parses: widgets of every styled kind polish and paint without
    // a complaint from the style-sheet parser.
    const QString err = CapturedStderr([&] {
        // The widgets are built inside the capture so that warnings raised while they polish and
        // paint land in err. The layout parents each added widget to host, which deletes them when
        // it goes out of scope.
        QWidget host;
        host.setStyleSheet(sheet);
        auto* row = new QHBoxLayout(&host);
        auto* bar = new QMenuBar;
        bar->addMenu("File")->addAction("Open")->setCheckable(true);
        row->addWidget(bar);
        auto* combo = new QComboBox;
        combo->addItems({"a", "b"});
        row->addWidget(combo);
        row->addWidget(new QLineEdit("text"));
        auto* check = new QCheckBox("c");
        // A partly checked tristate box makes the sheet style the indeterminate check state too.
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
        row->addWidget(check);
        row->addWidget(new QRadioButton("r"));
        row->addWidget(new QSlider(Qt::Horizontal));
        row->addWidget(new QScrollBar(Qt::Vertical));
        auto* tabs = new QTabBar;
        tabs->addTab("one");
        tabs->addTab("two");
        row->addWidget(tabs);
        auto* tree = new QTreeWidget;
        // The outer item is parented to the tree and the inner one to it, giving a two-level
        // branch.
        new QTreeWidgetItem(new QTreeWidgetItem(tree, {"parent"}), {"child"});
        row->addWidget(tree);
        auto* progress = new QProgressBar;
        progress->setValue(40);
        row->addWidget(progress);
        row->addWidget(new QPushButton("ok"));
        host.resize(900, 120);
        // grab() renders host offscreen, which forces the sheet to be applied and painted before
        // the capture ends.
        host.grab();
    });
    EXPECT_FALSE(err.contains("Could not parse")) << err.toStdString();
}

TEST(Assets, ContextHelpTablesBesideTheProgram)
{
    const QStringList inputs = {"MouseL", "MouseM", "MouseR", "MouseLd", "MouseMd",
                                "MouseRd", "MouseW", "Shift", "Alt", "Ctrl"};
    // This accepts an empty field, "1:1", "1:0", or "1:" followed by an optional minus and a
    // number from 2 upward without a leading zero. "1:-15" and "1:20" pass; "1:-1", "1:01" and
    // "1:" fail.
    const QRegularExpression stateField("^(|1:1|1:0|1:-?[2-9][0-9]*)$");
    // A lone "%" captures an empty name, which matches no input and no "action" prefix, so it
    // fails the check below.
    const QRegularExpression named("%(\\w*)");
    for (const char* name : {"helpfile.txt", "kestohelp.txt"}) {
        SCOPED_TRACE(name);
        QFile file(PlatformInstallDataDir() + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        // These are the three bytes of a UTF-8 byte-order mark. mid(3) drops them before decoding,
        // so the first title reads exactly "Shortcut_en_US".
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a UTF-8 byte-order mark";
        // SkipEmptyParts drops blank lines, including the empty piece after a final newline. The
        // file is opened without the Text flag, so a CRLF file keeps '\r' on every last field, and
        // that field then fails stateField.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 1);

        const QStringList header = lines[0].split('\t');
        // There are three fixed columns, then 29 state columns, in the header and in every row
        // alike.
        ASSERT_EQ(header.size(), 3 + 29);
        EXPECT_EQ(header.mid(0, 3), (QStringList{"Shortcut_en_US", "Help_en_US", "Prio"}));
        for (const QString& title : header.mid(3))
            EXPECT_FALSE(title.contains("Prio") || title.contains("Shortcut_") || title.contains("Help_"))
                << "a state title that the column search would take: " << title.toStdString();

        for (const QString& line : lines.mid(1)) {
            SCOPED_TRACE(line.toStdString());
            const QStringList f = line.split('\t');
            ASSERT_EQ(f.size(), 3 + 29);
            EXPECT_FALSE(f[1].isEmpty());
            // Prio must parse as an integer such as "10" or "-3"; an empty field or a word leaves
            // number false.
            bool number = false;
            f[2].toInt(&number);
            EXPECT_TRUE(number);
            for (const QString& state : f.mid(3)) EXPECT_TRUE(stateField.match(state).hasMatch()) << state.toStdString();
            // Names are counted in the shortcut field. "\w" stops at "+", so "%Ctrl+%MouseL"
            // yields "Ctrl" and "MouseL", two pictures.
            int pictures = 0;
            QRegularExpressionMatchIterator it = named.globalMatch(f[0]);
            while (it.hasNext()) {
                const QString n = it.next().captured(1);
                EXPECT_TRUE(inputs.contains(n) || n.startsWith("action")) << "unknown name after %: " << n.toStdString();
                ++pictures;
            }
            EXPECT_GT(pictures, 0) << "every row shows an input or a command";
        }
    }
}

}  // namespace

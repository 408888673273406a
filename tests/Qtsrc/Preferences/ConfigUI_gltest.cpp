// The preferences dialog's scene font under GL: the chosen installed font
// becomes the large font (its glyphs drawn as FreeType renders that face), a
// font whose file cannot be opened leaves the old one in place.
#include <GL/glew.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedPointer>
#include <QSettings>
#include <QSlider>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "Preferences/ConfigUI.h"
#include "Preferences/Options.h"
#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "sirelmain/SirelMain.h"
#include "sirelmain/Startup.h"
#include "support/FontTestSupport.h"
#include "support/GlTestSupport.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/PortClass.h"

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The lit box of a character drawn in atlas pixels at (20, 30), white on black.
QRect Drawn(GlTestContext& gl, const OGLFT::FastTexture* font, char c)
{
    const char text[2] = {c, 0};
    gl.Clear();
    GLStateReset();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_DEPTH_TEST);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLBegin2D();
    glColor4f(1, 1, 1, 1);
    font->Draw(20, 30, 0, -1, text);
    GLEnd2D();
    return gl.LitRect();
}

}  // namespace

TEST(ConfigUIGl, TheChosenFontBecomesTheSceneFontAndAFontWithoutAFileKeepsIt)
{
    const GLStateCache savedState = g_glState;
    GlTestContext gl(256, 160);
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());
    OptionsStartupValues(&g_dOptions, &g_opt);
    g_fontLarge = new OGLFT::FastTexture(kTestFontFile, false, false, false, 32.0f, 100);
    g_appFont = new QFont(QStringLiteral("Arial"));
    const FtSizedFace dejavu(kDejaVu, 32.0f, 100), liberation(kTestFontFile, 32.0f, 100);
    ASSERT_TRUE(dejavu.face && liberation.face);
    // A character the two faces draw at different widths.
    char c = 0;
    for (const char* p = "MWgQ@%&"; *p && !c; ++p)
        if (dejavu.Glyph(uchar(*p)).width != liberation.Glyph(uchar(*p)).width) c = *p;
    ASSERT_NE(c, 0);
    const char text[2] = {c, 0};

    // Opening on the General page applies it once: the font is made again
    // from Arial's installed twin.
    const OGLFT::FastTexture* before = g_fontLarge;
    auto* dialog = new ConfigUI;
    EXPECT_NE(g_fontLarge, before);
    ASSERT_TRUE(g_fontLarge->Valid());
    EXPECT_LE(std::abs(Drawn(gl, g_fontLarge, c).width() - liberation.Glyph(uchar(c)).width), 1);

    auto* combo = dialog->findChild<QFontComboBox*>("fontComboBox");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    ASSERT_EQ(combo->currentFont().family(), "DejaVu Sans");
    dialog->ApplyPage(0);
    EXPECT_EQ(g_appFont->family(), "DejaVu Sans");
    ASSERT_TRUE(g_fontLarge->Valid());
    EXPECT_EQ(g_fontLarge->Measure(-1, text).maxX, float(dejavu.Glyph(uchar(c)).advance));
    const FtGlyphMetrics w = dejavu.Glyph(uchar(c));
    const QRect lit = Drawn(gl, g_fontLarge, c);
    EXPECT_LE(std::abs(lit.width() - w.width), 1);
    EXPECT_LE(std::abs(lit.height() - w.rows), 1);

    // A font the table names with a file that is no font: nothing changes.
    QTemporaryFile broken;
    ASSERT_TRUE(broken.open());
    broken.write("not a font");
    broken.flush();
    g_fontFiles.insert("Veldra Broken", broken.fileName());
    *g_appFont = QFont(QStringLiteral("Veldra Broken"));
    dialog->FillPage(0);
    const OGLFT::FastTexture* kept = g_fontLarge;
    dialog->ApplyPage(0);
    g_fontFiles.remove("Veldra Broken");
    EXPECT_EQ(g_fontLarge, kept);
    EXPECT_EQ(Drawn(gl, g_fontLarge, c), lit);

    delete dialog;
    EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
    g_glState = savedState;
}

// With the window and its scene: change a widget, Apply, change it back,
// Apply, OK.  Each Apply commits what the page shows, so the end is the
// value the widget shows, live and stored.
TEST(ConfigUIGl, EachApplyCommitsWhatThePageShows)
{
    QScopedPointer<SirelMain> window(new SirelMain);
    window->CreateGLView();
    ASSERT_NE(g_port, nullptr);
    OptionsStartupValues(&g_dOptions, &g_opt);
    window->SetColorMode(true);
    g_dOptions.titleLength = 12;
    g_dOptions.selectionStyle = 2;

    struct Case {
        const char* what;
        int page;
        const char* widget;
        std::function<void(QWidget*, bool other)> put;  // other: not what the fill showed
        std::function<QString()> live;
        std::function<QString(const DOptions&, const opt&)> stored;
    };
    const Case cases[] = {
        {"Textured groups", 1, "checkBox_LightCl",
         [](QWidget* w, bool other) { static_cast<QCheckBox*>(w)->setChecked(other); },
         [] {
             // The scene's look, its background and the option.
             const bool colourBackground = std::equal(g_port->backgroundColor, g_port->backgroundColor + 4,
                                                      g_dOptions.backColorColor);
             return QString("look %1, colour background %2, option %3")
                     .arg(g_colorMode)
                     .arg(colourBackground)
                     .arg(g_opt.colorMode);
         },
         [](const DOptions&, const opt& o) { return QString("option %1").arg(o.colorMode); }},
        {"Max text length", 1, "TitleLengthSlider",
         [](QWidget* w, bool other) { static_cast<QSlider*>(w)->setValue(other ? 20 : 12); },
         [] { return QString::number(g_dOptions.titleLength); },
         [](const DOptions& d, const opt&) { return QString::number(d.titleLength); }},
        {"Selection Mode", 2, "radioButton_Height",
         [](QWidget* w, bool other) {
             QWidget* to = other ? w->parentWidget()->findChild<QRadioButton*>("radioButton_Box") : w;
             static_cast<QRadioButton*>(to)->setChecked(true);
         },
         [] { return QString::number(g_dOptions.selectionStyle); },
         [](const DOptions& d, const opt&) { return QString::number(d.selectionStyle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_configCurrentPage = c.page;
        QPointer<ConfigUI> dialog = new ConfigUI(window.data());
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QWidget* widget = dialog->findChild<QWidget*>(c.widget);
        ASSERT_TRUE(buttons && widget);
        const QString before = c.live();

        c.put(widget, true);
        buttons->button(QDialogButtonBox::Apply)->click();
        const QString changed = c.live();
        EXPECT_NE(changed, before);
        c.put(widget, false);
        buttons->button(QDialogButtonBox::Apply)->click();
        EXPECT_EQ(c.live(), before);
        buttons->button(QDialogButtonBox::Ok)->click();
        ProcessEvents();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(c.live(), before);
        QScopedPointer<QSettings> s(settingstest::Store());
        EXPECT_EQ(c.stored(s->value("options/opt").value<DOptions>(), s->value("options/sopt").value<opt>()),
                  c.stored(g_dOptions, g_opt));
    }
}

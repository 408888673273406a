// The clipboard under Xvfb, in the main window with its scene: the picture
// of the object under the mouse, and a paste with two views open drawn in
// its home group's colour (grey without home groups).
#include <GL/glew.h>

#include <QAction>
#include <QClipboard>
#include <QGLWidget>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <GraphMol/Depictor/RDDepictor.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/Picking.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/molspecific/PictureFixture.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"
#include "tomove/PortClass.h"

namespace {

QByteArray Mdlct(const std::string& text)
{
    QByteArray out;
    QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : lines) out += char(line.size()) + line;
    return out;
}

std::string Benzene()
{
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol("c1ccccc1"));
    RDKit::MolOps::Kekulize(*mol);
    RDDepict::compute2DCoords(*mol);
    return RDKit::MolToMolBlock(*mol);
}

class ClipboardGl : public chemtest::ChemSet {
protected:
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        m_window.reset(new SirelMain);
        m_window->CreateGLView();
        m_window->show();
        ProcessEvents();
        m_window->scene->m_glWidget->makeCurrent();
        PgOptionsSetDefaults(g_pgOptions);
        g_dOptions.molDrawStyle = 0;
        g_colorMode = true;  // carbon in the home group's colour
        QList<QByteArray> records{picturetest::UprightRecord()};
        records << chemtest::Bzr().mid(0, 3);
        ASSERT_EQ(Open("set.sdf", records), 4);
        ModalScript::ClearShown();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        m_window.reset();
        chemtest::ChemSet::TearDown();
    }
    // The colours of the lines the object's display list draws.
    static std::vector<std::array<float, 3>> LineColours(int obj)
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        FbWorldView();
        const std::vector<FbPrimitive> drawn = GlFeedback([obj] { glCallList(GLuint(g_objList[obj])); });
        FbWorldViewEnd();
        std::vector<std::array<float, 3>> out;
        for (const FbPrimitive& p : FbOfKind(drawn, FbPrimitive::Line))
            for (const FbVertex& v : p.v) out.push_back({v.rgba[0], v.rgba[1], v.rgba[2]});
        return out;
    }

    XClipboardLock m_clipboard;
    std::unique_ptr<SirelMain> m_window;
};

}  // namespace

// The object under the mouse goes to the clipboard as an upright picture of
// the options' size on their background, with a popup naming it; nothing
// under the mouse does nothing; a picture that cannot be made is said so.
TEST_F(ClipboardGl, CopyPicturePutsTheHoveredObjectOnTheClipboard)
{
    g_pgOptions.bgColor = QColor(20, 200, 60);
    g_pgOptions.imageSize = 96;
    ObjSelect = 0;
    Pg_CopyPicture();
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(96, 96));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(20, 200, 60));
    const picturetest::ColourRows rows = picturetest::RedBlueRows(image);
    ASSERT_GE(rows.red, 0);
    ASSERT_GE(rows.blue, 0);
    EXPECT_LT(rows.red, 48);
    EXPECT_GT(rows.blue, 48);
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Copied picture UPRIGHT");
    EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 1);

    QGuiApplication::clipboard()->setText("kept");
    ModalScript::ClearShown();
    ObjSelect = -1;
    Pg_CopyPicture();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());

    // A size of 0 makes no picture: said so, nothing written.
    g_pgOptions.imageSize = 0;
    ObjSelect = 0;
    Pg_CopyPicture();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Picture format not handled for copy/paste: UPRIGHT"});
}

// A paste in a second view closes it first and leaves the first one
// current, the group found there by its name, with a row for the new
// object, drawn in home group 0's colour, or in grey without home groups.
TEST_F(ClipboardGl, APasteClosesTheOtherViewsAndDrawsInTheHomeColour)
{
    GLDrawer* scene = m_window->scene;
    ModalScript::Answer grouping;
    grouping.fill = [](QDialog* d) { static_cast<ClusterPropSelector*>(d)->chosenName = g_groupByProperty; };
    ModalScript::Queue(grouping);
    scene->NewView();
    ASSERT_EQ(scene->m_ports.size(), 2u);
    ASSERT_EQ(g_port, scene->m_ports.back());
    const QString groupName = ClusterGroupAt(g_objGroup[1])->FullName();
    // The first view, which the paste makes current, draws in wire lines.
    scene->m_ports.front()->dOptions.molDrawStyle = 0;
    ASSERT_GT(g_homeClusterCount, 0);
    const float* home = g_homeClusters[0]->colour;
    auto* mime = new QMimeData;
    mime->setData("MDLCT", Mdlct(Benzene()));
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);

    Pg_PasteObject(g_objGroup[1]);
    ASSERT_EQ(g_objCount, 5);
    EXPECT_EQ(scene->m_ports.size(), 1u);
    EXPECT_EQ(g_port, scene->m_ports.front());
    EXPECT_GE(g_port->ObjectRows(), 5);
    EXPECT_EQ(ClusterGroupAt(g_objGroup[4])->FullName(), groupName);
    EXPECT_GE(ClusterGroupAt(g_objGroup[4])->SlotOfObject(4), 0);
    ASSERT_GE(g_objList[4], 0);
    std::vector<std::array<float, 3>> colours = LineColours(4);
    ASSERT_FALSE(colours.empty());
    for (const auto& c : colours)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[size_t(k)], home[k], 0.01f);

    ClusterDropHome();
    ASSERT_EQ(g_homeClusterCount, 0);
    Pg_PasteObject(g_objGroup[1]);
    ASSERT_EQ(g_objCount, 6);
    colours = LineColours(5);
    ASSERT_FALSE(colours.empty());
    for (const auto& c : colours)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[size_t(k)], 0.5f, 0.01f);
}

// The window's Paste command with no molecule on the clipboard tells so.
TEST_F(ClipboardGl, ThePasteCommandTellsWhyNothingWasPasted)
{
    QGuiApplication::clipboard()->setText("CCO");
    ClusterSelect = g_objGroup[1];
    m_window->Form().action("actionPaste_Object")->trigger();
    EXPECT_EQ(g_objCount, 4);
    ASSERT_FALSE(ModalScript::ShownLog().isEmpty());
    EXPECT_EQ(ModalScript::ShownLog().last().kind, ModalScript::Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog().last().text, "The clipboard holds no molecule to paste.");
}

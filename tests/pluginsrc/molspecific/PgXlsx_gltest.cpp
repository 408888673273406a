// The workbook export under Xvfb: the property table with each object's
// picture in column A and its canonical SMILES after the properties, as
// openpyxl and PIL read them, and the workbook opened again as a set.
#include <GL/glew.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Perception.h"
#include "PropListClass/PropExport.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgOptions.h"
#include "opengl/GLStateCache.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/molspecific/PictureFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/GlTestSupport.h"
#include "support/XlsxTestSupport.h"

namespace {

class WorkbookExportGl : public chemtest::ChemSet {
protected:
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        ASSERT_TRUE(m_gl.Created());
        ASSERT_TRUE(m_gl.Current());
        GLStateReset();
        PgOptionsSetDefaults(g_pgOptions);
        g_dOptions.molDrawStyle = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(m_gl.Error(), 0u);
        chemtest::ChemSet::TearDown();
    }
    // The table export to book.xlsx, as the user starts it.
    QString Export(bool selectedOnly)
    {
        const QString book = Path("book.xlsx");
        ModalScript::QueueText(book);
        PropListExportXlsx(selectedOnly);
        return book;
    }
    static QString Cell(const QJsonArray& rows, int r, int c) { return XlsxCell(rows, r, c)[0].toString(); }

    GlTestContext m_gl{64, 64};
};

}  // namespace

// bzr.sdf: "Image", the shown names and "SMILE" in column P + 2 with the
// oracle's canonical SMILES; one picture per row anchored in column A, rows
// 76.83 high, column A 128 / 9.42 wide (14.29 with the cell padding); the
// workbook opened again gives back the objects, values and SMILES.
TEST_F(WorkbookExportGl, EveryObjectGetsItsPictureAndSmiles)
{
    const QString bzr = File("bzr.sdf", chemtest::Bzr());
    ASSERT_EQ(ObjectOpenFiles({bzr}), 163);
    const QStringList names = g_propList.ExportNames(true);
    std::vector<QMap<QString, QString>> before;
    for (int obj = 0; obj < 163; ++obj) before.push_back(g_objAttribs[size_t(obj)]);
    const QString book = Export(false);

    const QJsonArray rows = XlsxCells(book);
    ASSERT_EQ(rows.size(), 164);
    const int smile = int(names.size()) + 1;
    EXPECT_EQ(Cell(rows, 0, 0), "Image");
    for (int j = 0; j < names.size(); ++j) EXPECT_EQ(Cell(rows, 0, j + 1), names[j]);
    EXPECT_EQ(Cell(rows, 0, smile), "SMILE");
    const QJsonArray oracle = chemtest::Oracle({"smiles", bzr});
    ASSERT_EQ(oracle.size(), 163);
    for (int r = 1; r <= 163; ++r) EXPECT_EQ(Cell(rows, r, smile), oracle[r - 1].toString()) << r;

    const QJsonObject layout = XlsxLayout(book);
    const QJsonArray images = layout["images"].toArray();
    ASSERT_EQ(images.size(), 163);
    const QJsonArray white{255, 255, 255};
    for (int k = 0; k < 163; ++k) {
        const QJsonObject image = images[k].toObject();
        EXPECT_EQ(image["row"].toInt(), k + 1);
        EXPECT_EQ(image["col"].toInt(), 0);
        EXPECT_EQ(image["format"].toString(), "png");
        EXPECT_EQ(image["width"].toInt(), 128);
        EXPECT_EQ(image["height"].toInt(), 128);
        EXPECT_EQ(image["corner"].toArray(), white);
        EXPECT_EQ(layout["heights"].toObject()[QString::number(k + 2)].toDouble(), double(128.0f / 1.666f)) << k;
    }
    EXPECT_NEAR(layout["widths"].toObject()["A"].toDouble(), 14.29, 0.01);

    int reopened = 0;
    const QString out = CapturedStdout([&] { reopened = ObjectOpenFiles({book}); });
    ASSERT_EQ(reopened, 163);
    EXPECT_FALSE(out.contains("error with smile")) << out.toStdString();
    EXPECT_EQ(g_nbDeleted, 0);
    for (int obj = 0; obj < 163; ++obj) {
        SCOPED_TRACE(obj);
        for (const QString& name : names)
            if (name != g_baseGroupProp) EXPECT_EQ(g_objAttribs[size_t(obj)].value(name), before[size_t(obj)].value(name));
        EXPECT_EQ(QString::fromStdString(ObjSmiles(obj)), Cell(rows, obj + 1, smile));
    }
}

// Three objects, one hidden: two picture rows; selected only: the members
// of the current selection set alone.
TEST_F(WorkbookExportGl, HiddenObjectsAreLeftOutAndSelectedOnlyKeepsTheSelection)
{
    ASSERT_EQ(Open("three.sdf", chemtest::Bzr().mid(0, 3)), 3);
    const QStringList smiles{QString::fromStdString(ObjSmiles(0)), QString::fromStdString(ObjSmiles(1)),
                             QString::fromStdString(ObjSmiles(2))};
    const int smile = int(g_propList.ExportNames(true).size()) + 1;
    g_objHidden[1] = 1;
    QString book = Export(false);
    QJsonArray rows = XlsxCells(book);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(Cell(rows, 1, smile), smiles[0]);
    EXPECT_EQ(Cell(rows, 2, smile), smiles[2]);
    QJsonArray images = XlsxLayout(book)["images"].toArray();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1].toObject()["row"].toInt(), 2);

    g_objHidden[1] = 0;
    g_curSelSet = 0;
    ObjectSelect(1);
    book = Export(true);
    rows = XlsxCells(book);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(Cell(rows, 1, smile), smiles[1]);
    images = XlsxLayout(book)["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].toObject()["row"].toInt(), 1);
}

// The picture stands upright (the oxygen at the top of the chain lies in
// the top rows, the nitrogen in the bottom ones) on the options' background.
TEST_F(WorkbookExportGl, PicturesAreUprightOnTheBackgroundColour)
{
    ASSERT_EQ(Open("upright.sdf", {picturetest::UprightRecord()}), 1);
    g_pgOptions.bgColor = QColor(20, 200, 60);
    const QJsonArray images = XlsxLayout(Export(false))["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    const QJsonObject image = images[0].toObject();
    EXPECT_EQ(image["corner"].toArray(), (QJsonArray{20, 200, 60}));
    ASSERT_GT(image["red"].toInt(), 0);
    ASSERT_GT(image["blue"].toInt(), 0);
    EXPECT_LT(image["redRow"].toDouble(), 64);
    EXPECT_GT(image["blueRow"].toDouble(), 64);
}

// A plot window over rdkit-data's egfr.sdf: a scatter of two force-field
// properties of its 365 records, and an Alt rectangle whose selection is
// checked against RDKit's own reading of the file.
#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qwt_plot_picker.h>

#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "support/SdTestSupport.h"

using namespace graphtest;

namespace {

// These two SD properties are passed to OpenPlot as the x and the y axis respectively, so the
// curve's title reads gradient/energy.
const char* const kEnergy = "r_mmffld_Potential_Energy-OPLS_2005";
const char* const kGradient = "r_mmffld_RMS_Derivative-OPLS_2005";

// Loads egfr.sdf into the object table and requires all 365 records. It puts every record in group
// G, so the plot has objects to draw.
class PlotRealData : public graphtest::Test {
protected:
    void SetUp() override
    {
        graphtest::Test::SetUp();
        const int n = ReadSdIntoTable(RdkitDataPath("Contrib/PBF/testData/egfr.sdf"));
        ASSERT_EQ(n, 365);
        std::vector<int> all;
        for (int obj = 0; obj < n; ++obj) all.push_back(obj);
        objtest::Group("G", all);
    }
};

// A value between the two sorted distinct values around the share q of them:
// no point lies on it.
double Between(std::vector<float> values, double q)
{
    // Sorting and then erasing adjacent duplicates leaves the distinct values in ascending order.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // i is at most size - 2, so i + 1 stays in range; this needs at least two distinct values. For
    // distinct {1, 2, 3, 4, 5} and q = 0.2, i = 1 and the result is 2.5.
    const size_t i = std::min(values.size() - 2, size_t(q * double(values.size())));
    // The midpoint of two neighbouring distinct values, so the test does not depend on whether a
    // box edge counts as inside.
    return (double(values[i]) + double(values[i + 1])) / 2;
}

}  // namespace

// The plot must hold one curve of 365 points, sorted by x. Box edges are taken between distinct
// values, and an external script reads the same file with RDKit. It reports how many records have
// both properties and which lie inside the box. The plot's rectangle selection must match that
// list.
TEST_F(PlotRealData, AnAltRectangleSelectsWhatRdkitFindsInTheBox)
{
    GraphWidget* plot = OpenPlot(3, kEnergy, kGradient);
    ASSERT_NE(plot->canvas(), nullptr);
    ASSERT_EQ(plot->canvas()->curves.size(), 1);
    const plotCurve* curve = plot->canvas()->curves.first();
    ASSERT_EQ(curve->points.size(), 365);
    EXPECT_EQ(curve->title().text(), QString(kGradient) + "/" + kEnergy);
    std::vector<float> xs, ys;
    for (int i = 0; i < curve->points.size(); ++i) {
        // Points arrive sorted by x, the order loadPoints gives.
        if (i > 0) EXPECT_LE(curve->points[i - 1].x, curve->points[i].x) << i;
        xs.push_back(curve->points[i].x);
        ys.push_back(curve->points[i].y);
    }

    // The edges sit at 20 and 70 percent of the distinct x values and at 10 and 60 percent of the
    // distinct y values.
    const double x0 = Between(xs, 0.2), x1 = Between(xs, 0.7);
    const double y0 = Between(ys, 0.1), y1 = Between(ys, 0.6);
    QByteArray out;
    QString error;
    // Seventeen significant digits let each double reach the script without rounding, so both
    // sides test the same box.
    ASSERT_TRUE(RunOracle("tests/Qtsrc/GraphWidget/plot_oracle.py",
                          {RdkitDataPath("Contrib/PBF/testData/egfr.sdf"), kEnergy, kGradient,
                           QString::number(x0, 'g', 17), QString::number(x1, 'g', 17), QString::number(y0, 'g', 17),
                           QString::number(y1, 'g', 17)},
                          out, &error))
        << error.toStdString();
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(oracle.value("both").toInt(), 365);
    QVector<int> expected;
    for (const QJsonValue& v : oracle.value("inside").toArray()) expected << v.toInt();
    // These bounds keep the box from being nearly empty or nearly full, where a wrong selection
    // could pass unnoticed.
    ASSERT_GT(expected.size(), 10);
    ASSERT_LT(expected.size(), 300);

    auto* picker = plot->canvas()->canvas()->findChild<QwtPlotPicker*>("selpicker");
    ASSERT_NE(picker, nullptr);
    // Emitting the picker's selected signal runs the plot's rectangle handler without any mouse
    // events.
    emit picker->selected(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    EXPECT_EQ(TableSelection(), expected);
    // The curve's marked objects follow point order, which is sorted by x, so they are sorted
    // before comparing with the record indices.
    QVector<int> marked = SelectedObjects(curve);
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, expected);
}

// An asymmetric molecule for the picture tests: oxygen at the top, nitrogen
// at the bottom of a flat chain, so an upside-down picture shows.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

namespace picturetest {

// "O-C-C-N" from y = 3 down to y = -3, flat, named; one SD record.
inline QByteArray UprightRecord(const std::string& name = "UPRIGHT")
{
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol("OCCN"));
    auto* conf = new RDKit::Conformer(mol->getNumAtoms());
    for (unsigned i = 0; i < mol->getNumAtoms(); ++i) conf->setAtomPos(i, RDGeom::Point3D(0.2 * i, 3.0 - 2.0 * i, 0));
    conf->set3D(false);
    mol->addConformer(conf, true);
    mol->setProp(RDKit::common_properties::_Name, name);
    return QByteArray::fromStdString(RDKit::MolToMolBlock(*mol) + "$$$$\n");
}

// Mean row (0 at the top) of the picture's red and blue pixels; -1 for none.
struct ColourRows {
    double red = -1, blue = -1;
};
inline ColourRows RedBlueRows(const QImage& image)
{
    double red = 0, blue = 0;
    int reds = 0, blues = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) {
                red += y;
                ++reds;
            }
            if (qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 120) {
                blue += y;
                ++blues;
            }
        }
    return {reds ? red / reds : -1, blues ? blue / blues : -1};
}

}  // namespace picturetest

#include <QApplication>

#include "opengl/TextRenderer.h"
#include "sirelmain/SirelMain.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FreeTypeCheckStartup();
    QCoreApplication::setOrganizationName("Quindrel");
    QCoreApplication::setApplicationName("Veldra");
    QCoreApplication::setApplicationVersion("1.25");
    SirelMain window;
    window.show();
    window.setGeometry(500, 100, 700, 500);
    window.setWindowTitle("[*]");
    return app.exec();
}

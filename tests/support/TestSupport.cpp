#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

QString TestDataPath(const QString& name) { return QString(VELDRA_TEST_DATA) + "/" + name; }

QString RdkitDataPath(const QString& relative) { return "/usr/share/RDKit/" + relative; }

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

QString TestDataPath(const QString& name) { return QString(VELDRA_TEST_DATA) + "/" + name; }

QString RdkitDataPath(const QString& relative) { return "/usr/share/RDKit/" + relative; }

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString CapturedStdout(const std::function<void()>& act)
{
    testing::internal::CaptureStdout();
    act();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

QString CapturedStderr(const std::function<void()>& act)
{
    testing::internal::CaptureStderr();
    act();
    return QString::fromStdString(testing::internal::GetCapturedStderr());
}

// The main window's share of the diagnostics: the log view fed by the
// standard streams, logging from other threads, and the worker indicators.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include "support/TestSupport.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "sirelmain/myQProgressBar.h"

namespace {

// Stands in for a worker thread object: the same signals and the abort slot.
class FakeWorker : public QObject {
    Q_OBJECT
public:
    int abortCalls = 0;
signals:
    void startGenerate(const QString& text, QObject* worker, int count);
    void Step(int n);
    void endGenerate();
    void InfoBox(const QString& text, int seconds);
public slots:
    void aborted() { ++abortCalls; }
};

// How often a widget sits in a layout tree.
int CountInLayout(QLayout* layout, QWidget* w)
{
    int n = 0;
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) ++n;
        n += CountInLayout(item->layout(), w);
    }
    return n;
}

}  // namespace

TEST(SirelMainLog, StreamsGoToTheLogViewAndComeBackWhenTheWindowIsDestroyed)
{
    std::ostringstream errSink, outSink;
    std::streambuf* errOld = std::cerr.rdbuf(errSink.rdbuf());
    std::streambuf* outOld = std::cout.rdbuf(outSink.rdbuf());

    auto* window = new SirelMain;
    EXPECT_EQ(g_mainWindow, window);
    QPointer<QTextEdit> view = window->LogView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isReadOnly());
    view->clear();  // what the construction itself traced

    DebugTrace("f.cpp", "ObjWriteAs", 1, "ratio sanitized: %.2f\n", 0.98);
    std::cout << "out line\n";
    printf("not in the view\n");  // the C stdio file is not redirected
    fflush(stdout);
    StopwatchStart();
    StopwatchStop("timing");
    EXPECT_EQ(view->toPlainText(), "ObjWriteAs:0:ratio sanitized: 0.98\nout line\n");

    // A worker's text still on its way when the window goes away is dropped.
    std::thread late([] { DebugTrace("f.cpp", "Late", 1, "pending\n"); });
    late.join();
    delete window;
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(std::cerr.rdbuf(), errSink.rdbuf());
    EXPECT_EQ(std::cout.rdbuf(), outSink.rdbuf());
    ProcessEvents();

    DebugTrace("f.cpp", "After", 1, "gone\n");
    std::cout << "out after";
    EXPECT_EQ(errSink.str(), "After:0:gone\n");
    EXPECT_EQ(outSink.str(), "out after");

    std::cerr.rdbuf(errOld);
    std::cout.rdbuf(outOld);
}

TEST(SirelMainLog, ALogViewDestroyedByAnotherOwnerGivesTheStreamsTheirBuffersBack)
{
    std::ostringstream errSink;
    std::streambuf* errOld = std::cerr.rdbuf(errSink.rdbuf());
    std::streambuf* outOld = std::cout.rdbuf();
    {
        SirelMain window;
        auto* tabOwner = new QWidget(&window);  // as the help dialog taking it as a tab
        window.LogView()->setParent(tabOwner);
        delete tabOwner;
        EXPECT_EQ(window.LogView(), nullptr);
        EXPECT_EQ(std::cerr.rdbuf(), errSink.rdbuf());
        EXPECT_EQ(std::cout.rdbuf(), outOld);
        DEBUG_TRACE("still logged\n");
    }
    EXPECT_EQ(errSink.str(), "TestBody:0:still logged\n");
    std::cerr.rdbuf(errOld);
}

TEST(SirelMainLog, OtherThreadsLogThroughTheGuiThread)
{
    SirelMain window;
    QTextEdit* view = window.LogView();
    view->clear();  // what the construction itself traced
    std::thread worker([&window] {
        DebugTrace("f.cpp", "FingerprintCompute", 1, "object %d\n", 7);
        emit window.QueueMessage(QString::fromUtf8("queued é"));
    });
    worker.join();
    EXPECT_EQ(view->toPlainText(), "");  // the worker never touched the widget
    ProcessEvents();
    EXPECT_EQ(view->toPlainText(), QString::fromUtf8("FingerprintCompute:0:object 7\nqueued é"));
}

TEST(SirelMainWorkers, IndicatorsAreMadeOnceReuseOnRestartAndGoAtStop)
{
    SirelMain window;
    FakeWorker worker;
    QObject::connect(&worker, &FakeWorker::startGenerate, &window, &SirelMain::onThreadStart2);
    QObject::connect(&worker, &FakeWorker::Step, &window, &SirelMain::onThreadStep2);
    QObject::connect(&worker, &FakeWorker::endGenerate, &window, &SirelMain::onThreadStop2);

    // Reports come from the worker's thread and arrive queued.
    std::thread run([&worker] {
        emit worker.startGenerate("FingerPrints:", &worker, 500);
        emit worker.Step(100);
    });
    run.join();
    EXPECT_EQ(window.ThreadBar(2), nullptr);
    ProcessEvents();

    QPointer<QLabel> label = window.ThreadLabel(2);
    QPointer<myQProgressBar> bar = window.ThreadBar(2);
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(window.ThreadLabel(1), nullptr);
    EXPECT_EQ(label->text(), "FingerPrints:");
    EXPECT_EQ(bar->maximum(), 500);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(bar->height(), 12);
    EXPECT_EQ(CountInLayout(window.statusBar()->layout(), label), 1);
    EXPECT_EQ(CountInLayout(window.statusBar()->layout(), bar), 1);

    // A second start without a stop reuses both widgets.
    window.onThreadStart2("Again", &worker, 50);
    EXPECT_EQ(window.ThreadLabel(2), label.data());
    EXPECT_EQ(window.ThreadBar(2), bar.data());
    EXPECT_EQ(label->text(), "Again");
    EXPECT_EQ(bar->maximum(), 50);

    // A press on the bar asks the worker to stop, once; steps report it.
    EXPECT_FALSE(window.onThreadStep2(10));
    QTest::mousePress(bar.data(), Qt::LeftButton);
    EXPECT_TRUE(bar->WasPressed());
    EXPECT_EQ(worker.abortCalls, 1);
    EXPECT_TRUE(window.onThreadStep2(20));
    EXPECT_EQ(bar->value(), 20);

    // The stop takes both out of the status bar, leaving no stale entry.
    window.onThreadStop2();
    EXPECT_EQ(window.ThreadBar(2), nullptr);
    EXPECT_EQ(window.ThreadLabel(2), nullptr);
    EXPECT_EQ(CountInLayout(window.statusBar()->layout(), label), 0);
    EXPECT_EQ(CountInLayout(window.statusBar()->layout(), bar), 0);
    ProcessEvents();
    EXPECT_TRUE(label.isNull());
    EXPECT_TRUE(bar.isNull());
    EXPECT_FALSE(window.onThreadStep2(30));  // no indicator: ignored
    window.onThreadStop2();                  // a second stop is harmless

    // The next pass gets new widgets, and its queued stop removes them.
    std::thread again([&worker] {
        emit worker.startGenerate("Third", nullptr, 10);
        emit worker.endGenerate();
    });
    again.join();
    ProcessEvents();
    EXPECT_EQ(window.ThreadBar(2), nullptr);
    EXPECT_EQ(window.statusBar()->findChildren<myQProgressBar*>().size(), 0);
}

TEST(SirelMainWorkers, FirstPairIsIndependentAndInfoBoxShowsAPopup)
{
    ModalScript::Enable();
    SirelMain window;
    FakeWorker worker;
    QObject::connect(&worker, &FakeWorker::startGenerate, &window, &SirelMain::onThreadStart);
    QObject::connect(&worker, &FakeWorker::InfoBox, &window, &SirelMain::onThreadInfoBox);
    std::thread run([&worker] {
        emit worker.startGenerate("Flip", &worker, 3);
        emit worker.InfoBox("done", 2);
    });
    run.join();
    ProcessEvents();
    ASSERT_TRUE(window.ThreadBar(1));
    EXPECT_EQ(window.ThreadBar(2), nullptr);
    EXPECT_FALSE(window.onThreadStep(2));
    EXPECT_EQ(window.ThreadBar(1)->value(), 2);
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "done");
    EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 2);
    window.onThreadStop();
    EXPECT_EQ(window.ThreadBar(1), nullptr);
}

TEST(SirelMainSlots, MetaObjectSlotsDoWhatTheHelpersDo)
{
    ModalScript::Enable();
    SirelMain window;
    ModalScript::QueueText("12");
    QString out = "old";
    bool ok = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "TextInputDialog", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString&, out), Q_ARG(QString, "T"), Q_ARG(QString, "Label"),
                                          Q_ARG(QString, "70")));
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "12");

    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "ProgressBarCreate", Q_ARG(int, 10), Q_ARG(QString, "work")));
    ASSERT_TRUE(window.m_progress);
    ModalScript::QueueProgressStop(2);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "ProgressBarUpdate", Q_RETURN_ARG(bool, ok), Q_ARG(int, 1),
                                          Q_ARG(QString, "a")));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "ProgressBarUpdate", Q_RETURN_ARG(bool, ok), Q_ARG(int, 2),
                                          Q_ARG(QString, "b")));
    EXPECT_FALSE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "ProgressBarDelete"));
    EXPECT_FALSE(window.m_progress->isVisible());
}

#include "SirelMain_test.moc"

// Trace lines, the stream redirector with its log-view sink, and the stopwatch.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include "support/TestSupport.h"
#include "sirelmain/Diagnostics.h"

namespace {

// Captures what is written to std::cerr while it lives.
class CerrCapture {
public:
    CerrCapture() : m_old(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_old); }
    std::string Text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_old;
};

}  // namespace

TEST(DebugTrace, WritesFunctionZeroAndTheFormattedText)
{
    CerrCapture cap;
    DebugTrace("src/Object/ObjectFile.cpp", "ObjWriteAs", 12, "ratio sanitized: %.2f\n", 0.98);
    EXPECT_EQ(cap.Text(), "ObjWriteAs:0:ratio sanitized: 0.98\n");
}

TEST(DebugTrace, NullFormatNullNameDataAsArgumentAndTheMacro)
{
    {
        CerrCapture cap;
        DebugTrace("f.cpp", "F", 1, nullptr);
        EXPECT_EQ(cap.Text(), "");
    }
    {
        CerrCapture cap;
        DebugTrace("f.cpp", nullptr, 1, "x=%d\n", 3);
        EXPECT_EQ(cap.Text(), ":0:x=3\n");
    }
    {
        // Data is an argument, never the format: its "%s" and "%n" stay literal.
        CerrCapture cap;
        const char* data = "100%s done %n %d";
        DebugTrace("f.cpp", "Load", 1, "%s\n", data);
        EXPECT_EQ(cap.Text(), "Load:0:100%s done %n %d\n");
    }
    {
        CerrCapture cap;
        DEBUG_TRACE("MolGenList!\n");
        EXPECT_EQ(cap.Text(), "TestBody:0:MolGenList!\n");
    }
}

TEST(DebugTrace, LongTextIsCutAt1999Characters)
{
    CerrCapture cap;
    std::string longText(3000, 'a');
    DebugTrace("f.cpp", "Big", 1, "%s", longText.c_str());
    EXPECT_EQ(cap.Text(), "Big:0:" + std::string(1999, 'a'));
}

TEST(StdRedirector, EveryWriteReachesTheViewOnceAndSplitCharactersArriveWhole)
{
    QTextEdit view;
    std::ostringstream original;
    std::ostream& stream = original;
    std::streambuf* oldBuffer = stream.rdbuf();
    {
        StdRedirector redirector(stream, LogWindowAppend, &view);
        EXPECT_EQ(stream.rdbuf(), &redirector);
        EXPECT_EQ(redirector.OldBuffer(), oldBuffer);

        stream.put('x');  // one character: overflow
        EXPECT_EQ(view.toPlainText(), "x");
        stream << "abc\n" << 42;  // runs: xsputn
        EXPECT_EQ(view.toPlainText(), "xabc\n42");

        view.clear();
        // "é" (C3 A9) in two writes, and "€" (E2 82 AC) one byte at a time.
        stream.write("\xC3", 1);
        EXPECT_EQ(view.toPlainText(), "");
        stream.write("\xA9", 1);
        stream.put('\xE2');
        stream.put('\x82');
        stream.put('\xAC');
        EXPECT_EQ(view.toPlainText(), QString::fromUtf8("é€"));
        EXPECT_FALSE(view.toPlainText().contains(QChar::ReplacementCharacter));
    }
    // Destroyed: the old buffer is back and receives what follows.
    EXPECT_EQ(stream.rdbuf(), oldBuffer);
    stream << "after";
    EXPECT_EQ(original.str(), "after");
    EXPECT_EQ(view.toPlainText(), QString::fromUtf8("é€"));
}

TEST(LogWindowAppend, AppendsAtTheEndWhereverTheUserPutTheCursor)
{
    QTextEdit view;
    view.setReadOnly(true);
    LogWindowAppend("first\n", 6, &view);
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::Start);
    view.setTextCursor(cursor);  // as a click into the view would
    LogWindowAppend("second\n", 7, &view);
    EXPECT_EQ(view.toPlainText(), "first\nsecond\n");
    EXPECT_TRUE(view.textCursor().atEnd());
}

TEST(LogWindowAppend, OffTheGuiThreadTheTextIsQueuedAndDroppedWhenTheViewIsGone)
{
    QTextEdit view;
    std::thread worker([&view] { LogWindowAppend("from worker\n", 12, &view); });
    worker.join();
    // Nothing was touched by the worker; the GUI thread appends it.
    EXPECT_EQ(view.toPlainText(), "");
    ProcessEvents();
    EXPECT_EQ(view.toPlainText(), "from worker\n");

    auto* doomed = new QTextEdit;
    std::thread late([doomed] { LogWindowAppend("late\n", 5, doomed); });
    late.join();
    delete doomed;
    ProcessEvents();  // the pending append is dropped, not delivered to freed memory
    SUCCEED();
}

TEST(Stopwatch, NestedPairsPrintInnerFirstAndEachCoversItsOwnPair)
{
    testing::internal::CaptureStdout();
    StopwatchStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    StopwatchStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int inner = StopwatchStop("inner");
    int outer = StopwatchStop(QString::fromUtf8("outér"));
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_GE(inner, 20);
    EXPECT_GE(outer, inner + 30);
    std::string expected = "inner : " + std::to_string(inner) + "\n" + "outér : " + std::to_string(outer) + "\n";
    EXPECT_EQ(out, expected);
}

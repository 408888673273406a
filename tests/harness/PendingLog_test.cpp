// The call recorder: a stub called every frame keeps nothing with recording
// off and writes its trace line once.
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/PendingLog.h"

namespace {

// std::cerr into a string while it lives.
struct CapturedErr {
    std::ostringstream text;
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    ~CapturedErr() { std::cerr.rdbuf(old); }
};

int Lines(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Stubs standing for drawing passes called every frame.
void FramePassA() { PENDING_STUB(); }
void FramePassB() { PENDING_STUB(); }
bool FrameAnswer()
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}

}  // namespace

TEST(PendingLog, StubsCalledEveryFrameKeepNothingWithRecordingOff)
{
    const bool was = PendingRecording();
    struct Restore {
        bool on;
        ~Restore() { PendingSetRecording(on); }
    } restore{was};

    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording);
        PendingReset();
        PendingSetRecording(recording);
        CapturedErr err;
        for (int frame = 0; frame < 1000; ++frame) {
            FramePassA();
            FramePassB();
        }
        EXPECT_EQ(PendingCalls().size(), recording ? 2000 : 0);
        EXPECT_EQ(PendingCallCount("FramePassA"), recording ? 1000 : 0);
        // One line per stub, however often it runs.
        EXPECT_EQ(Lines(err.text.str(), "FramePassA:0:not available yet\n"), 1);
        EXPECT_EQ(Lines(err.text.str(), "FramePassB:0:not available yet\n"), 1);
    }
}

TEST(PendingLog, SeamsStillAnswerWithRecordingOff)
{
    const bool was = PendingRecording();
    PendingSetRecording(false);
    int runs = 0;
    PendingSetAction("FramePassA", [&runs](const QString&) { ++runs; });
    PendingSetResult("FrameAnswer", 1);
    FramePassA();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(FrameAnswer());
    PendingSetRecording(was);
}

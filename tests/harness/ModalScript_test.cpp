// The scripted seam answers modal interactions from a queue and records them.
#include <gtest/gtest.h>

#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

// Turns on the scripted seam and queues one text answer. The first text prompt gets it; the second
// finds the queue empty, cancels and clears the output. Both prompts and the message are logged in
// call order.
TEST(ModalScript, AnswersFromTheQueueAndCancelsWhenEmpty)
{
    ModalScript::Enable();
    ModalScript::QueueText("abc");
    QString out;
    EXPECT_TRUE(MainTextInput(out, "T", "Name?", "x"));
    EXPECT_EQ(out, "abc");
    EXPECT_FALSE(MainTextInput(out, "T", "Again?", "y"));
    EXPECT_TRUE(out.isEmpty());
    MainMessage("hello");
    ASSERT_EQ(ModalScript::ShownLog().size(), 3);
    EXPECT_EQ(ModalScript::ShownLog()[2].kind, ModalScript::Kind::Message);
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{"Name?", "Again?", "hello"}));
}

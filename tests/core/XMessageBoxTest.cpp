/*
 * Checks the message box functions without opening a window. A sink takes the place of the real
 * display: it receives the text and style of each box and returns the button. The sink and the
 * switch that disables boxes are shared by the whole process, so a test has to put back what it
 * changes.
 */
#include "core/XMessageBox.h"

#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The style is what the sink must receive for this kind; defaultAnswer is what the call returns
// when no answer was queued.
struct KindCase {
    int kind;
    unsigned style;
    int defaultAnswer;
};

const KindCase kKinds[] = {
    {MESSAGE_BOX_ERROR, 16, os::IDOK},
    {MESSAGE_BOX_WARNING, 48, os::IDOK},
    {MESSAGE_BOX_INFORMATION, 64, os::IDOK},
    {MESSAGE_BOX_QUESTION, 36, os::IDNO},
    {MESSAGE_BOX_QUESTION_CANCEL, 35, os::IDNO},
};

TEST(MessageBox, EachKindShowsItsStyleAndDefaultAnswer)
{
    RecordingMessageSink sink;
    for (const KindCase& c : kKinds) {
        EXPECT_EQ(MessageBox(c.kind, "text"), c.defaultAnswer) << c.kind;
        ASSERT_FALSE(sink.Boxes().empty());
        EXPECT_EQ(sink.Boxes().back().style, c.style) << c.kind;
        EXPECT_EQ(sink.Boxes().back().text, "text");
    }
}

TEST(MessageBox, ReturnsTheButtonChosen)
{
    RecordingMessageSink sink;
    // Answers are used up in the order they are queued, one per box.
    sink.Answer(os::IDNO);
    sink.Answer(os::IDCANCEL);
    EXPECT_EQ(QuestionMessageBox("Save %s?", "game"), os::IDNO);
    EXPECT_EQ(QuestionCancelMessageBox("Quit?"), os::IDCANCEL);
    EXPECT_EQ(sink.Boxes()[0].text, "Save game?");
}

TEST(MessageBox, UnknownKindShowsNothingAndReturnsZero)
{
    RecordingMessageSink sink;
    for (int kind : {-1, 5, 99}) {
        EXPECT_EQ(MessageBox(kind, "x"), 0) << kind;
    }
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST(MessageBox, DisabledBoxesShowNothing)
{
    RecordingMessageSink sink;
    EnableMessageBoxes(false);
    EXPECT_EQ(ErrorMessageBox("hidden"), 0);
    // Boxes must be on again before the test ends, since later tests expect theirs to reach the
    // sink.
    EnableMessageBoxes(true);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_TRUE(MessageBoxesEnabled());
}

TEST(MessageBox, FormattedTextIsCutAndTerminatedAt512)
{
    RecordingMessageSink sink;
    // The buffer size includes the terminator, so this is the longest text that stays whole.
    const std::string exact(kMessageBoxBufferSize - 1, 'a');
    const std::string longer(kMessageBoxBufferSize + 300, 'b');
    WarningMessageBox("%s", exact.c_str());
    InfoMessageBox("%s", longer.c_str());
    EXPECT_EQ(sink.Boxes()[0].text, exact);
    EXPECT_EQ(sink.Boxes()[1].text, std::string(kMessageBoxBufferSize - 1, 'b'));
}

TEST(MessageBox, FormattedBoxesFromTwoThreadsKeepTheirOwnText)
{
    // Each thread sends one repeated letter, so a second letter in a text means that the threads
    // shared a buffer.
    class CheckingSink final : public os::IMessageSink {
    public:
        int Show(const char* text, unsigned) override
        {
            const char first = text[0];
            for (const char* c = text; *c; ++c) {
                if (*c != first)
                    mixed = true;
            }
            return os::IDOK;
        }
        // Atomic because Show runs on both threads at once.
        std::atomic<bool> mixed{false};
    } sink;
    os::IMessageSink* previous = os::SetMessageSink(&sink);
    auto raise = [](char letter) {
        const std::string text(400, letter);
        for (int i = 0; i < 500; ++i)
            ErrorMessageBox("%s", text.c_str());
    };
    std::thread a(raise, 'a');
    std::thread b(raise, 'b');
    a.join();
    b.join();
    // The sink is a local object, so it must be replaced before it is destroyed, and only after
    // both threads have finished with it.
    os::SetMessageSink(previous);
    EXPECT_FALSE(sink.mixed.load());
}

} // namespace

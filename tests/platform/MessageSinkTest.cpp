/*
 * Checks the message sink's default answers and how a sink is put in place: a RecordingMessageSink
 * becomes the current sink while it exists and gives the answer set beforehand.
 */
#include "platform/os/MessageSink.h"

#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageSink, DefaultAnswersAreOkOrNo)
{
    EXPECT_EQ(os::DefaultButton(os::MB_ICONSTOP | os::MB_OK), os::IDOK);
    EXPECT_EQ(os::DefaultButton(os::MB_ICONQUESTION | os::MB_YESNO), os::IDNO);
    EXPECT_EQ(os::DefaultButton(os::MB_ICONQUESTION | os::MB_YESNOCANCEL), os::IDNO);
    // The default sink logs and answers without blocking.
    EXPECT_EQ(os::GetMessageSink().Show("logged to standard error", os::MB_ICONINFORMATION), os::IDOK);
}

TEST(MessageSink, InstallingAndRestoring)
{
    // The address is kept so that the end can show the same sink is back, not merely an equal one.
    os::IMessageSink* before = &os::GetMessageSink();
    {
        RecordingMessageSink sink;
        EXPECT_EQ(&os::GetMessageSink(), &sink);
        sink.Answer(os::IDNO);
        EXPECT_EQ(os::GetMessageSink().Show("q", os::MB_YESNO), os::IDNO);
    }
    EXPECT_EQ(&os::GetMessageSink(), before);
}

} // namespace

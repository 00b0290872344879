// The run's backends chosen together: a headless run gets the headless display, the default
// message sink and the null graphics backend, which then starts with the options chosen.
#include "app/XBackendChoice.h"
#include "render/XGraphicsWin32.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

namespace {

TEST(BackendChoice, AHeadlessRunGetsTheHeadlessDisplayTheDefaultSinkAndNullGraphics)
{
    XRunOptions options;
    options.headless = true;
    XBackendChoice choice = ChooseBackends(options);
    ASSERT_NE(choice.display, nullptr);
    EXPECT_TRUE(choice.display->IsHeadless());
    EXPECT_EQ(choice.messageSink, nullptr);
    EXPECT_EQ(choice.graphics, GfxBackend::Null);

    // What was chosen is what the graphics object starts, with the options it was handed.
    choice.graphicsOptions.null.desktopBitsPerPixel = 16;
    RecordingMessageSink sink;
    XGraphicsWin32 graphics(choice.graphics, choice.graphicsOptions);
    EXPECT_FALSE(graphics.Create({{}, 640, 480}));
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].text, kGraphicsText32Bit);
}

} // namespace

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

TEST(BackendChoice, TheRunOptionsCanForceEitherGraphicsBackend)
{
    struct Case {
        bool forced;
        GfxBackend asked, chosen;
    };
    // Headless: the null backend unless OpenGL is forced, which then draws off screen.
    const Case cases[] = {{false, GfxBackend::OpenGL, GfxBackend::Null},
                          {true, GfxBackend::Null, GfxBackend::Null},
                          {true, GfxBackend::OpenGL, GfxBackend::OpenGL}};
    for (const Case& c : cases) {
        XRunOptions options;
        options.headless = true;
        options.graphicsForced = c.forced;
        options.graphics = c.asked;
        const XBackendChoice choice = ChooseBackends(options);
        EXPECT_EQ(choice.graphics, c.chosen) << c.forced;
        EXPECT_FALSE(choice.graphicsOptions.gl.windowOf) << "no window to draw into headless";
    }
}

} // namespace

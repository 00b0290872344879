/*
 * Checks the text scripts that play input back by frame number. Parse turns lines of a frame and a
 * control into a list of events ordered by frame, adding the releases itself. FeedFrame hands one
 * frame's events to the input layer, and Pump has to run before a read can see them. The tests
 * look at the event list and at the keyboard as the headless layer reports it, and check that a
 * bad line refuses the whole script.
 */
#include "input/XInputScript.h"

#include "input/XGamepadControl.h"
#include "platform/input/InputSystemHeadless.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

TEST(InputScriptTest, ReadsPressesAndReleasesThemOnTheNextFrame)
{
    XInputScript script;
    XString error;
    // The text mixes what the parser has to put up with: comments, an empty line, a CRLF ending,
    // names in another case, frames out of order and a last line without a newline.
    ASSERT_TRUE(script.Parse("# the walk\n"
                             "5 Key RETURN\n"
                             "\n"
                             "3 DPad Down   # a comment\r\n"
                             "7 mouseclick left\n"
                             "8 MouseMove -4 12\n"
                             "9 Type q\n"
                             "10 Left Trigger\n"
                             "11 MousePoint 640 360",
                             error))
        << error.GetText();
    const TArray<XInputScriptEvent>& events = script.GetEvents();
    // Key, DPad, click and trigger lines give two events each, the move, the typed character and
    // the pointer give one each, and attaching the pad adds one: 8 + 3 + 1 = 12.
    ASSERT_EQ(events.GetCount(), 12);
    // No line asks for this event. It is placed at frame 1, ahead of the first pad press at frame
    // 3.
    EXPECT_EQ(events[0].kind, XInputScriptEvent::ATTACH_PAD);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[1].kind, XInputScriptEvent::PAD_DOWN);
    // The DPad line comes after the frame 5 line in the text, so finding it first shows the
    // ordering by frame.
    EXPECT_EQ(events[1].frame, 3);
    EXPECT_EQ(events[1].code, ControlButtonBit(XGAMEPAD_CONTROL_DPAD_DOWN));
    EXPECT_EQ(events[2].kind, XInputScriptEvent::PAD_UP);
    EXPECT_EQ(events[2].frame, 4);
    EXPECT_EQ(events[3].kind, XInputScriptEvent::KEY_DOWN);
    EXPECT_EQ(events[3].code, 28);
    EXPECT_EQ(events[5].kind, XInputScriptEvent::MOUSE_DOWN);
    EXPECT_EQ(events[7].kind, XInputScriptEvent::MOUSE_MOVE);
    EXPECT_EQ(events[7].x, -4);
    EXPECT_EQ(events[7].y, 12);
    EXPECT_EQ(events[8].kind, XInputScriptEvent::TYPE);
    EXPECT_EQ(events[8].code, 'q');
    EXPECT_EQ(events[9].kind, XInputScriptEvent::TRIGGER);
    EXPECT_EQ(events[9].x, 255);
    EXPECT_EQ(events[11].kind, XInputScriptEvent::MOUSE_POINT);
    EXPECT_EQ(events[11].x, 640);
    EXPECT_EQ(events[11].y, 360);

    // Only that frame's events reach the queue.
    input::InputSystemHeadless layer;
    // Frame 5 is fed without the frames before it, so only the press of RETURN arrives. Its code,
    // 28, is also its index in the key table.
    script.FeedFrame(5, layer);
    layer.Pump();
    uint8_t keys[256] = {};
    ASSERT_EQ(layer.ReadKeyboard(keys), input::ReadResult::Ok);
    EXPECT_NE(keys[28], 0);
    // The release was put on the frame after the press, so feeding frame 6 is what clears the key.
    script.FeedFrame(6, layer);
    layer.Pump();
    ASSERT_EQ(layer.ReadKeyboard(keys), input::ReadResult::Ok);
    EXPECT_EQ(keys[28], 0);
}

TEST(InputScriptTest, AHeldControlStaysDownForItsFramesAndIsReleasedAfter)
{
    XInputScript script;
    XString error;
    ASSERT_TRUE(script.Parse("120 Hold Key W 90\n"
                             "4 hold A 3\n"
                             "5 Hold Left Trigger 2\n"
                             "6 Hold MouseClick Right 1\n"
                             "7 Hold Key RETURN 1  # a plain press\n"
                             "9 Tap MouseClick Left\n",
                             error))
        << error.GetText();
    struct Expected {
        XInputScriptEvent::Kind kind;
        int frame;
    };
    // The release comes at the start frame plus the length: A goes down at 4 and up at 4 + 3 = 7,
    // and W at 120 + 90 = 210. Four events share frame 7 and keep the order of their lines, so the
    // sort must be stable. Tap differs from a hold of 1 in that its press and release fall on the
    // same frame.
    const Expected expected[] = {
        {XInputScriptEvent::ATTACH_PAD, 1}, {XInputScriptEvent::PAD_DOWN, 4},  {XInputScriptEvent::TRIGGER, 5},
        {XInputScriptEvent::MOUSE_DOWN, 6}, {XInputScriptEvent::PAD_UP, 7},   {XInputScriptEvent::TRIGGER, 7},
        {XInputScriptEvent::MOUSE_UP, 7},   {XInputScriptEvent::KEY_DOWN, 7}, {XInputScriptEvent::KEY_UP, 8},
        {XInputScriptEvent::MOUSE_DOWN, 9}, {XInputScriptEvent::MOUSE_UP, 9},
        {XInputScriptEvent::KEY_DOWN, 120}, {XInputScriptEvent::KEY_UP, 210},
    };
    const TArray<XInputScriptEvent>& events = script.GetEvents();
    // The loop indexes the expected table by the event count, so the sizes must match first.
    ASSERT_EQ(events.GetCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < events.GetCount(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
    }
    EXPECT_EQ(events[2].x, 255);
    // A trigger has no separate release kind; letting go is a second TRIGGER event with value 0.
    EXPECT_EQ(events[5].x, 0);

    // W reads as down on every frame of the hold and up on the frame after it.
    input::InputSystemHeadless layer;
    uint8_t keys[256] = {};
    const int w = events[11].code;
    // The range starts one frame before the press and ends one after the release. Between 120 and
    // 210 the script has nothing to feed, so the key stays down only because the layer keeps its
    // state from frame to frame.
    for (int frame = 119; frame <= 211; ++frame) {
        script.FeedFrame(frame, layer);
        layer.Pump();
        ASSERT_EQ(layer.ReadKeyboard(keys), input::ReadResult::Ok);
        // Down from 120 to 209, which is 90 frames.
        EXPECT_EQ(keys[w] != 0, frame >= 120 && frame < 210) << "frame " << frame;
    }
}

TEST(InputScriptTest, AMalformedLineIsRefusedWithItsNumber)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 A\nx B\n", "line 2: the frame is not a number from 1"},
        {"0 A\n", "line 1: the frame is not a number from 1"},
        {"-3 A\n", "line 1: the frame is not a number from 1"},
        {"4\n", "line 1: no control after the frame"},
        {"2 A\n\n3 Jump\n", "line 3: no control of that name \"Jump\""},
        {"2 Key NOSUCHKEY\n", "line 1: no key of that name"},
        {"2 Type ab\n", "line 1: Type takes one printable character"},
        {"2 MouseMove 1\n", "line 1: MouseMove takes two whole numbers"},
        {"2 MouseMove 1 2x\n", "line 1: MouseMove takes two whole numbers"},
        {"2 MouseClick Side\n", "line 1: MouseClick takes Left, Right or Middle"},
        {"2 MousePoint -1 3\n", "line 1: MousePoint takes two whole numbers from 0"},
        {"2 Hold MousePoint 1 3 4\n", "line 1: Hold takes a key, a mouse button or a gamepad control"},
        {"2 Tap\n", "line 1: Tap takes a key, a mouse button or a gamepad control"},
        {"2 Tap MouseMove 1 3\n", "line 1: Tap takes a key, a mouse button or a gamepad control"},
        {"99999999999 A\n", "line 1: the frame is not a number from 1"},
        {"2 Hold Key W\n", "line 1: Hold takes a control and a number of frames from 1"},
        {"2 Hold Key W 0\n", "line 1: Hold takes a control and a number of frames from 1"},
        {"2 Hold Key W -5\n", "line 1: Hold takes a control and a number of frames from 1"},
        {"2 Hold 30\n", "line 1: Hold takes a control and a number of frames from 1"},
        {"1 A\n2 Hold Key NOSUCHKEY 3\n", "line 2: no key of that name \"NOSUCHKEY\""},
        {"2 Hold Jump 3\n", "line 1: no control of that name \"Jump\""},
        {"2 Hold Type q 3\n", "line 1: Hold takes a key, a mouse button or a gamepad control"},
        {"2 Hold MouseMove 1 2 3\n", "line 1: Hold takes a key, a mouse button or a gamepad control"},
    };
    for (const Case& c : cases) {
        XInputScript script;
        XString error;
        EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
        EXPECT_NE(std::string(error.GetText()).find(c.message), std::string::npos) << error.GetText();
        // Some rows have a valid line before the bad one, such as "1 A" in the first. Its events
        // must not survive, so a refused script never plays in part.
        EXPECT_TRUE(script.IsEmpty()) << c.text;
    }
    XInputScript script;
    XString error;
    // A file that cannot be opened is reported through the same error string and false result as a
    // bad line.
    EXPECT_FALSE(script.Load("/nonexistent/input.txt", error));
    EXPECT_NE(std::string(error.GetText()).find("cannot be read"), std::string::npos);
}

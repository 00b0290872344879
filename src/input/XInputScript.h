#pragma once
// XInputScript, the presses of a whole-program run read from a text file: one line
// "frame control" a press, fed to the headless input layer's queue before that frame's poll.
// A control is a gamepad control by its name ("A", "DPad Down", "Start", "Left Trigger"),
// "Key <name>" (the key names of the controls screen, "RETURN", "ESC", "DOWN"),
// "Type <character>", "MouseMove <dx> <dy>", "MousePoint <x> <y>" (the cursor put at that
// pixel of the window's client area) or "MouseClick Left|Right|Middle". Presses are
// released on the next frame; "frame Hold control frames" keeps a key, a mouse button or a
// gamepad control down for that many frames ("120 Hold Key W 90": down on frame 120, released
// on frame 210); "frame Tap control" presses and lets go in the same frame. Frames count from 1 (the engine's first frame); gamepad
// controls use one game controller, attached before frame 1, so its presses count from
// frame 2. "#" starts a comment; blank lines are skipped. A line that says anything else is
// refused with its number: nothing is guessed. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"

namespace input {
class InputSystemHeadless;
}

struct XInputScriptEvent {
    enum Kind : int { ATTACH_PAD, PAD_DOWN, PAD_UP, TRIGGER, KEY_DOWN, KEY_UP, TYPE, MOUSE_MOVE, MOUSE_POINT, MOUSE_DOWN,
                MOUSE_UP };
    int frame = 0;
    Kind kind = ATTACH_PAD;
    int code = 0;
    int x = 0;
    int y = 0;
};

class XInputScript {
public:
    // The controller the script's gamepad presses come from.
    static constexpr uint32_t kPadDevice = 0x5C01;

    // False with 'error' naming the line ("input script line 3: ...").
    bool Parse(const char* text, XString& error);
    bool Load(const char* path, XString& error);

    // Feeds the events of 'frame' into the layer's queue.
    void FeedFrame(int frame, input::InputSystemHeadless& system) const;
    const TArray<XInputScriptEvent>& GetEvents() const { return m_events; }
    bool IsEmpty() const { return m_events.IsEmpty(); }

private:
    TArray<XInputScriptEvent> m_events;   // in frame order
};

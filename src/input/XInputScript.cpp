/*
 * Turns a text of timed input lines into a list of events and plays them into the headless input
 * layer frame by frame. Load reads a file and hands its text to Parse, which splits each line into
 * words, expands a press into a down and an up event, and sorts the result by frame. FeedFrame
 * then picks the events of one frame and makes the matching calls on the layer. Parse collects
 * into a local list and stores it only when the whole text is accepted, so a refused script leaves
 * the object empty.
 */
#include "input/XInputScript.h"

#include "input/XGamepadControl.h"
#include "input/XKeyNames.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSystemHeadless.h"
#include "platform/os/File.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool SameNoCase(const std::string& a, const char* b)
{
    const size_t length = std::char_traits<char>::length(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts to unsigned
        // char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A whole decimal number in the C locale's digits; false for anything else.
bool ParseInt(const std::string& text, int& out, bool allowSign)
{
    // Nine characters at most keep the value at or below 999999999, so the int arithmetic below
    // can't overflow. A sign counts as one of the nine.
    if (text.empty() || text.size() > 9)
        return false;
    size_t i = 0;
    bool negative = false;
    if (allowSign && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    // A lone sign has no digits and is refused. On each refusal 'out' keeps its old value.
    if (i == text.size())
        return false;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

// Splits at spaces and tabs; a run of them counts as one gap, so no empty word is ever returned.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Rebuilds a name of several words with single spaces, so "DPad   Down" in the script still
// matches "DPad Down". Gives the empty text when 'from' is past the last word.
std::string Join(const std::vector<std::string>& words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// The gamepad control of that name (the object files' names), 0 for none.
int FindControl(const std::string& name)
{
    const auto& names = TEnumNames<XGAMEPAD_CONTROL>::names;
    // Starts at 1 because 0 is the answer for no match.
    for (int i = 1; i < static_cast<int>(std::size(names)); ++i) {
        if (SameNoCase(name, names[i]))
            return i;
    }
    return 0;
}

int FindKey(const std::string& name)
{
    // Stops before 256, so the mouse buttons' names are not found here; MouseClick covers those
    // buttons.
    for (int code = 1; code < 256; ++code) {
        const char* key = GetKeyName(code);
        // Codes without a name give the empty text. Skipping them keeps a "Key" line with no name
        // from matching the first such code.
        if (*key && SameNoCase(name, key))
            return code;
    }
    return -1;
}

} // namespace

bool XInputScript::Parse(const char* text, XString& error)
{
    // Cleared before anything can fail, so events of an earlier script never survive a refused
    // one.
    m_events.RemoveAll();
    std::vector<XInputScriptEvent> events;
    bool padUsed = false;
    std::string all = text ? text : "";
    size_t start = 0;
    int lineNumber = 0;
    // Captures lineNumber by reference, so the message carries the line being read at the time of
    // the call.
    auto fail = [&](const char* what, const std::string& detail) {
        error.Format("input script line %d: %s \"%s\"", lineNumber, what, detail.c_str());
        return false;
    };
    // The test is <= so that an empty text, or the empty rest after a final newline, still passes
    // through once as a blank line. The loop then leaves where 'end' equals the size.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Words doesn't treat a carriage return as a gap, so with CRLF line ends it would stick to
        // the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) {
            if (end == all.size())
                break;
            continue;
        }
        int frame = 0;
        if (!ParseInt(words[0], frame, false) || frame < 1)
            return fail("the frame is not a number from 1", words[0]);
        if (words.size() < 2)
            return fail("no control after the frame", line);
        // "Hold <control> <frames>": the same press, released that many frames later.
        int held = 1;
        const bool hold = SameNoCase(words[1], "Hold");
        // "Tap <control>": pressed and let go before the frame's poll, as a quick tap between
        // two slow frames is.
        const bool tap = SameNoCase(words[1], "Tap");
        if (tap) {
            if (words.size() < 3)
                return fail("Tap takes a key, a mouse button or a gamepad control", Join(words, 1));
            // With 0 the release gets the same frame as the press, and the stable sort below keeps
            // the press first.
            held = 0;
            words.erase(words.begin() + 1);
        } else if (hold) {
            // The shortest form has four words: frame, Hold, control, count. For "120 Hold Key W
            // 90" held becomes 90, and removing "Hold" and the count leaves "120 Key W", which the
            // code below reads like a plain press.
            if (words.size() < 4 || !ParseInt(words.back(), held, false) || held < 1)
                return fail("Hold takes a control and a number of frames from 1", Join(words, 1));
            words.erase(words.begin() + 1);
            words.pop_back();
        }
        // Refers into 'words', so it is taken only after the erasing above, and 'words' must not
        // change from here on.
        const std::string& verb = words[1];
        if ((hold || tap) && (SameNoCase(verb, "Type") || SameNoCase(verb, "MouseMove") || SameNoCase(verb, "MousePoint")))
            return fail(hold ? "Hold takes a key, a mouse button or a gamepad control"
                             : "Tap takes a key, a mouse button or a gamepad control",
                        verb);
        XInputScriptEvent event;
        event.frame = frame;
        XInputScriptEvent release = event;
        // Both numbers are at most 999999999, so the sum fits an int. A plain press has held 1:
        // pressed on frame 10, released on frame 11.
        release.frame = frame + held;
        if (SameNoCase(verb, "Key")) {
            const std::string name = Join(words, 2);
            const int key = FindKey(name);
            if (key < 0)
                return fail("no key of that name", name);
            event.kind = XInputScriptEvent::KEY_DOWN;
            release.kind = XInputScriptEvent::KEY_UP;
            event.code = release.code = key;
            events.push_back(event);
            events.push_back(release);
        } else if (SameNoCase(verb, "Type")) {
            // The range leaves out the space and control characters, and negative char values too.
            // A '#' can't be typed this way, since it was cut off as a comment.
            if (words.size() != 3 || words[2].size() != 1 || words[2][0] < 33 || words[2][0] > 126)
                return fail("Type takes one printable character", Join(words, 1));
            event.kind = XInputScriptEvent::TYPE;
            event.code = words[2][0];
            events.push_back(event);
        } else if (SameNoCase(verb, "MouseMove")) {
            // MouseMove allows a sign because it is a relative step; MousePoint below is a
            // position and refuses one.
            if (words.size() != 4 || !ParseInt(words[2], event.x, true) || !ParseInt(words[3], event.y, true))
                return fail("MouseMove takes two whole numbers", Join(words, 1));
            event.kind = XInputScriptEvent::MOUSE_MOVE;
            events.push_back(event);
        } else if (SameNoCase(verb, "MousePoint")) {
            if (words.size() != 4 || !ParseInt(words[2], event.x, false) || !ParseInt(words[3], event.y, false))
                return fail("MousePoint takes two whole numbers from 0", Join(words, 1));
            event.kind = XInputScriptEvent::MOUSE_POINT;
            events.push_back(event);
        } else if (SameNoCase(verb, "MouseClick")) {
            const std::string button = Join(words, 2);
            const int code = SameNoCase(button, "Left") ? 0 : SameNoCase(button, "Right") ? 1
                           : SameNoCase(button, "Middle") ? 2 : -1;
            if (code < 0)
                return fail("MouseClick takes Left, Right or Middle", button);
            event.kind = XInputScriptEvent::MOUSE_DOWN;
            release.kind = XInputScriptEvent::MOUSE_UP;
            event.code = release.code = code;
            events.push_back(event);
            events.push_back(release);
        } else {
            const std::string name = Join(words, 1);
            const int control = FindControl(name);
            // The big button is refused although it has a name: its bit is the same as that of
            // control 4, so the two presses would be indistinguishable.
            if (control == 0 || control == XGAMEPAD_CONTROL_BIG_BUTTON)
                return fail("no control of that name", name);
            padUsed = true;
            // Triggers have no button bit (ControlButtonBit gives 0), so they are played as an
            // axis that goes to 255 and back to 0.
            if (control == XGAMEPAD_CONTROL_LEFT_TRIGGER || control == XGAMEPAD_CONTROL_RIGHT_TRIGGER) {
                event.kind = release.kind = XInputScriptEvent::TRIGGER;
                event.code = release.code = control == XGAMEPAD_CONTROL_LEFT_TRIGGER ? input::PAD_AXIS_LEFT_TRIGGER
                                                                                     : input::PAD_AXIS_RIGHT_TRIGGER;
                event.x = 255;
                release.x = 0;
            } else {
                event.kind = XInputScriptEvent::PAD_DOWN;
                release.kind = XInputScriptEvent::PAD_UP;
                event.code = release.code = ControlButtonBit(control);
            }
            events.push_back(event);
            events.push_back(release);
        }
        if (end == all.size())
            break;
    }
    // The attach event goes in front, and no script frame is below 1, so after the stable sort it
    // still precedes any pad event of frame 1.
    if (padUsed) {
        XInputScriptEvent attach;
        attach.frame = 1;
        attach.kind = XInputScriptEvent::ATTACH_PAD;
        events.insert(events.begin(), attach);
    }
    // Must be stable: events of one frame keep the order of their lines. With "10 A" followed by
    // "11 A", frame 11 gets the release of the first press before the second press; the other way
    // round the button would not be let go in between.
    std::stable_sort(events.begin(), events.end(),
                     [](const XInputScriptEvent& a, const XInputScriptEvent& b) { return a.frame < b.frame; });
    for (const XInputScriptEvent& event : events)
        m_events.Add(event);
    return true;
}

bool XInputScript::Load(const char* path, XString& error)
{
    std::string text;
    if (!path || !os::ReadWholeFile(path, text)) {
        error.Format("the input script \"%s\" cannot be read", path ? path : "");
        return false;
    }
    // Passed as a C string, so parsing ends at a zero byte if the file holds one.
    return Parse(text.c_str(), error);
}

// Scans the whole list and keeps no position. A frame that is never asked for loses its events,
// and asking twice feeds them twice.
void XInputScript::FeedFrame(int frame, input::InputSystemHeadless& system) const
{
    for (const XInputScriptEvent& event : m_events) {
        if (event.frame != frame)
            continue;
        switch (event.kind) {
        case XInputScriptEvent::ATTACH_PAD: system.AttachController(kPadDevice); break;
        case XInputScriptEvent::PAD_DOWN: system.PressPad(kPadDevice, event.code); break;
        case XInputScriptEvent::PAD_UP: system.ReleasePad(kPadDevice, event.code); break;
        case XInputScriptEvent::TRIGGER: system.MovePadAxis(kPadDevice, event.code, event.x); break;
        case XInputScriptEvent::KEY_DOWN: system.PressKey(event.code); break;
        case XInputScriptEvent::KEY_UP: system.ReleaseKey(event.code); break;
        case XInputScriptEvent::TYPE: system.Type(event.code); break;
        case XInputScriptEvent::MOUSE_MOVE: system.MoveMouse(event.x, event.y); break;
        // The cursor is the display's, placed by the program's own thread.
        case XInputScriptEvent::MOUSE_POINT: break;
        case XInputScriptEvent::MOUSE_DOWN: system.PressMouseButton(event.code); break;
        case XInputScriptEvent::MOUSE_UP: system.ReleaseMouseButton(event.code); break;
        }
    }
}

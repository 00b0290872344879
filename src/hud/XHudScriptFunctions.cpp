/*
 * Gives scripts their HUD functions. Each is a struct with a script name and a Body that reads its
 * arguments, counted from 1, and returns the number of values it pushed, kFailed or the result of
 * a yield. The dialog functions build an XDialogEntry and hand it to the main HUD; the waiting
 * forms then suspend their script until the HUD has it resumed. Scripts can call them once
 * RegisterHudScriptFunctions has run.
 */
#include "hud/XHudScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "hud/XHudObject.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectMgr.h"
#include "scene/XScene.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

#include <cstring>

namespace {

constexpr int kMaxControlText = 512;
// Valid actions are 0 to 12; FormatControlString gives an empty name for others.
constexpr int kControlActions = 13;

// Indexed by the control number that GetActionControl returns, so the order must not change: 1 is
// [A], 2 is [B]. Entry 0 stands for no control and is not used.
const char16_t* const kGamepadTags[] = {u"", u"[A]", u"[B]", u"[X]", u"[Y]", u"[LT]", u"[RT]", u"[UP]", u"[DN]",
                                        u"[L]", u"[R]", u"[ST]", u"[BK]", u"[LJ]", u"[RJ]", u"[LB]", u"[RB]"};

XHudObjectMgr* MainHud()
{
    // A main HUD of another type gives null as well, and the functions below treat that as no HUD.
    return dynamic_cast<XHudObjectMgr*>(g_pMainHud);
}

XInterfaceHost* Host()
{
    return g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
}

// The argument rules of the HUD's functions: a number that is not one counts as 0, a string as
// none, a boolean as false.
double NumberArg(XScriptArgs& args, int index)
{
    // The count is tested first, so an argument the call does not have is not asked for its type.
    return args.Count() >= index && args.IsNumber(index) ? args.Number(index) : 0.0;
}
const char* StringArg(XScriptArgs& args, int index)
{
    return args.Count() >= index && args.IsString(index) ? args.String(index) : nullptr;
}
bool BoolArg(XScriptArgs& args, int index)
{
    // Only a real boolean can be true: the number 1 reads as false.
    return args.Count() >= index && args.IsBoolean(index) && args.Boolean(index);
}

XString ToUtf8(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text ? text : u""; *c; ++c) {
        const char32_t cp = *c;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // Two bytes, with the upper bits in the first: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Three bytes of 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return XString(out.c_str());
}

// The control actions of arguments first..first+3 that the call has.
int ControlArgs(XScriptArgs& args, int first, int* actions)
{
    // 'actions' needs room for four numbers. With first = 4 and a call of five arguments,
    // arguments 4 and 5 are read and the count is 2.
    int count = 0;
    for (int index = first; index < first + 4 && index <= args.Count(); ++index)
        actions[count++] = static_cast<int>(NumberArg(args, index));
    return count;
}

// PlayDialog(0) and PlayDialog(1): the one-argument forms.
bool HandleDialogSwitch(XScriptArgs& args, XHudObjectMgr& hud)
{
    if (args.Count() != 1)
        return false;
    // A single argument that is not a number reads as 0 here.
    const int value = static_cast<int>(NumberArg(args, 1));
    // 0 posts the disable event and hides the cursor but leaves the HUD in dialog mode; 1 ends the
    // dialog and gives the player control back. Any other number does nothing, yet still counts as
    // handled.
    if (value == 0)
        hud.SetDialogMode(false);
    else if (value == 1)
        hud.EndDialog();
    return true;
}

void ClearPressedControl()
{
    if (g_pControlMgr)
        g_pControlMgr->GetGlobalState().Clear();
}

// The Wait functions suspend their script with one value, which the script runner takes as a
// wait on the dialog.
int YieldOne(XScriptArgs& args)
{
    args.PushNumber(0);
    return args.Yield(1);
}

enum class LineKind { ID, STRING, CONTROL_STRING };

constexpr int kLineQueued = 1;

// Queues one line of the PlayDialog family: kLineQueued when it did, kFailed (the script
// error) when the speaker is missing, else 0 (no main HUD, or a dialog switch).
int QueueLine(XScriptArgs& args, LineKind kind)
{
    // Tested before the speaker, so without a main HUD a missing speaker is not a script error.
    XHudObjectMgr* hud = MainHud();
    if (!hud)
        return 0;
    // Must come before the speaker is read, since the one-argument forms pass a number where the
    // speaker would be.
    if (HandleDialogSwitch(args, *hud))
        return 0;
    XSceneObject* speaker = args.Object(1, TypeId::XActorObject);
    if (!speaker)
        return XScriptArgs::kFailed;
    // Owned by nobody until QueueDialogLine takes it, so there must be no return between here and
    // that call.
    auto* line = new XDialogEntry();
    line->speaker = XObjectHandle::Of(speaker);
    const char* text = StringArg(args, 2);
    switch (kind) {
    case LineKind::ID:
        line->stringId = text;
        break;
    case LineKind::STRING:
        // Invalid UTF-8 becomes replacement characters.
        line->stringId = text;
        // LineText shows this text and does not look the id up.
        line->ownText.Reset(new XWString(MultiByteToWideString(text ? text : "", CP_UTF8)));
        break;
    case LineKind::CONTROL_STRING: {
        XInterfaceHost* host = Host();
        const char16_t* format = host ? host->GetLocalizedText(text ? text : "", false) : nullptr;
        int actions[4];
        // The actions start at argument 4, after the speaker, the id and the end flag.
        const int count = ControlArgs(args, 4, actions);
        // Formatted when queued, not when shown: "Press %s" with an action on the gamepad's A
        // becomes "Press [A]" and stays so if the player changes device meanwhile. A missing
        // string gives an empty line.
        line->ownText.Reset(new XWString(FormatControlString(format ? format : u"", actions, count, kMaxControlText)));
        line->stringId = ToUtf8(line->ownText->GetText());
        break;
    }
    }
    // Without the third argument the line leaves the dialog open for further lines.
    line->endsDialog = args.Count() > 2 && BoolArg(args, 3);
    hud->QueueDialogLine(line);
    // The press that led to this call must not answer the line it has just queued.
    ClearPressedControl();
    return kLineQueued;
}

// The Wait forms wait only on a line that was queued: without a main HUD nothing would ever
// resume them.
int QueueLineAndWait(XScriptArgs& args, LineKind kind)
{
    const int result = QueueLine(args, kind);
    return result == kLineQueued ? YieldOne(args) : result;
}

struct PlayDialog {
    static constexpr const char* kName = "PlayDialog";
    static int Body(XScriptArgs& args)
    {
        const int result = QueueLine(args, LineKind::ID);
        // The return value is the number of results for the script, so kLineQueued, which is 1,
        // must not be passed on: nothing was pushed.
        return result == kLineQueued ? 0 : result;
    }
};
struct PlayDialogWait {
    static constexpr const char* kName = "PlayDialogWait";
    static int Body(XScriptArgs& args) { return QueueLineAndWait(args, LineKind::ID); }
};
struct PlayDialogString {
    static constexpr const char* kName = "PlayDialogString";
    static int Body(XScriptArgs& args)
    {
        const int result = QueueLine(args, LineKind::STRING);
        return result == kLineQueued ? 0 : result;
    }
};
struct PlayDialogStringWait {
    static constexpr const char* kName = "PlayDialogStringWait";
    static int Body(XScriptArgs& args) { return QueueLineAndWait(args, LineKind::STRING); }
};
struct PlayDialogControlString {
    static constexpr const char* kName = "PlayDialogControlString";
    static int Body(XScriptArgs& args)
    {
        const int result = QueueLine(args, LineKind::CONTROL_STRING);
        return result == kLineQueued ? 0 : result;
    }
};
struct PlayDialogControlStringWait {
    static constexpr const char* kName = "PlayDialogControlStringWait";
    static int Body(XScriptArgs& args) { return QueueLineAndWait(args, LineKind::CONTROL_STRING); }
};

// Takes the asking script's object, the speaker, the question's id and the ids of the two answers.
// Unlike the plain lines it has no form that does not wait.
struct PlayDialogQuestion {
    static constexpr const char* kName = "PlayDialogQuestion";
    static int Body(XScriptArgs& args)
    {
        XHudObjectMgr* hud = MainHud();
        if (!hud)
            return 0;
        XSceneObject* speaker = args.Object(2, TypeId::XActorObject);
        if (!speaker)
            return XScriptArgs::kFailed;
        auto* line = new XDialogEntry();
        // Without this object the question is still shown, but UpdateDialogInput does not store
        // the answer.
        if (args.IsObject(1))
            line->script = args.Handle(1);
        line->speaker = XObjectHandle::Of(speaker);
        line->stringId = StringArg(args, 3);
        // The dialog closes after the answer unless more lines are queued behind the question.
        line->endsDialog = true;
        line->question = true;
        line->positiveId = StringArg(args, 4);
        line->negativeId = StringArg(args, 5);
        hud->QueueDialogLine(line);
        return YieldOne(args);
    }
};

struct GetDialogAnswer {
    static constexpr const char* kName = "GetDialogAnswer";
    static int Body(XScriptArgs& args)
    {
        XHudObjectMgr* hud = MainHud();
        // 1 for control A, 2 for B, and -1 before the first answer or without a main HUD. Reading
        // does not reset it, so it holds until the next stored answer.
        args.PushNumber(hud ? hud->GetLastAnswer() : -1);
        return 1;
    }
};

struct GetDialogString {
    static constexpr const char* kName = "GetDialogString";
    static int Body(XScriptArgs& args)
    {
        XInterfaceHost* host = Host();
        const char* id = StringArg(args, 1);
        const char16_t* text = host && id ? host->GetLocalizedText(id, false) : nullptr;
        // An unknown id returns no value at all rather than an empty string.
        if (!text)
            return 0;
        const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
        // One char for each UTF-16 unit plus one for the end: a text of 5 units gets 6.
        std::string narrow(static_cast<size_t>(length) + 1, '\0');
        WideToMultiByte(narrow.data(), text, length + 1);
        args.PushString(narrow.c_str());
        return 1;
    }
};

struct CancelDialog {
    static constexpr const char* kName = "CancelDialog";
    static int Body(XScriptArgs&)
    {
        if (XHudObjectMgr* hud = MainHud())
            hud->ClearDialogQueue();
        return 0;
    }
};

struct ShowHud {
    static constexpr const char* kName = "ShowHud";
    static int Body(XScriptArgs& args)
    {
        // BoolArg makes a missing argument false, so a call without one hides the HUDs.
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowActiveHuds(BoolArg(args, 1));
        return 0;
    }
};

struct ShowHudByName {
    static constexpr const char* kName = "ShowHudByName";
    static int Body(XScriptArgs& args)
    {
        const char* name = StringArg(args, 1);
        const bool visible = BoolArg(args, 2);
        XObjectMgr* container = g_pInterfaceMgr ? g_pInterfaceMgr->GetHudContainer() : nullptr;
        if (!container || !name)
            return 0;
        // A name that belongs to something other than an XHudObjectMgr is ignored.
        auto* hud = XCast<XHudObjectMgr>(container->FindObject(name, 0, TypeId::XHudObjectMgr));
        if (!hud)
            return 0;
        // The interface manager is not null here, since the container was obtained from it. Its
        // own record and the HUD's display flag are both set, to keep the two in step.
        g_pInterfaceMgr->ShowHudByName(name, visible);
        hud->SetDisplayed(visible);
        return 0;
    }
};

struct PlayFadeTextID {
    static constexpr const char* kName = "PlayFadeTextID";
    static int Body(XScriptArgs& args)
    {
        if (XHudObjectMgr* hud = MainHud())
            hud->PlayFadeText(StringArg(args, 1), static_cast<float>(NumberArg(args, 2)),
                              static_cast<float>(NumberArg(args, 3)), nullptr, args.Count() >= 4 && BoolArg(args, 4));
        return 0;
    }
};

struct PlayFadeTextControlString {
    static constexpr const char* kName = "PlayFadeTextControlString";
    static int Body(XScriptArgs& args)
    {
        XHudObjectMgr* hud = MainHud();
        if (!hud)
            return 0;
        XInterfaceHost* host = Host();
        const char* id = StringArg(args, 1);
        const char16_t* format = host && id ? host->GetLocalizedText(id, true) : nullptr;
        int actions[4];
        // The actions start at argument 5 here, one later than in the dialog forms, because 2 and
        // 3 are the times and 4 chooses the box.
        const int count = ControlArgs(args, 5, actions);
        const XWString text = FormatControlString(format ? format : u"", actions, count, kMaxControlText);
        hud->PlayFadeTextString(text.GetText(), static_cast<float>(NumberArg(args, 2)),
                                static_cast<float>(NumberArg(args, 3)), BoolArg(args, 4));
        return 0;
    }
};

// Through the scene's HUD screens, then its front ends.
XSceneObject* FindScreenObject(const char* name, int typeId)
{
    XScene* scene = XScene::Current();
    // A null name gives null, so callers can pass a script argument on without testing it.
    return scene && name ? scene->FindObject(name, WALK_SCREENS, typeId) : nullptr;
}

XHudObject* FindHudObject(const char* name)
{
    return XCast<XHudObject>(FindScreenObject(name, TypeId::XHudObject));
}

struct PlayHudAnimation {
    static constexpr const char* kName = "PlayHudAnimation";
    static int Body(XScriptArgs& args)
    {
        if (XHudObject* object = FindHudObject(StringArg(args, 1)))
            object->PlayAnimation(StringArg(args, 2));
        return 0;
    }
};

struct SetHudVisible {
    static constexpr const char* kName = "SetHudVisible";
    static int Body(XScriptArgs& args)
    {
        const char* name = StringArg(args, 1);
        const bool visible = BoolArg(args, 2);
        if (XHudObject* object = FindHudObject(name)) {
            // A third argument is the fade time and starts a fade; with only two the object
            // switches at once.
            if (args.Count() < 3)
                object->SetVisible(visible);
            else
                object->StartFade(visible, static_cast<float>(NumberArg(args, 3)));
            return 0;
        }
        // Tried only when no HUD object has the name. Texts switch at once, and a fade time is
        // ignored.
        if (XSceneObject* text = FindScreenObject(name, TypeId::XTextObject))
            text->SetVisible(visible);
        return 0;
    }
};

struct StartPuzzle {
    static constexpr const char* kName = "StartPuzzle";
    static int Body(XScriptArgs&)
    {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->PostHudEvent(HUD_EVENT_PUZZLE_START, 0);
        return 0;
    }
};

struct PostHudEvent {
    static constexpr const char* kName = "PostHudEvent";
    static int Body(XScriptArgs& args)
    {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, static_cast<int>(NumberArg(args, 1)));
        return 0;
    }
};

}  // namespace

XWString FormatControlString(const char16_t* format, const int* actions, int count, int maxChars)
{
    // The arrays below hold four entries. With any other count the format is returned as it
    // stands, neither cut to 'maxChars' nor with "%%" reduced.
    if (count < 1 || count > 4)
        return XWString(format ? format : u"");
    char16_t names[4][64] = {};
    const char16_t* args[4] = {};
    for (int i = 0; i < count; ++i) {
        const int action = actions[i];
        // The zeroed name is the default, so an action that is out of range or has no control
        // prints as nothing but still fills its "%s". With actions 99 and 1, the first "%s" is
        // empty and the second gets the name of action 1.
        args[i] = names[i];
        if (action < 0 || action >= kControlActions || !g_pControlMgr)
            continue;
        if (g_pControlMgr->IsGamepadActive()) {
            const int control = g_pControlMgr->GetGlobalState().GetActionControl(action);
            // The table has 17 entries, so controls 1 to 16 have a tag; others keep the empty
            // name.
            if (control > 0 && control < static_cast<int>(std::size(kGamepadTags)))
                args[i] = kGamepadTags[control];
        } else {
            // 64 is the length of one row of 'names' and must change with it.
            g_pControlMgr->GetControlName(action, names[i], 64);
        }
    }
    return FormatStringArgs(format, args, count, maxChars);
}

void RegisterHudScriptFunctions()
{
    // A function struct added above also needs its line here, or scripts cannot call it.
    RegisterScriptFunction<ShowHud>();
    RegisterScriptFunction<ShowHudByName>();
    RegisterScriptFunction<PlayFadeTextID>();
    RegisterScriptFunction<PlayFadeTextControlString>();
    RegisterScriptFunction<PlayDialog>();
    RegisterScriptFunction<PlayDialogWait>();
    RegisterScriptFunction<PlayDialogString>();
    RegisterScriptFunction<PlayDialogStringWait>();
    RegisterScriptFunction<PlayDialogControlString>();
    RegisterScriptFunction<PlayDialogControlStringWait>();
    RegisterScriptFunction<PlayDialogQuestion>();
    RegisterScriptFunction<GetDialogAnswer>();
    RegisterScriptFunction<GetDialogString>();
    RegisterScriptFunction<CancelDialog>();
    RegisterScriptFunction<PlayHudAnimation>();
    RegisterScriptFunction<SetHudVisible>();
    RegisterScriptFunction<StartPuzzle>();
    RegisterScriptFunction<PostHudEvent>();
}

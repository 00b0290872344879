#pragma once
// XMessageScreen ("Messages"), the message box over every screen: a stack of pending message
// kinds, each at most once, the top one shown with its text and the labels of the buttons that
// answer it. A lost-controller message stays on top while others queue under it. The answer
// goes to the screen that asked (held by handle); the quit and profile warnings also act
// themselves. A kind outside the table is refused. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "menus/XMenuScreen.h"

class XMenuHost;
class XTextObject;

class XMessageScreen : public XMenuScreen, public XInterfaceMessageScreen {
    QDV_DECLARE_TYPE(XMessageScreen, TypeId::XMessageScreen)

public:
    static constexpr int kKindCount = 34;
    static constexpr int kBadDisc = 8;
    static constexpr int kQueryAcceptNewSettings = 15;
    static constexpr int kNewGame = 20;
    static constexpr int kStorageError = 21;
    static constexpr int kNoLeaderboard = 23;
    static constexpr int kRetryLevel = 24;
    static constexpr int kReturnArcade = 25;

    // XInterfaceMessageScreen
    bool HasPendingMessages() const override { return !m_stack.IsEmpty(); }
    void SetCallerContext(XObjectMgr* caller) override { m_caller = XObjectHandle::Of(caller); }
    // Refused (false) for a kind outside 0..33.
    void PushMessage(int kind) override { Push(kind); }

    bool Push(int kind);
    // Takes the kind out of the stack; the next one shows when it was on top.
    void Remove(int kind);
    void RemoveQuitWarnings();
    // The shown kind, -1 with none.
    int GetTopKind() const { return m_stack.IsEmpty() ? -1 : m_stack[m_stack.GetCount() - 1]; }
    const TArray<int>& GetStack() const { return m_stack; }
    // The text of kinds 28 to 33.
    void SetCallerText(const char16_t* text) { m_callerText.Assign(text ? text : u""); }

    void Deactivate() override;
    void Update() override;
    // Nothing with an empty stack; under the loading screen only the bad-disc message.
    void RenderHudObjs() override;
    bool IsDrawn() const;

    // The text key and the A and B label keys of a kind (empty for none); null outside 0..33.
    static const char* GetTextKey(int kind);
    static const char* GetALabel(int kind);
    static const char* GetBLabel(int kind);

private:
    static bool IsLostController(int kind) { return kind >= 2 && kind <= 5; }
    // Shows the top kind, first removing it unless keeping it.
    void ShowTop(bool keep);
    XTextObject* Text(const char* name) const;
    static void ShowLabel(XTextObject* text, const char* key);

    TArray<int> m_stack;   // the top at the end
    XObjectHandle m_caller;
    XWString m_callerText;
};

// The storage-error message of a screen that waited for a save: once the save is over, a save
// that failed shows it (once) with the screen as its caller, and the screen holds its next step
// while it is up.
class XSaveFailureNotice {
public:
    // True while the screen should wait: the message was just shown or is still up.
    bool Holds(XMenuHost* host, XObjectMgr* caller);

private:
    bool m_shown = false;
};

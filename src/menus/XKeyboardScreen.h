#pragma once
// XKeyboardScreenBase, the on-screen keyboard: a grid of keys walked with the gamepad (digits,
// letters with shift and caps lock, a symbols mode, space, backspace and "Done"), or the
// physical keyboard's typed characters, into a text of at most limit - 1 characters. The
// interface manager opens it over the current screen with an initial text and the limit; a
// subclass decides in Submit what the text is for. The limit is kept within the 256-character
// buffer. Game thread only.

#include "core/XString.h"
#include "menus/XMenuList.h"

#include <functional>

class XFont;
class XTextObject;
class XImageObject;

class XKeyboardScreenBase : public XMenuScreen, public XInterfaceKeyboardScreen {
    QDV_DECLARE_TYPE(XKeyboardScreenBase, TypeId::XKeyboardScreenBase)

public:
    static constexpr unsigned kBufferSize = 256;
    static constexpr unsigned kDefaultLimit = 16;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 11;
    static constexpr float kTextFieldWidth = 450.0f;
    static constexpr uint32_t kActiveKeyColor = 0xFFC89600u;

    XKeyboardScreenBase();

    // XInterfaceKeyboardScreen: the text (cut to limit - 1 characters), the context value and
    // the limit (kept within 1..256).
    void SetInput(const char16_t* text, int32_t context, int32_t value, int32_t limit) override;
    // Accepts the text; false keeps the keyboard open.
    virtual bool Submit() { return false; }

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;

    // state
    const char16_t* GetTypedText() const { return m_text; }
    unsigned GetLength() const { return m_length; }
    unsigned GetLimit() const { return m_limit; }
    int32_t GetContext() const { return m_context; }
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    void SetCursor(int row, int column);
    bool IsShift() const { return m_shift; }
    bool IsCapsLock() const { return m_capsLock; }
    bool IsSymbols() const { return m_symbols; }

    // The character of a key (row 0..4, column 1..10) as shown now; 0 for none.
    char16_t GetKeyCharacter(int row, int column) const;
    // The function keys: on Backspace, and which of them the cursor is on.
    bool IsOnBackspace() const { return m_row == 3 && m_column > 6; }
    // The first character of 'text' shown in a field of 'width' by 'measure' (the width of a
    // text from there to the end).
    static size_t VisibleTextStart(const char16_t* text, float width,
                                   const std::function<float(const char16_t*)>& measure);

protected:
    // Appends one character while there is room (length < limit - 1); shift clears.
    void Type(char16_t character);
    void Backspace();
    // One key press of the gamepad's "A" at the cursor; true when the frame ends (submitted).
    bool PressKey();
    void MoveVertical(int direction);
    void MoveHorizontal(int direction);
    void PlaceIndicator();

private:
    void Bind();
    XTextObject* Bound(const char* name) const;

    char16_t m_text[kBufferSize] = {};
    unsigned m_length = 0;
    unsigned m_limit = kDefaultLimit;
    int32_t m_context = 0;
    int m_row = 0;
    int m_column = 1;
    bool m_shift = false;
    bool m_capsLock = false;
    bool m_symbols = false;
    bool m_triggerHeld = false;
    bool m_messageShown = false;  // a message box stood over the keyboard at the last update
    XWString m_labels[7];
};

// The profile-name keyboard: the typed name becomes a new profile, whose file lies in the
// profiles folder. A name that could leave that folder or name no plain file ("\\", "/", ":",
// "..", control characters), or the default profile's name, is refused with message kind 9
// ("ReservedProfileName"); a name in use with kind 7 ("warning_name_not_unique").
class XKeyboardScreen : public XKeyboardScreenBase {
    QDV_DECLARE_TYPE(XKeyboardScreen, TypeId::XKeyboardScreen)

public:
    static constexpr int kMessageNameNotUnique = 7;
    static constexpr int kMessageReservedName = 9;

    void Activate() override;
    bool Submit() override;
    void OnMessageBoxResult(int kind, int button) override;

    // The name can be a file of the profiles folder and nothing else.
    static bool IsPlainProfileName(const char16_t* name);
};

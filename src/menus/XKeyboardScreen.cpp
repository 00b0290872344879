/*
 * Edits a line of text through an on-screen key grid and a physical keyboard at once, and offers
 * the result to a derived screen's Submit. SetInput loads the text before activation; Update then
 * sends typed keys straight to Type, Backspace or Submit, and sends pad input to the grid cursor
 * and PressKey. The cursor (m_row, m_column) and the shift, caps and symbol states decide what
 * GetKeyCharacter returns, and both typing and drawing use that one mapping. A Submit that returns
 * true may have changed screens, so Update returns at once. The profile screen at the end checks
 * the name and has the host create the profile.
 */
#include "menus/XKeyboardScreen.h"

#include "core/XGlobalManagers.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "render/XFont.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

// Indexed by row and by column minus 1, since column 0 holds the function keys. A zero is an empty
// cell: it is neither drawn nor typed.
constexpr char16_t kSymbols[4][10] = {
    {0x28, 0x29, 0x26, 0x5F, 0x5E, 0x25, 0x5C, 0x2F, 0x40, 0x23},
    {0x5B, 0x5D, 0x24, 0xA3, 0xA5, 0x7E, 0x3B, 0x3A, 0x27, 0x22},
    {0x3C, 0x3E, 0x3F, 0x21, 0xBF, 0xA1, 0x2D, 0x2A, 0x2B, 0x3D},
    {0x7B, 0x7D, 0xAB, 0xBB, 0x2C, 0x2E, 0, 0, 0, 0},
};

// The label keys, in the order of XKeyboardScreenBase::m_labels.
enum Label { LABEL_DONE, LABEL_SHIFT, LABEL_CAPS, LABEL_SYMBOLS, LABEL_ALPHABET, LABEL_BACKSPACE, LABEL_SPACE };
const char* const kLabelKeys[7] = {"Kbd_Done", "Kbd_Shift", "Kbd_CapsLock", "Kbd_Symbols",
                                   "Kbd_Alphabet", "Kbd_Backspace", "Kbd_Space"};

constexpr float kTriggerHeld = 0.3f;

const char16_t* Localized(const char* key)
{
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    return host ? host->GetLocalizedText(key, true) : nullptr;
}
constexpr int kControlStart = 11;   // XGAMEPAD_CONTROL_START

} // namespace

XKeyboardScreenBase::XKeyboardScreenBase() = default;

// Copies as much of the text as fits and always terminates it. A limit of 16 keeps 15 characters;
// a limit of 1 or less leaves the text empty. Null counts as empty text.
void XKeyboardScreenBase::SetInput(const char16_t* text, int32_t context, int32_t /*value*/, int32_t limit)
{
    // The limit counts the terminator: within the buffer, and at least room for it.
    m_limit = static_cast<unsigned>(limit < 1 ? 1 : (limit > static_cast<int32_t>(kBufferSize) ? kBufferSize : limit));
    m_context = context;
    unsigned length = 0;
    if (text) {
        while (text[length] && length < m_limit - 1) {
            m_text[length] = text[length];
            ++length;
        }
    }
    m_text[length] = 0;
    m_length = length;
}

XTextObject* XKeyboardScreenBase::Bound(const char* name) const
{
    return XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
}

// Runs on the first activation only, so the labels keep the language they were read in. The array
// follows the Label enum, whose values RenderHudObjs uses as indices.
void XKeyboardScreenBase::Bind()
{
    for (int i = 0; i < 7; ++i) {
        const char16_t* text = Localized(kLabelKeys[i]);
        m_labels[i].Assign(text ? text : u"");
    }
}

void XKeyboardScreenBase::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        Bind();
    }
    XMenuScreen::Activate();
    // The length is counted again from the buffer, so text loaded by SetInput is kept and typing
    // continues at its end.
    m_length = 0;
    while (m_length < kBufferSize - 1 && m_text[m_length])
        ++m_length;
    m_triggerHeld = false;
    m_capsLock = false;
    m_symbols = false;
    // An empty field starts with shift on, so the first letter comes out as a capital. Type
    // switches it off after one character.
    m_shift = m_length == 0;
    SetCursor(0, 1);
}

// Clamps to the grid instead of wrapping, unlike the Move methods, and places the indicator
// itself.
void XKeyboardScreenBase::SetCursor(int row, int column)
{
    m_row = row < 0 ? 0 : (row >= kRows ? kRows - 1 : row);
    m_column = column < 0 ? 0 : (column >= kColumns ? kColumns - 1 : column);
    PlaceIndicator();
}

// Returns the character of a grid cell in the current state, or 0 where the cell has none. Row 4
// is a space in each of its columns, whatever the mode.
char16_t XKeyboardScreenBase::GetKeyCharacter(int row, int column) const
{
    if (column < 1 || column > 10 || row < 0 || row > 4)
        return 0;
    if (row == 4)
        return u' ';
    if (m_symbols)
        return kSymbols[row][column - 1];
    // Columns 1 to 9 give their own digit and column 10 gives 0, as on a keyboard's number row.
    if (row == 0)
        return static_cast<char16_t>(column == 10 ? u'0' : u'0' + column);
    // Letters run on through rows 1 to 3, ten to a row: row 2, column 3 is index 12, an M. Row 3
    // ends with Z at column 6, index 25, and the columns after it return 0.
    const int letter = (row - 1) * 10 + (column - 1);
    if (letter >= 26)
        return 0;
    // Shift, or a held trigger, inverts caps lock: the letter is lower case when both are off or
    // both are on, and a capital when just one is on.
    const bool lower = m_capsLock == (m_shift || m_triggerHeld);
    return static_cast<char16_t>((lower ? u'a' : u'A') + letter);
}

void XKeyboardScreenBase::Type(char16_t character)
{
    // Keeps one element for the terminator: with a limit of 16, the 15th character is accepted and
    // the 16th is dropped. A dropped character leaves shift as it was.
    if (m_length + 1 >= m_limit)
        return;
    m_text[m_length++] = character;
    m_text[m_length] = 0;
    m_shift = false;
}

void XKeyboardScreenBase::Backspace()
{
    if (m_length > 0)
        m_text[--m_length] = 0;
}

// Acts on the key under the cursor. The result is true only when the Done key's Submit succeeded,
// and the caller must then stop handling the frame. Shift and caps do nothing while the symbols
// show.
bool XKeyboardScreenBase::PressKey()
{
    PlayCue(kCueSelect);
    if (m_column == 0) {
        switch (m_row) {
        case 0:
            return Submit();
        case 1:
            if (!m_symbols)
                m_shift = !m_shift;
            break;
        case 2:
            if (!m_symbols)
                m_capsLock = !m_capsLock;
            break;
        case 3:
            m_symbols = !m_symbols;
            break;
        default:
            break;
        }
        return false;
    }
    if (IsOnBackspace()) {
        Backspace();
        return false;
    }
    if (const char16_t character = GetKeyCharacter(m_row, m_column))
        Type(character);
    return false;
}

// Changes only the row and leaves the indicator to the caller. The function column wraps over its
// four rows, so up from row 0 gives (0 - 1 + 4) % 4 = 3. With symbols showing it jumps between
// Done (0) and the symbols switch (3), passing over the two disabled keys.
void XKeyboardScreenBase::MoveVertical(int direction)
{
    // +1 is up.
    const int step = direction > 0 ? -1 : 1;
    if (m_column == 0) {
        if (m_symbols)
            m_row = m_row == 0 ? 3 : 0;
        else
            m_row = (m_row + step + 4) % 4;
    } else {
        m_row = (m_row + step + kRows) % kRows;
    }
}

void XKeyboardScreenBase::MoveHorizontal(int direction)
{
    // In these rows column 0 holds the disabled shift and caps keys, so movement wraps between
    // columns 1 and 10 and never lands on it.
    const bool lettersOnly = m_symbols && (m_row == 1 || m_row == 2);
    if (direction > 0) {   // left
        const int first = lettersOnly ? 1 : 0;
        // Backspace covers several columns but counts as one key, so a single step leaves it: left
        // to column 6, right to column 0.
        if (IsOnBackspace())
            m_column = 6;
        else
            m_column = m_column <= first ? 10 : m_column - 1;
    } else {
        if (IsOnBackspace())
            m_column = 0;
        else if (lettersOnly)
            m_column = m_column >= 10 ? 1 : m_column + 1;
        else
            m_column = (m_column + 1) % kColumns;
    }
}

// Must be called after each cursor change. The wide keys are marked 16 to the left of their own
// text, and all of column 0 lines up with "Done". The grid formula gives the same offset: column 1
// is 30 - 46 = -16 from the cell. The fixed step of 30 matches the drawn grid when "Cell" measures
// 30 by 30, because RenderHudObjs spaces the characters by the cell's own size.
void XKeyboardScreenBase::PlaceIndicator()
{
    auto* indicator = XCast<XImageObject>(FindChild("Ind", TypeId::XImageObject));
    const XTextObject* cell = Bound("Cell");
    if (!indicator || !cell)
        return;
    const RECTEX& cellPlace = cell->GetPlacement();
    RECTEX& place = indicator->GetPlacement();
    const char* anchor = m_row == 4 ? "Space" : (m_column == 0 ? "Done" : (IsOnBackspace() ? "Backspace" : nullptr));
    const XTextObject* key = anchor ? Bound(anchor) : nullptr;
    if (anchor && key)
        place.left = key->GetPlacement().left - 16;
    else
        place.left = cellPlace.left + 30 * m_column - 46;
    place.top = cellPlace.top + 30 * m_row - 3;
}

void XKeyboardScreenBase::Update()
{
    XControlMgrWin32* controls = g_pControlMgr;
    // A message box over the keyboard takes the keys, and the Enter that closed it must not
    // submit the refused text again the same frame, nor anything typed meanwhile reach the text.
    const bool messageShown = g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown();
    const bool messageJustClosed = m_messageShown && !messageShown;
    m_messageShown = messageShown;
    if (controls && (messageShown || messageJustClosed))
        controls->ClearTypedKey();
    else if (controls) {
        const XControllerState& state = controls->GetGlobalState();
        // The triggers act as shift while held: a raw value of 77 (0.302) counts, 76 (0.298) does
        // not. The state is read afresh each time, so releasing the trigger ends it, unlike
        // m_shift.
        m_triggerHeld = state.leftTrigger / 255.0f > kTriggerHeld || state.rightTrigger / 255.0f > kTriggerHeld;
        const int typed = controls->GetTypedKey();
        // The key is cleared as soon as it is read, so one keystroke is handled once.
        controls->ClearTypedKey();
        // Values from 3 up are characters; the lower ones are the control codes tested below, and
        // 0 means that nothing was typed.
        if (typed >= 3) {
            Type(static_cast<char16_t>(typed));
        } else if (typed == kTypedKeyBackspace) {
            Backspace();
        } else if (typed == kTypedKeyEnter && Submit()) {
            return;
        }
        // The physical Return is also the pad's "A": once it has submitted (or been refused) it
        // does not press the grid key under the cursor as well.
        if (typed == 0) {
            const int pressed = GetMenuPressedControl();
            if (pressed == MENU_CONTROL_A) {
                if (PressKey())
                    return;
            } else if (pressed == MENU_CONTROL_B) {
                OpenScreen(nullptr, true);
                return;
            } else if (pressed == MENU_CONTROL_Y) {
                Backspace();
            } else if (pressed == kControlStart) {
                if (Submit())
                    return;
            }
            XControllerState& global = controls->GetGlobalState();
            bool moved = false;
            if (const int vertical = controls->GetMenuDirection(false, true, true, global)) {
                MoveVertical(vertical);
                moved = true;
            }
            // The space bar fills its row, so sideways moves are ignored there. The column is
            // kept, and leaving the row returns the cursor to the column it came from.
            if (m_row != 4) {
                if (const int horizontal = controls->GetMenuDirection(true, true, true, global)) {
                    MoveHorizontal(horizontal);
                    moved = true;
                }
            }
            if (moved) {
                PlayCue(kCueMove);
                PlaceIndicator();
            }
        }
    }
    XMenuScreen::Update();
}

// Drops leading characters until the rest is narrower than the field, so the end of a long text
// stays in view. With characters 10 wide and a field of 50, eight characters start at index 4,
// because five would measure exactly 50 and still be dropped. Null gives 0.
size_t XKeyboardScreenBase::VisibleTextStart(const char16_t* text, float width,
                                             const std::function<float(const char16_t*)>& measure)
{
    size_t start = 0;
    if (!text)
        return 0;
    while (text[start] && measure(text + start) >= width)
        ++start;
    return start;
}

// Draws the text, the labels and the grid over the normal screen contents, since they depend on
// the state of the keyboard. The placed objects supply only fonts and positions, and one that is
// absent is skipped. Without a scene, fixed colours are used.
void XKeyboardScreenBase::RenderHudObjs()
{
    XMenuScreen::RenderHudObjs();
    const XScene* scene = XScene::Current();
    const uint32_t normal = scene ? scene->GetMenuTextNormal() : 0xFFC0C0C0u;
    const uint32_t selected = scene ? scene->GetMenuTextSelected() : 0xFFFFFFFFu;
    const uint32_t disabled = scene ? scene->GetMenuTextDisabled() : 0xFF303030u;
    const XBackBufferScale scale = XBackBufferScale::Current();

    if (XTextObject* field = Bound("Text")) {
        if (XFont* font = field->GetFont()) {
            const size_t start = VisibleTextStart(m_text, kTextFieldWidth,
                                                  [font](const char16_t* text) { return font->MeasureWidth(text); });
            const XBackBufferRect rect = field->MapToBackBuffer(scale);
            font->DrawText(rect.x, rect.y, normal, m_text + start, field->GetFormatFlags());
        }
    }

    struct FunctionKey {
        const char* name;
        int label;
        bool on;
    };
    const FunctionKey keys[] = {
        {"Done", LABEL_DONE, m_column == 0 && m_row == 0},
        {"Shift", LABEL_SHIFT, m_column == 0 && m_row == 1},
        {"CapsLock", LABEL_CAPS, m_column == 0 && m_row == 2},
        {"Symbols", m_symbols ? LABEL_ALPHABET : LABEL_SYMBOLS, m_column == 0 && m_row == 3},
        {"Backspace", LABEL_BACKSPACE, IsOnBackspace()},
        {"Space", LABEL_SPACE, m_row == 4},
    };
    for (const FunctionKey& key : keys) {
        XTextObject* object = Bound(key.name);
        XFont* font = object ? object->GetFont() : nullptr;
        if (!font)
            continue;
        uint32_t colour = key.on ? selected : normal;
        const bool shiftKey = key.label == LABEL_SHIFT;
        const bool capsKey = key.label == LABEL_CAPS;
        // The order sets the priority: disabled wins over active, and active wins over the
        // cursor's highlight, so a shift key that is on looks the same with or without the cursor
        // on it.
        if ((shiftKey || capsKey) && m_symbols)
            colour = disabled;
        else if ((shiftKey && m_shift) || (capsKey && m_capsLock))
            colour = kActiveKeyColor;
        const XBackBufferRect rect = object->MapToBackBuffer(scale);
        font->DrawText(rect.x, rect.y, colour, m_labels[key.label].GetText(), object->GetFormatFlags());
    }

    XTextObject* cell = Bound("Cell");
    XFont* font = cell ? cell->GetFont() : nullptr;
    if (!font)
        return;
    const RECTEX& place = cell->GetPlacement();
    for (int row = 0; row < 4; ++row) {
        for (int column = 1; column <= 10; ++column) {
            // The Backspace key takes up this part of the row.
            if (row == 3 && column > 6)
                continue;
            const char16_t character[2] = {GetKeyCharacter(row, column), 0};
            if (!character[0])
                continue;
            const float advance = static_cast<float>(font->GetAdvance(character[0])) * font->GetScaleX();
            // Centres the character on the cell's left edge by moving it back half its width;
            // rounding keeps that shift a whole number before scaling.
            const float x = static_cast<float>(place.left + (column - 1) * place.width) - std::round(advance / 2.0f);
            const float y = static_cast<float>(place.top + row * place.height);
            const uint32_t colour = row == m_row && column == m_column ? selected : normal;
            font->DrawText(x * scale.scaleX, y * scale.scaleY, colour, character);
        }
    }
}

// ---- the profile name ---------------------------------------------------------------------------

bool XKeyboardScreen::IsPlainProfileName(const char16_t* name)
{
    if (!name || !*name)
        return false;
    for (const char16_t* c = name; *c; ++c) {
        if (*c < 32 || *c == u'\\' || *c == u'/' || *c == u':')
            return false;
        if (c[0] == u'.' && c[1] == u'.')
            return false;
    }
    return !(name[0] == u'.' && name[1] == 0);
}

void XKeyboardScreen::Activate()
{
    XKeyboardScreenBase::Activate();
    if (auto* title = XCast<XTextObject>(FindChild("Title", TypeId::XTextObject)))
        title->SetStringId("Kbd_NameYourProfile", true);
}

// Returns true only once the profile exists and the start menu has been opened. An empty name is
// turned down without a message; other refusals show a message box and leave the text in place for
// editing.
bool XKeyboardScreen::Submit()
{
    const char16_t* name = GetTypedText();
    if (!name[0])
        return false;
    const char16_t* reserved = Localized("ex_default_profile");
    // The comparison ignores case, so the localized default name is refused in any spelling of
    // capitals. If that text is missing, this check is passed over.
    const bool isDefault = reserved && XWString(name).CompareNoCase(reserved) == 0;
    XMenuHost* host = GetHost();
    int refusal = 0;
    if (isDefault || !IsPlainProfileName(name)) {
        refusal = kMessageReservedName;
    } else if (host) {
        switch (host->CreateProfile(name)) {
        case XMenuHost::PROFILE_CREATED:
            OpenScreenByName("Start_Menu", true);
            return true;
        case XMenuHost::PROFILE_NAME_TAKEN:
            refusal = kMessageNameNotUnique;
            break;
        // Every result other than created or taken is reported as a reserved name.
        default:
            refusal = kMessageReservedName;
            break;
        }
    }
    if (refusal && g_pInterfaceMgr)
        g_pInterfaceMgr->ShowMessage(refusal, this);
    return false;
}

// The box needs no further action, as the typed text is still there; confirming it only plays the
// select sound.
void XKeyboardScreen::OnMessageBoxResult(int kind, int button)
{
    if ((kind == kMessageNameNotUnique || kind == kMessageReservedName) && button == MENU_CONTROL_A)
        PlayCue(kCueSelect);
}

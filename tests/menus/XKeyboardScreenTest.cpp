/*
 * Types on the on-screen keyboard with both the pad and the physical keyboard and checks the text,
 * the cursor and the submissions. Most tests use a counting subclass, which separates the typing
 * rules from what a finished name does; the last ones use the real profile keyboard with a message
 * box. SetInput loads the text and limit before OpenOver shows the keyboard. After that, pad
 * presses act on the cell under the cursor, while typed characters are handed to the controls and
 * taken up in the next frame.
 */
#include "MenuTestSupport.h"

#include "menus/XKeyboardScreen.h"
#include "menus/XMessageScreen.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

namespace {

// A keyboard that counts its submissions and accepts when told.
class TestKeyboard : public XKeyboardScreenBase {
public:
    bool Submit() override
    {
        ++submits;
        return accept;
    }
    int submits = 0;
    // Stays false throughout, so a submission is counted and the keyboard remains open for the
    // next one.
    bool accept = false;
};

// A counting keyboard over a plain menu, which is the screen B must return to.
class KeyboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        from = world.AddMenu(new XMenuScreen());
        from->SetName("From");
        keyboard = world.AddMenu(new TestKeyboard());
        keyboard->SetName("Keyboard");
        world.ui.SetCurrentScreen(from, true);
    }
    // The limit counts the end of the text too, so the default of 16 leaves room for 15
    // characters.
    void Open(const char16_t* text, int limit = 16)
    {
        keyboard->SetInput(text, 0, 0, limit);
        keyboard->OpenOver(from, false);
    }
    std::u16string Text() const { return keyboard->GetTypedText(); }
    // The character waits in the controls until a frame runs, so the text can be read as soon as
    // this returns.
    void TypeKey(int character)
    {
        world.controls->OnCharacter(character);
        world.Frame();
    }

    MenuWorld world;
    XMenuScreen* from = nullptr;
    TestKeyboard* keyboard = nullptr;
};

}  // namespace

TEST_F(KeyboardTest, AnEmptyTextStartsWithShiftAndCapsLockTurnsItAround)
{
    Open(u"");
    EXPECT_TRUE(keyboard->IsShift());
    // Cells are given as row, then column. Column 0 holds the function keys, so the letters begin
    // at column 1.
    keyboard->SetCursor(1, 1);   // "a"
    // Shift lasts for one character: the first press types "A" and uses it up, the second types
    // "a".
    world.Press(XGAMEPAD_CONTROL_A);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Text(), u"Aa");

    world.Press(XGAMEPAD_CONTROL_B);
    Open(u"");
    // Shift is on for the empty text, and caps lock reverses it. The first letter is therefore
    // small, and once shift is used up caps lock alone makes the second one a capital: "bB".
    keyboard->SetCursor(2, 0);   // caps lock
    world.Press(XGAMEPAD_CONTROL_A);
    keyboard->SetCursor(1, 2);   // "b"
    world.Press(XGAMEPAD_CONTROL_A);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Text(), u"bB");
    // Digits, the space bar and backspace.
    keyboard->SetCursor(0, 10);
    world.Press(XGAMEPAD_CONTROL_A);
    keyboard->SetCursor(4, 3);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Text(), u"bB0 ");
    // The backspace key removes the space and the pad's Y removes the 0, so "bB0 " is back to
    // "bB".
    keyboard->SetCursor(3, 8);
    world.Press(XGAMEPAD_CONTROL_A);
    world.Press(XGAMEPAD_CONTROL_Y);
    EXPECT_EQ(Text(), u"bB");
}

TEST_F(KeyboardTest, TheLimitHoldsFromBothKeyboardsAndIsKeptWithinTheBuffer)
{
    Open(u"abcdefghijklmn");   // 14 of at most 15
    keyboard->SetCursor(1, 1);
    // This press fills the fifteenth and last place. The next press and the typed "z" are both
    // dropped, until a backspace makes room for one more character.
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(keyboard->GetLength(), 15u);
    world.Press(XGAMEPAD_CONTROL_A);
    TypeKey('z');
    EXPECT_EQ(keyboard->GetLength(), 15u);
    TypeKey('\b');
    TypeKey('z');
    EXPECT_EQ(Text(), u"abcdefghijklmnz");

    // Too long an initial text is cut; limits of 0 and above the buffer are brought inside it.
    std::u16string longText(400, u'x');
    // A limit of 0 is raised to 1, which leaves room for the end of the text alone, hence the
    // length of 0. At the other extreme the limit is the buffer size and the text one character
    // shorter.
    keyboard->SetInput(longText.c_str(), 0, 0, 0);
    EXPECT_EQ(keyboard->GetLimit(), 1u);
    EXPECT_EQ(keyboard->GetLength(), 0u);
    keyboard->SetInput(longText.c_str(), 0, 0, 100000);
    EXPECT_EQ(keyboard->GetLimit(), XKeyboardScreenBase::kBufferSize);
    EXPECT_EQ(keyboard->GetLength(), XKeyboardScreenBase::kBufferSize - 1);
    keyboard->SetInput(longText.c_str(), 0, 0, -5);
    EXPECT_EQ(keyboard->GetLimit(), 1u);
}

// One cursor move: the starting cell, the control pressed and the cell it must reach, on the
// letter grid or the symbol grid.
struct MoveCase {
    const char* name;
    bool symbols;
    int row, column;
    int control;
    int expectedRow, expectedColumn;
};

class KeyboardMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(KeyboardMoveTest, TheCursorMovesOverTheGrid)
{
    const MoveCase& c = GetParam();
    MenuWorld world;
    auto* keyboard = world.AddMenu(new TestKeyboard());
    keyboard->SetName("Keyboard");
    world.ui.SetCurrentScreen(keyboard, true);
    // Symbols mode is entered by pressing its key at row 3, column 0, as a player would. The
    // ASSERT keeps a failed switch from being reported as a wrong move.
    if (c.symbols) {
        keyboard->SetCursor(3, 0);
        world.Press(XGAMEPAD_CONTROL_A);
        ASSERT_TRUE(keyboard->IsSymbols());
    }
    keyboard->SetCursor(c.row, c.column);
    world.Press(c.control);
    EXPECT_EQ(keyboard->GetRow(), c.expectedRow);
    EXPECT_EQ(keyboard->GetColumn(), c.expectedColumn);
    // The last cue is compared, as pressing the symbols key may have added cues before the move.
    EXPECT_EQ(world.menuHost.cues.back(), XMenuScreen::kCueMove);
}

constexpr int kLeft = XGAMEPAD_CONTROL_DPAD_LEFT;
constexpr int kRight = XGAMEPAD_CONTROL_DPAD_RIGHT;
constexpr int kUp = XGAMEPAD_CONTROL_DPAD_UP;
constexpr int kDown = XGAMEPAD_CONTROL_DPAD_DOWN;

// Backspace spans several columns and is crossed in one step: left from column 9 lands on 6, and
// right from column 8 wraps to 0. Column 0 wraps within itself, from row 3 down to row 0 without
// touching the space bar's row. In symbols mode shift and caps lock drop out, so right from row 2,
// column 10 lands on column 1, and down from row 0 goes straight to row 3.
INSTANTIATE_TEST_SUITE_P(
    Grid, KeyboardMoveTest,
    testing::Values(MoveCase{"LeftFromColumnOneGoesToDone", false, 0, 1, kLeft, 0, 0},
                    MoveCase{"LeftFromDoneWrapsToColumnTen", false, 0, 0, kLeft, 0, 10},
                    MoveCase{"RightFromTenWrapsToDone", false, 0, 10, kRight, 0, 0},
                    MoveCase{"LeftFromBackspaceGoesToColumnSix", false, 3, 9, kLeft, 3, 6},
                    MoveCase{"RightFromBackspaceGoesToSymbols", false, 3, 8, kRight, 3, 0},
                    MoveCase{"UpFromRowZeroWrapsToTheSpaceBar", false, 0, 4, kUp, 4, 4},
                    MoveCase{"DownFromDoneStaysInTheFunctionKeys", false, 3, 0, kDown, 0, 0},
                    MoveCase{"SymbolsLeftFromColumnOneSkipsShift", true, 1, 1, kLeft, 1, 10},
                    MoveCase{"SymbolsRightFromTenSkipsCapsLock", true, 2, 10, kRight, 2, 1},
                    MoveCase{"SymbolsFunctionColumnHasOnlyDoneAndSymbols", true, 0, 0, kDown, 3, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(KeyboardTest, SymbolsModeTypesTheSymbolsAndLeavesShiftAlone)
{
    Open(u"");
    keyboard->SetCursor(3, 0);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(keyboard->GetKeyCharacter(0, 7), u'\\');
    EXPECT_EQ(keyboard->GetKeyCharacter(1, 4), u'\u00A3');
    EXPECT_EQ(keyboard->GetKeyCharacter(3, 6), u'.');
    // A cell without a character of its own gives 0; this one belongs to backspace.
    EXPECT_EQ(keyboard->GetKeyCharacter(3, 7), 0);
    // The shift key's cell. The cursor can be put there by SetCursor although moves skip it in
    // symbols mode, and pressing it must change nothing.
    keyboard->SetCursor(1, 0);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_TRUE(keyboard->IsShift());   // unchanged from the empty text's
    keyboard->SetCursor(2, 3);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Text(), u"?");
}

TEST_F(KeyboardTest, DoneAndEnterSubmitAndBGoesBack)
{
    Open(u"Name");
    // The Done key and the typed Return each submit once, which makes 2. As Submit refuses, the
    // keyboard is still open for B to close.
    keyboard->SetCursor(0, 0);
    world.Press(XGAMEPAD_CONTROL_A);
    TypeKey('\r');
    EXPECT_EQ(keyboard->submits, 2);
    EXPECT_EQ(world.ui.GetCurrentScreen(), keyboard);
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
}

TEST(KeyboardTextTest, ALongTextShowsOnlyItsEnd)
{
    // A fixed 30 pixels a character keeps the sums simple. Fifteen characters would measure
    // exactly 450, which does not count as fitting.
    const auto measure = [](const char16_t* text) { return 30.0f * static_cast<float>(std::u16string(text).size()); };
    EXPECT_EQ(XKeyboardScreenBase::VisibleTextStart(u"short", 450.0f, measure), 0u);
    // 20 characters of 30 pixels: 14 fit below 450, so 6 are left out.
    EXPECT_EQ(XKeyboardScreenBase::VisibleTextStart(u"abcdefghijklmnopqrst", 450.0f, measure), 6u);
    EXPECT_EQ(XKeyboardScreenBase::VisibleTextStart(u"", 450.0f, measure), 0u);
}

namespace {

// The profile keyboard over the start menu, with the interface's message box.
class ProfileKeyboardTest : public testing::Test {
protected:
    // The members are already built when this body runs, so the names can be set on them here.
    ProfileKeyboardTest()
    {
        start->SetName("Start_Menu");
        keyboard->SetName("Keyboard");
        world.uiHost.hudTexts["ex_default_profile"] = u"Player";
        world.ui.SetCurrentScreen(start, true);
    }
    // Declared first because the members below are created by calling it, and members are
    // initialized in the order of declaration.
    MenuWorld world;
    XMessageScreen* box = world.AddMessageBox();
    XMenuScreen* start = world.AddMenu(new XMenuScreen());
    XKeyboardScreen* keyboard = world.AddMenu(new XKeyboardScreen());
};

}  // namespace

TEST_F(ProfileKeyboardTest, ANameThatCouldLeaveTheProfilesFolderIsRefused)
{
    struct Case {
        const char16_t* name;
        bool plain;
    };
    const Case cases[] = {
        {u"Mira", true},       {u"Mira 2", true},     {u"a.b", true},      {u"", false},
        {u"..", false},        {u".", false},         {u"..\\x", false},   {u"a/b", false},
        {u"C:name", false},    {u"\\\\host", false},  {u"a..b", false},    {u"tab\there", false},
    };
    // Single dots inside a name are allowed, as in "a.b", but "a..b" is refused, and so are a lone
    // dot, slashes, a colon, a tab character and the empty name.
    for (const Case& c : cases)
        EXPECT_EQ(XKeyboardScreen::IsPlainProfileName(c.name), c.plain) << std::string(c.name, c.name + std::u16string(c.name).size());


    keyboard->SetInput(u"../up", 0, 0, 16);
    keyboard->OpenOver(start, false);
    // The same rule applied through Submit: the name is refused with a message and the host is
    // never asked to create a profile.
    EXPECT_FALSE(keyboard->Submit());
    EXPECT_EQ(box->GetTopKind(), XKeyboardScreen::kMessageReservedName);
    EXPECT_TRUE(world.menuHost.createdProfiles.empty());
    // The box is cleared after every refusal, so the next GetTopKind can report nothing but the
    // message of the next attempt.
    box->Remove(XKeyboardScreen::kMessageReservedName);

    // The default profile's name is "Player"; it is reserved whatever the letter case.
    keyboard->SetInput(u"PLAYER", 0, 0, 16);
    EXPECT_FALSE(keyboard->Submit());
    EXPECT_EQ(box->GetTopKind(), XKeyboardScreen::kMessageReservedName);
    box->Remove(XKeyboardScreen::kMessageReservedName);

    world.menuHost.profileResult = XMenuHost::PROFILE_NAME_TAKEN;
    keyboard->SetInput(u"Mira", 0, 0, 16);
    EXPECT_FALSE(keyboard->Submit());
    EXPECT_EQ(box->GetTopKind(), XKeyboardScreen::kMessageNameNotUnique);
    box->Remove(XKeyboardScreen::kMessageNameNotUnique);

    world.menuHost.profileResult = XMenuHost::PROFILE_CREATED;
    // The text is still "Mira" from the refused attempt. Once the host accepts it, the keyboard
    // closes itself and the start menu is current again.
    EXPECT_TRUE(keyboard->Submit());
    EXPECT_EQ(world.menuHost.createdProfiles.back(), u"Mira");
    EXPECT_EQ(world.ui.GetCurrentScreen(), start);
}

// The physical Return is the typed Enter and the pad's "A" in one frame. A refused name puts a
// message box over the keyboard; the Return that closes it must not submit the name again (the
// box would come back for ever), and nothing typed while it stands reaches the text.
TEST_F(ProfileKeyboardTest, ReturnSubmitsOnceAndTheBoxItRaisesClosesForGood)
{
    keyboard->SetInput(u"Mira", 0, 0, 16);
    keyboard->OpenOver(start, false);
    world.menuHost.profileResult = XMenuHost::PROFILE_REFUSED;

    // The character is queued before the press, so the frame the press runs sees both together, as
    // it does with a real Return.
    const auto pressReturn = [&] {
        world.controls->OnCharacter('\r');
        world.Press(XGAMEPAD_CONTROL_A);
    };
    pressReturn();
    // The text must be unchanged: the pad's half of the Return would otherwise type the letter
    // under the cursor as well.
    EXPECT_EQ(std::u16string(keyboard->GetTypedText()), u"Mira") << "Return pressed the grid key as well";
    ASSERT_TRUE(world.ui.IsMessageBoxShown());
    EXPECT_EQ(box->GetTopKind(), XKeyboardScreen::kMessageReservedName);

    world.controls->OnCharacter('w');
    world.Frame();
    EXPECT_EQ(std::u16string(keyboard->GetTypedText()), u"Mira");

    pressReturn();
    // Two more frames give a late second submission the time to bring the box back before the
    // check.
    world.Frame();
    world.Frame();
    EXPECT_FALSE(world.ui.IsMessageBoxShown()) << "the Return that closed the box submitted again";
    EXPECT_EQ(world.ui.GetCurrentScreen(), keyboard);

    // With the box gone the keyboard takes typing again. The result "Mirax" also shows that the
    // "w" typed earlier was thrown away and not held back.
    world.controls->OnCharacter('x');
    world.Frame();
    EXPECT_EQ(std::u16string(keyboard->GetTypedText()), u"Mirax");
}

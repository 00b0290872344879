/*
 * Tests the audio and video option screens on a real profile, from the pad press through the
 * changed setting to the saved file. The audio screen keeps the values it was activated with as
 * its baseline: leaving compares against them, and "No" in the message box restores them. Tests
 * that change settings directly therefore deactivate and activate the screen before pressing
 * anything. Time counts too, since repeated presses pass a gate of 0.175 s. The video tests cover
 * the file's bytes, the fallback to the running mode and the resolution list.
 */
#include "MenuTestSupport.h"

#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XProfileData.h"
#include "menus/XMessageScreen.h"
#include "menus/XOptionsMenus.h"
#include "hud/XOption.h"
#include "hud/XTextObject.h"
#include "platform/app/DisplayHeadless.h"
#include "support/NullGraphics.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace hudtest;
using namespace menutest;

namespace {

class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts without a user-data system, so no save can begin unless a test supplies one.
        profile.SetUserDataSystem(nullptr);
        profile.Initialize(true);
        // Set before the screens open, since they reach the settings through the host.
        world.menuHost.profile = &profile;
        box = world.AddMenu(new XMessageScreen());
        box->SetName("Messages");
        // The box needs its message text and its button labels, because the tests answer its
        // question with A and B.
        for (const char* name : {"Message", "A_Text", "B_Text", "X_Text"})
            MenuWorld::AddText(*box, name);
        world.ui.InitMessageScreen();
        from = world.AddMenu(new XMenuScreen());
        from->SetName("Options_screen");
        audio = world.AddMenu(new XAudioOptions());
        audio->SetName("Audio_Options");
        for (const char* name : {"SFX_Vol", "Music_Vol", "Voice_Vol", "SFX_Vol_setting", "Music_Vol_setting",
                                 "Voice_Vol_setting"})
            MenuWorld::AddText(*audio, name);
        world.ui.SetCurrentScreen(from, true);
        from->OpenScreen(audio, false);
        audio->SelectItem(1);   // music
    }
    int Music() const { return profile.GetSettings().musicVolume; }

    // Declared before world, and so destroyed after it, because the world's host keeps a pointer
    // to it.
    XProfileData profile;
    MenuWorld world;
    XMessageScreen* box = nullptr;
    XMenuScreen* from = nullptr;
    XAudioOptions* audio = nullptr;
};

}  // namespace

TEST_F(OptionsTest, TheRepeatGateLetsOneChangeThroughPerInterval)
{
    // Six texts make three options, since each volume has a partner ending in "_setting".
    ASSERT_EQ(audio->GetOptionCount(), 3);
    const int start = Music();
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);   // decrease at once
    EXPECT_EQ(Music(), start - 5);
    // Fixed steps of 1/30 s: the next four presses fall inside 0.175 s of the change.
    for (int i = 0; i < 4; ++i)
        world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    EXPECT_EQ(Music(), start - 5);
    // Four steps of 1/30 s are 0.133 s, still inside the gate; another 0.05 s makes 0.183 s, so
    // the next press counts again.
    world.Advance(0.05f);
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    EXPECT_EQ(Music(), start - 10);
}

TEST_F(OptionsTest, AVolumeStopsAtItsTopAndAChangeUndoneAsksNothing)
{
    profile.GetSettings().musicVolume = 95;
    // Activating again makes 95 the value the screen opened with, which the last steps have to
    // return to.
    audio->Deactivate();
    audio->Activate();
    audio->SelectItem(1);
    world.Press(XGAMEPAD_CONTROL_DPAD_RIGHT);
    EXPECT_EQ(Music(), 100);
    // Longer than the gate, so the next press can be stopped by the upper limit and not by the
    // timing.
    world.Advance(0.2f);
    world.Press(XGAMEPAD_CONTROL_DPAD_RIGHT);
    EXPECT_EQ(Music(), 100);
    world.Advance(0.2f);
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    EXPECT_EQ(Music(), 95);
    // The music volume went from 95 to 100 and back to 95. The test for changes looks at the
    // values and not at whether a key was pressed, so B leaves without a question.
    EXPECT_FALSE(XSettingsMenuBase::IsChanged());
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_FALSE(box->HasPendingMessages());
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
}

TEST_F(OptionsTest, BWithChangesAsksAndNoRestoresTheValuesTheScreenOpenedWith)
{
    const int start = Music();
    profile.GetSettings().effectsVolume = 40;   // a value the screen did not open with stays foreign
    audio->Deactivate();
    audio->Activate();
    audio->SelectItem(1);
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    world.Advance(0.2f);
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    // Both steps counted because 0.2 s passed between them, which puts the value 10 below the
    // baseline before B asks.
    EXPECT_EQ(Music(), start - 10);
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kQueryAcceptNewSettings);
    EXPECT_EQ(world.ui.GetCurrentScreen(), audio);
    // The same control now reaches the box instead of the options screen. Its answer makes the
    // screen restore the baseline and go back.
    world.Press(XGAMEPAD_CONTROL_B);   // "No"
    EXPECT_FALSE(box->HasPendingMessages());
    EXPECT_EQ(Music(), start);
    EXPECT_EQ(profile.GetSettings().effectsVolume, 40);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
}

TEST_F(OptionsTest, YRestoresTheDefaultsAndAWithChangesSavesBeforeGoingBack)
{
    XProfileSettings& settings = profile.GetSettings();
    // 50 differs from the default of 75, so after the activation below Y makes a real change and A
    // has something to save.
    settings.effectsVolume = settings.musicVolume = settings.voiceVolume = 50;
    audio->Deactivate();
    audio->Activate();
    world.Press(XGAMEPAD_CONTROL_Y);
    EXPECT_EQ(profile.GetSettings().effectsVolume, 75);
    EXPECT_EQ(Music(), 75);
    EXPECT_EQ(profile.GetSettings().voiceVolume, 75);
    // Keeps the cues of the earlier steps out of the check on A.
    world.menuHost.cues.clear();
    world.Press(XGAMEPAD_CONTROL_A);
    // No user-data system: the save cannot start, and the screen goes back at once.
    EXPECT_EQ(world.menuHost.cues, (std::vector<int>{XMenuScreen::kCueSelect, XMenuScreen::kCueBack}));
    EXPECT_FALSE(audio->IsSaving());
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
}

// A save that starts is waited for until the user data answers; one that cannot start (with
// "A", or "Yes" to the question) leaves the screen at once instead of waiting for ever.
TEST_F(OptionsTest, TheScreenWaitsOnlyForASaveThatStarted)
{
    TempFolder folder;
    ScopedEnvironment environment;
    // Sends the documents folder into the temporary one, and has to come before the user-data
    // system is used.
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path());
    Win32UserDataSystem system;
    system.AddStandardSlots();
    profile.SetUserDataSystem(&system);
    // The working save comes first, because the second pass takes the user-data system away for
    // the rest of the test.
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "refused");
        if (!started)
            profile.SetUserDataSystem(nullptr);   // no user data: nowhere to write the record
        from->OpenScreen(audio, false);
        audio->SelectItem(1);
        world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
        world.Advance(0.2f);
        world.Press(XGAMEPAD_CONTROL_A);
        EXPECT_EQ(audio->IsSaving(), started);
        if (started) {
            EXPECT_EQ(world.ui.GetCurrentScreen(), audio);
            // At most four frames are allowed, so a save that does not finish fails the checks
            // below instead of hanging the test.
            for (int frame = 0; frame < 4 && world.ui.GetCurrentScreen() == audio; ++frame)
                world.Frame();
            EXPECT_TRUE(std::filesystem::exists(folder.Posix("Kelsu/Settings.dat")));
        }
        EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    }
    // "Yes" to the question with a save that cannot start goes back too.
    from->OpenScreen(audio, false);
    audio->SelectItem(1);
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);
    world.Press(XGAMEPAD_CONTROL_B);
    ASSERT_EQ(box->GetTopKind(), XMessageScreen::kQueryAcceptNewSettings);
    world.Press(XGAMEPAD_CONTROL_A);   // "Yes"
    EXPECT_FALSE(box->HasPendingMessages());
    EXPECT_FALSE(audio->IsSaving());
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    // The profile belongs to the fixture and outlives the local system, so it must not keep a
    // pointer to it.
    profile.SetUserDataSystem(nullptr);
}

TEST(VideoOptionsTest, TheVideoFileHoldsTheModeAndFullScreenByteForByte)
{
    // Width and height take four bytes each, lowest byte first, followed by one byte for full
    // screen: 1280 is 0x0500 and gives 00 05 00 00, 720 is 0x02D0 and gives D0 02 00 00.
    const std::array<uint8_t, 9> bytes = XVideoOptions::FileBytes(XDisplayMode{1280, 720}, true);
    EXPECT_EQ(bytes, (std::array<uint8_t, 9>{0x00, 0x05, 0x00, 0x00, 0xD0, 0x02, 0x00, 0x00, 0x01}));

    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Posix("documents"));
    ASSERT_TRUE(XVideoOptions::WriteFile(XDisplayMode{1280, 720}, true));
    // Opened as binary so that the bytes are compared as they were written.
    std::ifstream in(folder.Posix("documents") + "/Kelsu/kelsu.cfg", std::ios::binary);
    const std::vector<uint8_t> read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(read, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST(VideoOptionsTest, AModeIndexPastTheListGivesTheRunningMode)
{
    TArray<XDisplayMode> modes;
    modes.Add(XDisplayMode{800, 600});
    modes.Add(XDisplayMode{1920, 1080});
    const XDisplayMode running{1280, 720};
    EXPECT_EQ(XVideoOptions::SelectedMode(modes, 1, running).width, 1920);
    // 2 is the first index past the two modes, 255 lies far beyond and -1 lies before the list.
    // All three must give 1280 x 720, not the nearest entry.
    for (int index : {2, 255, -1}) {
        const XDisplayMode mode = XVideoOptions::SelectedMode(modes, index, running);
        EXPECT_EQ(mode.width, 1280) << index;
        EXPECT_EQ(mode.height, 720) << index;
    }
}

// The resolution row lists the display's sizes and opens at the running mode, whatever index
// the player's data held; "Y" puts it back to the running mode.
TEST_F(OptionsTest, TheResolutionRowListsTheDisplaysModesAndStartsAtTheRunningOne)
{
    app::DisplayHeadless display;
    // 800 x 600 appears twice and must be listed once, which leaves three rows and puts the
    // running 1280 x 1024 at index 1.
    display.SetDisplayModes({{800, 600}, {1280, 1024}, {800, 600}, {1920, 1080}});
    app::SetDisplay(&display);
    NullGraphics graphics;   // its desktop mode is 1280 x 1024
    auto* video = world.AddMenu(new XVideoOptions());
    video->SetName("Video_Options");
    XTextObject* shown = nullptr;
    for (const char* name : {"Resolution", "FOV", "Glow", "Refraction", "FullScreen", "Resolution_setting",
                             "FOV_setting", "Glow_setting", "Refraction_setting", "FullScreen_setting"}) {
        XTextObject* text = MenuWorld::AddText(*video, name);
        if (std::string(name) == "Resolution_setting")
            shown = text;
    }
    // Reads the label afresh on each call. Cutting each character to one byte is enough here, as
    // the sizes hold digits, spaces and an "x".
    auto text = [&] {
        std::string narrow;
        for (const char16_t* c = shown->GetText(); c && *c; ++c)
            narrow.push_back(static_cast<char>(*c));
        return narrow;
    };
    // 7 lies outside the three rows, so opening the screen must replace it with 1, the running
    // mode's row.
    world.menuHost.modeChoice = 7;   // from another display
    audio->OpenScreen(video, false);
    ASSERT_EQ(video->GetOptionCount(), 5);
    auto* resolutions = dynamic_cast<XListOptionResolutions*>(video->GetOption(0));
    ASSERT_NE(resolutions, nullptr);
    EXPECT_EQ(resolutions->GetCount(), 3);
    EXPECT_EQ(world.menuHost.modeChoice, 1);
    EXPECT_EQ(text(), "1280 x 1024");
    resolutions->Change(true);
    EXPECT_EQ(world.menuHost.modeChoice, 2);
    EXPECT_EQ(text(), "1920 x 1080");
    // Puts the choice back from row 2 to the running mode's row 1, and the label has to follow.
    video->ApplyOptions();
    EXPECT_EQ(world.menuHost.modeChoice, 1);
    EXPECT_EQ(text(), "1280 x 1024");
    // The display is a local object, so the global pointer is cleared before it goes out of scope.
    app::SetDisplay(nullptr);
}

// The Dock's HUD drawn over the dock on the OpenGL backend without a display (EGL on Mesa's
// software rasteriser), at frame 30 with fixed steps and a seed: the title's colour in its box
// with its drop shadow below and right of it, the area plate's gold corners around its centre,
// and the clock's digits matching the same digits drawn through the font directly.

#include "SampleView.h"
#include "camera/XAreaPositions.h"
#include "SampleWorld.h"
#include "app/XStringTable.h"
#include "core/XRandom.h"
#include "hud/XClockTextObjects.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectRegistry.h"
#include "render/XFont.h"
#include "render/XFontSystem.h"
#include "resources/XResourceMgr.h"
#include "scene/XArea.h"
#include "support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }
int Luma(uint32_t argb) { return (Red(argb) * 3 + Green(argb) * 6 + Blue(argb)) / 10; }
bool Near(uint32_t argb, int r, int g, int b, int tolerance)
{
    return std::abs(Red(argb) - r) <= tolerance && std::abs(Green(argb) - g) <= tolerance &&
           std::abs(Blue(argb) - b) <= tolerance;
}

// The engine's side of the interface over the built sample's "Hud" table.
class TableHost : public XInterfaceHost {
public:
    bool IsWideScreen() const override { return true; }
    const char16_t* GetLocalizedText(const char* key, bool hudTable) const override
    {
        const XStringTableEntry* entry = (hudTable ? hud : dialogs).GetEntry(key);
        return entry ? entry->text.GetText() : nullptr;
    }
    uint32_t GetLocalizedTextColor(const char* key, bool hudTable) const override
    {
        const XStringTableEntry* entry = (hudTable ? hud : dialogs).GetEntry(key);
        return entry ? entry->color.value : 0;
    }
    XCamera* GetLocalPlayerCamera() const override { return nullptr; }
    void RestoreLocalPlayerForPause() override {}
    bool IsLocalPlayerReplaying() const override { return false; }
    int GetLocalPlayerXPAward() const override { return 0; }
    const XProgressOwner* GetLocalPlayerProgress() const override { return nullptr; }
    int GetLocalPlayerEffectsVolume() const override { return -1; }
    void AddLocalPlayerScore(int, int) override {}
    void EnableLocalPlayerControl(bool) override {}
    bool HasLocalPlayerCinemaCallback() const override { return false; }
    void SkipLocalPlayerCinema() override {}

    XStringTable hud;
    XStringTable dialogs;
};

// The reference for the clock: a text drawn through the font directly, in the clock's
// rectangle, font, size and format, with nothing else of the text element.
class FontReference : public XMenuObject {
public:
    explicit FontReference(const XTextObject& source) : m_source(source) { SetVisible(false); }
    void SetText(const char16_t* text) { m_text = text ? text : u""; }
    void RenderHudObj() override
    {
        XFont* font = m_source.FontSlot();
        if (!font || m_text.empty())
            return;
        const XScreenRect rect = m_source.GetScreenRect();
        font->SetSize(static_cast<int>(m_source.GetFontSize()));
        font->DrawTextBox(XTextRect{rect.x, rect.y, rect.width, rect.height}, m_source.GetDrawColor(), m_text.c_str(),
                          m_source.GetFormatFlags());
    }

private:
    const XTextObject& m_source;
    std::u16string m_text;
};

using PictureWorld = TSampleWorld<SampleViewHost, GLGraphics>;

class SampleHudPicture : public testing::Test {
protected:
    static void SetUpTestSuite() { SeedSharedRandomGenerators(11); }

    SampleHudPicture()
    {
        g_pTextBatch = &fonts;
        g_pResourceMgr = &XResourceMgr::GetInstance();
        g_pInterfaceMgr = &ui;
        ui.SetScene(&world.Scene());
        ui.SetHost(&host);
        host.hud.Load(world.Paths(), "Hud", "English");
        host.dialogs.Load(world.Paths(), "Dialogs", "English");
    }
    ~SampleHudPicture() override
    {
        g_pInterfaceMgr = nullptr;
        g_pResourceMgr = nullptr;
        g_pTextBatch = nullptr;
    }

    XSceneObject* Element(const char* name) const
    {
        for (const TAutoPtr<XSceneObject>& child : hud->GetChildren())
            if (std::strcmp(child->GetName(), name) == 0)
                return child.Get();
        return nullptr;
    }
    // Frames of the world with the HUD's own update of its elements, which the test runs.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            for (const TAutoPtr<XSceneObject>& child : hud->GetChildren())
                child->DoUpdate();
            world.Step(1);
        }
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const { return pixels[y * kWidth + x]; }

    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    PublishedEffectView view;
    PictureWorld world;
    XFontSystem fonts;
    TableHost host;
    XInterfaceMgr ui;
    XHudObjectMgrBase* hud = nullptr;
};

} // namespace

TEST_F(SampleHudPicture, TheDockHudShowsItsTextsImagesFrameAndClock)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    ASSERT_TRUE(world.loaded);
    world.Scene().InitFonts();
    ASSERT_TRUE(fonts.IsInitialised());
    world.LoadEffects();
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    for (const TAutoPtr<XSceneObject>& screen : world.Scene().GetHudScreens().GetChildren())
        if (std::strcmp(screen->GetName(), "DockHud") == 0)
            hud = XCast<XHudObjectMgrBase>(screen.Get());
    ASSERT_NE(hud, nullptr);
    hud->SetDisplayed(true);
    // The gate's trivia waits inactive, as the level start leaves it.
    for (const TAutoPtr<XSceneObject>& screen : world.Scene().GetHudScreens().GetChildren())
        if (auto* other = XCast<XHudObjectMgrBase>(screen.Get()); other && other != hud)
            other->SetActive(false);
    // The elements resolve their texts and images now that the interface has its tables.
    for (const TAutoPtr<XSceneObject>& child : hud->GetChildren())
        child->Activate();
    auto* title = XCast<XTextObject>(Element("Title"));
    auto* panel = Element("AreaPlate");
    auto* clock = XCast<XTextObjectTimer>(Element("Clock"));
    ASSERT_TRUE(title && panel && clock);
    ASSERT_NE(title->GetText(), nullptr);
    auto* reference = new FontReference(*clock);
    hud->AddChild(reference);

    Frames(1);   // a timer started at game time 0 reads as never started
    clock->StartClock(90, false, true);
    Frames(29);
    const std::vector<uint32_t> shown = world.Graphics().Pixels();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock-hud"));
    ASSERT_NE(clock->GetText(), nullptr);
    reference->SetText(clock->GetText());   // the digits of the frame drawn

    // The same frame's world without the title, and the clock's digits drawn through the
    // font in the clock's place.
    title->SetVisible(false);
    clock->SetVisible(false);
    reference->SetVisible(true);
    Frames(1);
    const std::vector<uint32_t> without = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock-hud-reference"));

    // The camera's fade-in still lies over the whole of frame 30 (the HUD too), and is gone a
    // frame later: what it leaves of each channel is read off the sky right of the plate.
    const uint32_t skyShown = At(shown, 1090, 110), skyWithout = At(without, 1090, 110);
    auto faded = [&](int channel, int shownSky, int withoutSky) {
        return withoutSky > 0 ? channel * shownSky / withoutSky : channel;
    };

    // The title: its colour in its box, and a shadow 3 pixels below and right of its strokes.
    const XScreenRect titleRect = title->GetScreenRect();
    int textPixels = 0, shadowed = 0, shadowSamples = 0;
    for (int y = titleRect.y; y < titleRect.y + titleRect.height; ++y) {
        for (int x = titleRect.x; x < titleRect.x + titleRect.width; ++x) {
            if (!Near(At(shown, x, y), 255, 230, 120, 24))
                continue;
            ++textPixels;
            const uint32_t below = At(shown, x + 3, y + 3);
            if (Near(below, 255, 230, 120, 60))
                continue;
            ++shadowSamples;
            shadowed += Luma(below) + 10 < Luma(At(without, x + 3, y + 3)) ? 1 : 0;   // on the dark plate
        }
    }
    EXPECT_GT(textPixels, 200);
    ASSERT_GT(shadowSamples, 20);
    EXPECT_GT(shadowed * 10, shadowSamples * 8) << shadowed << " of " << shadowSamples;

    // The plate: gold in its four corners, the dark blue centre stretched between them.
    const XScreenRect frame = XCast<XMenuObject>(panel)->GetScreenRect();
    const int right = frame.x + frame.width - 1, bottom = frame.y + frame.height - 1;
    for (const auto& [x, y] : {std::pair{frame.x + 5, frame.y + 5}, std::pair{right - 5, frame.y + 5},
                               std::pair{frame.x + 5, bottom - 5}, std::pair{right - 5, bottom - 5}})
        EXPECT_TRUE(Near(At(shown, x, y), faded(230, Red(skyShown), Red(skyWithout)),
                         faded(200, Green(skyShown), Green(skyWithout)), faded(60, Blue(skyShown), Blue(skyWithout)), 6))
            << x << "," << y << " " << std::hex << At(shown, x, y);
    const uint32_t centre = At(shown, frame.x + frame.width / 2, frame.y + frame.height / 2);
    EXPECT_TRUE(Near(centre, faded(20, Red(skyShown), Red(skyWithout)), faded(40, Green(skyShown), Green(skyWithout)),
                     faded(90, Blue(skyShown), Blue(skyWithout)), 6))
        << std::hex << centre;

    // The clock: its white digits where the font alone puts them.
    const XScreenRect clockRect = clock->GetScreenRect();
    int both = 0, either = 0;
    for (int y = clockRect.y; y < clockRect.y + clockRect.height; ++y) {
        for (int x = clockRect.x; x < clockRect.x + clockRect.width; ++x) {
            const bool a = Near(At(shown, x, y), faded(255, Red(skyShown), Red(skyWithout)),
                                faded(255, Green(skyShown), Green(skyWithout)),
                                faded(255, Blue(skyShown), Blue(skyWithout)), 12);
            const bool b = Near(At(without, x, y), 255, 255, 255, 12);
            both += a && b ? 1 : 0;
            either += a || b ? 1 : 0;
        }
    }
    ASSERT_GT(either, 50);
    EXPECT_GT(both * 10, either * 9) << both << " of " << either;
}

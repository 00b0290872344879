// The scroll box: its window over the rows, the arrows, pad steps without wrap-around, the
// mouse picking rows (and none without a row pitch), the selection callback, the cells it
// hands the font, and its clipping (the device's scissor while rows draw, and on OpenGL a row's
// text cut at the box's edges).
#include "HudTestSupport.h"
#include "TestFonts.h"

#include "core/XFileBuffer.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "hud/XScrollBoxObject.h"
#include "input/XControlMgrWin32.h"
#include "platform/input/InputSystemHeadless.h"
#include "render/XFontSystem.h"
#include "render/XEffect_Basic.h"
#include "render/XGraphics.h"
#include "support/ExceptionKind.h"
#include "support/GLGraphics.h"
#include "support/SampleEffectRoot.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace hudtest;

namespace {

// One DrawCell call as the box made it, with the device's clip state copied at that moment,
// because the box puts the clip back once the row is done.
struct DrawnCell {
    XScreenRect rect;
    std::u16string text;
    uint32_t colour;
    bool clipped;      // the device's scissor test while the cell drew
    GfxRect scissor;
};

// Replaces the font drawing with a record, so the box's own choice of position, colour and
// clipping can be checked without any glyphs. It must stay a subclass: DrawCell is protected and
// is reached through DrawRow and DrawRowText.
class RecordingBox : public XScrollBoxObject {
public:
    std::vector<DrawnCell> cells;

protected:
    void DrawCell(XFont&, const XScreenRect& rect, const char16_t* text, uint32_t colour, FONT_JUSTIFY) override
    {
        DrawnCell cell{rect, text, colour, false, {}};
        // The cast holds because the fixture's NullGraphics puts a GfxDeviceNull behind the global
        // pointer; over the OpenGL device it would be invalid. Without a device the cell is still
        // recorded, as unclipped.
        if (auto* device = static_cast<GfxDeviceNull*>(g_pGfxDevice)) {
            cell.clipped = device->GetRenderStateValue(GFX_RS_SCISSORTESTENABLE) != 0;
            device->GetScissorRect(cell.scissor);
        }
        cells.push_back(cell);
    }
};

// A box at 100, 200, 400 wide and 300 high, with a row pitch of 20 and a window of five rows. The
// rows therefore cover y 200 to 300, while the box itself reaches down to 500. Members are built
// in declaration order, so the graphics, the world and the fonts exist before the box and outlive
// it.
class ScrollBoxWorld : public ::testing::Test {
protected:
    ScrollBoxWorld()
    {
        box.GetPlacement() = RECTEX{100, 200, 400, 300};
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(box.SetTraitText("Text.Row Offset", "20"));
        EXPECT_TRUE(box.SetTraitText("ScrollBox.Window Size", "5"));
    }
    // The global is cleared in the destructor's body, which runs before the controls member frees
    // the manager it points to.
    ~ScrollBoxWorld() override { g_pControlMgr = nullptr; }

    // Called just by the tests that use the mouse; the others run without a control manager. The
    // input layer is handed over through the TAutoPtr, and the fixture owns the manager.
    void StartControls()
    {
        auto* layer = new input::InputSystemHeadless();
        controls.reset(XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer)));
        g_pControlMgr = controls.get();
    }
    bool Visible(XScrollBoxObject::Child child) const { return box.GetChild(child)->IsVisible(); }
    // Appends a column, so the order of the calls is the order from left to right. The list takes
    // the column over through the TAutoPtr.
    void AddColumn(int width, const char* justification)
    {
        auto* column = new XColumnSpec;
        EXPECT_TRUE(column->SetTraitText("Column.Width", std::to_string(width).c_str()));
        EXPECT_TRUE(column->SetTraitText("Column.Justification", justification));
        box.GetColumns().AddTail(TAutoPtr<XColumnSpec>(column));
    }

    NullGraphics graphics;
    InterfaceWorld world;
    TestFonts testFonts;
    RecordingBox box;
    std::unique_ptr<XControlMgrWin32> controls;
};

} // namespace

TEST_F(ScrollBoxWorld, TwelveRowsInAWindowOfFive)
{
    box.Init(false, false, 0);
    box.SetRowCount(12);
    EXPECT_EQ(box.GetFirstRow(), 0u);
    EXPECT_TRUE(Visible(XScrollBoxObject::DOWN_ARROW));
    EXPECT_TRUE(Visible(XScrollBoxObject::UP_DIM_ARROW));
    EXPECT_TRUE(Visible(XScrollBoxObject::DOWN_DIM_ARROW));
    EXPECT_FALSE(Visible(XScrollBoxObject::UP_ARROW));

    EXPECT_FALSE(box.Step(+1));   // up at row 0: no wrap-around
    EXPECT_EQ(box.GetSelectedRow(), 0u);
    // A negative step moves down the list: four of them go from row 0 to row 4, the last of the
    // window 0 to 4, and the window need not move yet.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(box.Step(-1));
    EXPECT_EQ(box.GetSelectedRow(), 4u);
    EXPECT_EQ(box.GetFirstRow(), 0u);
    EXPECT_TRUE(box.Step(-1));   // from the last visible row the window scrolls
    EXPECT_EQ(box.GetSelectedRow(), 5u);
    EXPECT_EQ(box.GetFirstRow(), 1u);
    EXPECT_TRUE(Visible(XScrollBoxObject::UP_ARROW));
    // The bar's position is relative to the window and negative downwards: row 5 with first row 1
    // gives -(5 - 1) * 20 = -80.
    EXPECT_FLOAT_EQ(box.GetBarPosition(), -80.0f);   // four rows below the top of the window

    struct Case {
        unsigned row, first;
    };
    // The cases run in order, each from the window the last one left. Row 11 lies below the
    // window, so it becomes the last visible row: 11 - 5 + 1 = 7. Row 2 lies above 7 to 11 and
    // becomes the first. Row 6 is already inside 2 to 6, so nothing scrolls. Row 0 is above again.
    for (const Case& c : {Case{11, 7}, Case{2, 2}, Case{6, 2}, Case{0, 0}}) {
        box.SetSelectedRow(c.row);
        EXPECT_EQ(box.GetFirstRow(), c.first) << c.row;
    }
    box.SetSelectedRow(11);
    EXPECT_FALSE(box.Step(-1));   // last row: nothing further
    // With row 11 selected the window covers rows 7 to 11, the end of the list, so there is
    // nothing left to point down to.
    EXPECT_FALSE(Visible(XScrollBoxObject::DOWN_ARROW));
}

TEST_F(ScrollBoxWorld, FewerRowsThanTheWindowShowNoArrows)
{
    box.Init(false, false, 0);
    box.SetRowCount(3);
    for (auto child : {XScrollBoxObject::UP_ARROW, XScrollBoxObject::UP_DIM_ARROW, XScrollBoxObject::DOWN_ARROW,
                       XScrollBoxObject::DOWN_DIM_ARROW})
        EXPECT_FALSE(Visible(child));
    EXPECT_TRUE(box.Step(-1));
    EXPECT_FLOAT_EQ(box.GetBarPosition(), -20.0f);
    EXPECT_TRUE(box.Step(-1));
    EXPECT_FALSE(box.Step(-1));
    EXPECT_EQ(box.GetFirstRow(), 0u);
    // The sum used for a full list would give 2 - 5 + 1 = -2 here, which an unsigned first row
    // cannot hold; the window has to stay at 0.
    box.SetSelectedRow(2);   // fewer rows than the window: the row itself is not below it
    EXPECT_EQ(box.GetFirstRow(), 0u);

    box.SetRowCount(1);
    // Row 2 was still selected when the count fell to one, so the scroll is reset before stepping.
    box.ResetScroll();
    EXPECT_FALSE(box.Step(-1));   // one row never moves
    box.SetArrowsVisible(false);
    EXPECT_FALSE(Visible(XScrollBoxObject::DOWN_DIM_ARROW));
}

TEST_F(ScrollBoxWorld, TheMousePicksRowsAndCallsBackOnTheSelectedOne)
{
    StartControls();
    // Static so that the lambda can count without a capture; it is set to zero on entry because
    // its value outlives a repeated run of the test.
    static int callbacks = 0;
    callbacks = 0;
    box.SetCallback([](XScrollBoxObject&) { ++callbacks; });
    box.Init(false, false, 0);
    box.SetRowCount(12);
    // The row comes from the distance below the box's top: (245 - 200) / 20 = 2.25, so row 2. At y
    // 305 the same sum gives row 5, which is past the window's rows 0 to 4 although the point is
    // still inside the box.
    EXPECT_EQ(box.RowAt(150, 245), 2);
    EXPECT_EQ(box.RowAt(100, 245), -1);   // strictly inside
    EXPECT_EQ(box.RowAt(150, 305), -1);   // below the window

    world.ui.m_nMouseX = 150;
    world.ui.m_nMouseY = 245;
    // Nothing clears these flags between the two Navigate calls below, so the second call sees the
    // same click, now on a row that is already selected.
    controls->m_bMouseDown[MOUSE_BUTTON_LEFT] = true;
    controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
    EXPECT_TRUE(box.Navigate());
    EXPECT_EQ(box.GetSelectedRow(), 2u);
    EXPECT_EQ(callbacks, 0);   // another row: selected, no callback
    box.Navigate();
    EXPECT_EQ(callbacks, 1);   // the selected row again

    // Without a row pitch nothing is picked (and nothing divides by it).
    ASSERT_TRUE(box.SetTraitText("Text.Row Offset", "0"));
    EXPECT_EQ(box.RowAt(150, 245), -1);
    // With the pitch of 20 this point would be row 0, so a selection that stays at 2 shows that no
    // row was picked.
    world.ui.m_nMouseY = 201;
    box.Navigate();
    EXPECT_EQ(box.GetSelectedRow(), 2u);
}

TEST_F(ScrollBoxWorld, ArrowsInsideTheBoxAreHitTestedWhereTheBoxIs)
{
    StartControls();
    XImageObject* up = box.GetArrow(XScrollBoxObject::UP_ARROW);
    // An arrow's placement is relative to the box: 10, 10 inside a box at 100, 200 covers 110 to
    // 130 across and 210 to 230 down. The first point lies in that area; the second lies in the
    // raw placement and must miss.
    up->GetPlacement() = RECTEX{10, 10, 20, 20};
    world.ui.m_nMouseX = 115;
    world.ui.m_nMouseY = 215;
    EXPECT_TRUE(up->IsMouseOver(false));
    world.ui.m_nMouseX = 15;
    world.ui.m_nMouseY = 15;
    EXPECT_FALSE(up->IsMouseOver(false));
}

TEST_F(ScrollBoxWorld, RowsDrawTheirCellsInTheColumns)
{
    AddColumn(100, "Left");
    AddColumn(60, "Right");
    AddColumn(40, "Center");
    // The anchor depends on the justification: the left edge for the first column (0), the right
    // edge for the second (100 + 60 = 160), the middle for the third (160 + 40 / 2 = 180).
    EXPECT_EQ(box.ColumnAnchor(0, false), 0);
    EXPECT_EQ(box.ColumnAnchor(1, false), 160);
    EXPECT_EQ(box.ColumnAnchor(2, false), 180);
    box.SetRowCount(12);
    box.SetSelectedRow(1);
    ASSERT_TRUE(box.SetTraitText("ScrollBox.Selected Item Color", "255 0 0 255"));
    const char16_t* cells[] = {u"a", u"b", u"c", u"d"};
    box.DrawRow(2, cells, 4, kTextColorUnset);   // more cells than columns
    EXPECT_TRUE(box.cells.empty());
    // Row 1 is selected and the window still starts at row 0, so rows 0 to 4 can be drawn and row
    // 7 cannot.
    box.DrawRow(7, cells, 3, kTextColorUnset);   // outside the window
    EXPECT_TRUE(box.cells.empty());

    box.DrawRow(2, cells, 3, 0xFF00FF00u);
    ASSERT_EQ(box.cells.size(), 3u);
    // The column's anchor is added to the box's left edge, 100 + 160, and the row's offset to its
    // top, 200 + 2 * 20.
    EXPECT_EQ(box.cells[1].rect.x, 260);
    EXPECT_EQ(box.cells[1].rect.y, 240);
    EXPECT_EQ(box.cells[2].colour, 0xFF00FF00u);
    box.cells.clear();
    box.DrawRowText(1, u"selected", kTextColorUnset);
    ASSERT_EQ(box.cells.size(), 1u);
    // The trait lists red, green, blue, alpha, while the drawn colour is packed with alpha first.
    // The selected colour applies here because the caller passed no colour of its own.
    EXPECT_EQ(box.cells[0].colour, 0xFFFF0000u);
    EXPECT_EQ(box.cells[0].rect.y, 220);
}

TEST_F(ScrollBoxWorld, TheBoxStoresItsChildrenAndColumns)
{
    AddColumn(70, "Right");
    box.GetArrow(XScrollBoxObject::DOWN_ARROW)->GetPlacement() = RECTEX{1, 2, 3, 4};
    XFileBuffer out;
    box.Save(out);
    // Read back as a file is: past the type id, which the factory reads.
    std::vector<uint8_t> bytes(out.GetBuffer() + 4, out.GetBuffer() + out.GetPosition());
    XFileBuffer buffer;
    buffer.OpenMemory(bytes.data(), bytes.size());
    XScrollBoxObject copy;
    // A box has its bar only if the bar's kind can be created, so both outcomes are accepted here:
    // a refused load without it, a full round trip with it.
    if (!copy.GetChild(XScrollBoxObject::HIGHLIGHT_BAR)) {
        // Stored boxes carry the bar's traits: without its kind they cannot be read.
        EXPECT_EQ(ExceptionKindOf([&] { copy.Load(buffer); }), QDV_EXCEPTION_FILE_ERROR);
        return;
    }
    copy.Load(buffer);
    ASSERT_EQ(copy.GetColumns().GetCount(), 1);
    EXPECT_EQ(copy.GetColumns().GetHead()->value->GetWidth(), 70);
    EXPECT_EQ(copy.GetArrow(XScrollBoxObject::DOWN_ARROW)->GetPlacement().width, 3);
    EXPECT_EQ(buffer.GetRemaining(), 0u) << "the whole record, the bar's traits included, is read";
}

TEST_F(ScrollBoxWorld, RowsDrawClippedToTheBoxAndLeaveTheClipAsTheyFoundIt)
{
    AddColumn(100, "Left");
    box.SetRowCount(12);
    GfxDeviceNull& device = graphics.Device();
    GfxRect before;
    device.GetScissorRect(before);
    const char16_t* cells[] = {u"a long cell that runs past the box"};
    box.DrawRow(0, cells, 1, kTextColorUnset);
    box.DrawRowText(4, u"the window's last row", kTextColorUnset);
    ASSERT_EQ(box.cells.size(), 2u);
    for (const DrawnCell& cell : box.cells) {
        EXPECT_TRUE(cell.clipped);
        // The scissor holds edges, not a size: right is 100 + 400 and bottom is 200 + 300.
        EXPECT_EQ(cell.scissor, (GfxRect{100, 200, 500, 500})) << "the placement 100, 200, 400 x 300";
    }
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 0u);
    GfxRect after;
    device.GetScissorRect(after);
    EXPECT_EQ(after, before);

    // Inside a clip of the screen's, only the overlap, and the screen's clip afterwards.
    box.cells.clear();
    {
        const XClipScope screen(0, 0, 300, 720);
        box.DrawRow(0, cells, 1, kTextColorUnset);
        ASSERT_EQ(box.cells.size(), 1u);
        // The overlap takes the nearer edge on each side: right is 300 from the screen's clip,
        // bottom is 500 from the box.
        EXPECT_EQ(box.cells[0].scissor, (GfxRect{100, 200, 300, 500}));
        device.GetScissorRect(after);
        EXPECT_EQ(after, (GfxRect{0, 0, 300, 720}));
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 1u);
    }
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 0u);
}

// A highlight bar that notes the device's clipping while it draws.
class ClipNotingBar : public XHudObject {
    // Takes the type id of XHudObject, so once registered it is what the box creates for its bar.
    QDV_DECLARE_TYPE(ClipNotingBar, TypeId::XHudObject)

public:
    void SetupPrimitives() override
    {
        auto* device = static_cast<GfxDeviceNull*>(g_pGfxDevice);
        clipped = device && device->GetRenderStateValue(GFX_RS_SCISSORTESTENABLE) != 0;
        if (device)
            device->GetScissorRect(scissor);
        ++draws;
    }
    bool clipped = false;
    GfxRect scissor;
    int draws = 0;
};

// The box's 3D highlight bar, a HUD object inside it, draws within the box's clipping.
TEST_F(ScrollBoxWorld, TheHighlightBarDrawsClippedToTheBox)
{
    XRuntimeType::Register<ClipNotingBar>();
    // The fixture's box was built before the registration, so a new one is needed to get the
    // noting bar.
    RecordingBox inner;
    inner.GetPlacement() = RECTEX{100, 200, 400, 300};
    auto* bar = dynamic_cast<ClipNotingBar*>(inner.GetChild(XScrollBoxObject::HIGHLIGHT_BAR));
    ASSERT_NE(bar, nullptr);
    bar->SetVisible(true);
    inner.DoRenderHudObj();
    ASSERT_EQ(bar->draws, 1);
    EXPECT_TRUE(bar->clipped);
    EXPECT_EQ(bar->scissor, (GfxRect{100, 200, 500, 500}));
    EXPECT_EQ(graphics.Device().GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 0u);
}

// Stands outside the fixture because it needs a real OpenGL device in place of the null one, and
// reads back the pixels.
TEST(ScrollBoxGL, TextRunningPastTheBoxIsNotDrawnOutsideIt)
{
    GLGraphics gl(320, 120);
    ASSERT_TRUE(gl.Created()) << "OpenGL did not start through EGL";
    InterfaceWorld world;
    // The text's effect, as the game draws it.
    SampleEffectRoot root{"BasicHLSL"};
    XEffect_Basic::LoadEffect();
    ASSERT_TRUE(XEffect_Basic::Record().IsLoaded());
    TestFonts fonts;
    // Glyphs of solid white, so every drawn glyph shows.
    GfxTexture* page = nullptr;
    fonts.fonts.GetFont(2)->Reset();
    ASSERT_EQ(g_pGfxDevice->CreateTexture(256, 128, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &page), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(page->LockRect(0, locked, nullptr, 0), GFX_OK);
    // Filled row by row, since the locked pitch may be wider than the 256 * 4 bytes of a row.
    for (int y = 0; y < 128; ++y)
        std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 0xFF, 256 * 4);
    page->UnlockRect(0);
    const std::vector<uint8_t> metrics = TestFontFile();
    ASSERT_EQ(fonts.fonts.GetFont(2)->SetMetrics(metrics.data(), metrics.size(), page), S_OK);

    XScrollBoxObject box;
    box.GetPlacement() = RECTEX{40, 20, 120, 60};
    ASSERT_TRUE(box.SetTraitText("Text.Row Offset", "20"));
    ASSERT_TRUE(box.SetTraitText("ScrollBox.Window Size", "3"));
    ASSERT_TRUE(box.SetTraitText("Text.Font.Size", "16"));
    box.SetRowCount(3);
    gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
    // The text is far wider than the box's 120 pixels, so without a cut it would light pixels to
    // the right of x 160.
    box.DrawRowText(1, u"Abcdefghijklmnopqrstuvwxyz Abcdefghijklmnopqrstuvwxyz", 0xFFFFFFFFu);
    gl.Graphics().EndScene();
    const std::vector<uint32_t> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), 320u * 120u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            // White text on a black background: one colour channel is enough to tell a lit pixel.
            const bool lit = (pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] & 0xFFu) > 128;
            const bool inBox = x >= 40 && x < 160 && y >= 20 && y < 80;
            (inBox ? inside : outside) += lit;
        }
    // Guards the next check, which would also pass if no text were drawn at all.
    EXPECT_GT(inside, 500) << "the row's text inside the box";
    EXPECT_EQ(outside, 0) << "the text that runs past the box";
    XEffect_Basic::ReleaseEffect();
}

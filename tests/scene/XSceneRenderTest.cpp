// Scene rendering on the null device: the three sorts on tables of records, the draw loops of
// the sorted lists by flags and kind, HUD screens, a frame without a region and the interface
// frame, checked through what the device was asked.

#include "scene/SceneHudScreen.h"
#include "render/XEffect.h"
#include "scene/XPlacedObject.h"
#include "objects/XObjectRegistry.h"
#include "scene/XRegion.h"
#include "scene/SceneTestSupport.h"
#include "render/XFont.h"
#include "render/XFontSystem.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

// A declaration is enough, since the tests use materials only as addresses.
class XMaterial;

namespace {

// A placed object that records each record it is asked to draw.
class DrawnObject : public XPlacedObject {
public:
    // The moveable flag decides which bit of the RenderList flags selects the object's opaque
    // records.
    explicit DrawnObject(std::vector<std::string>& log, const char* name, bool moveable = false) : m_log(log)
    {
        SetName(name);
        SetMoveable(moveable);
    }
    // Logs name/part@pass, for example "still/3@0", so one text shows which record was drawn, in
    // which order and for which kind of pass.
    void Render(XRenderItem* item, int pass) override
    {
        m_log.push_back(std::string(GetName()) + "/" + std::to_string(item->part) + "@" + std::to_string(pass));
    }

private:
    std::vector<std::string>& m_log;
};

// A terrain owner for the opaque sort.
class TerrainLike : public XSceneObject {
    // The type id is what sets this owner apart from a plain XSceneObject; the opaque sort puts
    // its records behind the others.
    QDV_DECLARE_TYPE(TerrainLike, TypeId::XTerrainObject)
};

// Makes a distinct fake address for each number, such as 0x2000 for 2. It serves only as a
// grouping key and must never be dereferenced, as no object lives there.
XMaterial* Material(int n)
{
    return reinterpret_cast<XMaterial*>(static_cast<uintptr_t>(0x1000 * n));
}
// The depth is the sort key and the part serves as the record's identity in the expected results.
// Fields not set here keep the defaults of XRenderItem.
XRenderItem Record(XSceneObject* owner, float depth, int part, XMaterial* material = nullptr)
{
    XRenderItem item;
    item.owner = owner;
    item.depth = depth;
    item.part = part;
    item.material = material;
    return item;
}

// Reduces a sorted list to its part numbers, so that an order can be compared with a plain list.
std::vector<int> Parts(const TArray<XRenderItem*>& sorted)
{
    std::vector<int> parts;
    for (const XRenderItem* item : sorted)
        parts.push_back(item->part);
    return parts;
}

TEST(SceneSorts, OpaqueRecordsGoNearToFarTerrainLastAndGroupByMaterial)
{
    XSceneObject object;
    TerrainLike terrain;
    TArray<XRenderItem> records;
    records.Add(Record(&object, 30.0f, 0, Material(1)));
    records.Add(Record(&terrain, 1.0f, 1, Material(2)));
    records.Add(Record(&object, 10.0f, 2, Material(2)));
    records.Add(Record(&object, 20.0f, 3, Material(3)));
    records.Add(Record(&object, 40.0f, 4, Material(2)));
    records.Add(Record(&terrain, 5.0f, 5, Material(3)));
    TArray<XRenderItem*> sorted;
    // Grouping runs after the depth order and can override it. Record 2 pulls up 4 and terrain 1,
    // which share material 2; record 3 pulls up terrain 5 with material 3; record 0 is left for
    // the end. Terrain 1 therefore comes before record 3 although terrain sorts last.
    XSceneDrawQueues::SortOpaque(records, sorted);
    // Near to far: 2(10) 3(20) 0(30) 4(40), then terrain 1(1) 5(5); then each material's later
    // records follow its first at once.
    EXPECT_EQ(Parts(sorted), std::vector<int>({2, 4, 1, 3, 5, 0}));
}

TEST(SceneSorts, BlendedRecordsPutTheFirstInOrderFirstThenFarToNear)
{
    XSceneObject object;
    TArray<XRenderItem> records;
    for (int i = 0; i < 5; ++i)
        records.Add(Record(&object, static_cast<float>(i * 10), i));
    // Records 1 and 3, at depths 10 and 30, are flagged. The others at 40, 20 and 0 must follow
    // from far to near, which gives 4, 2, 0.
    records[1].firstInOrder = true;
    records[3].firstInOrder = true;
    TArray<XRenderItem*> sorted;
    XSceneDrawQueues::SortBlended(records, sorted);
    ASSERT_EQ(sorted.GetCount(), 5);
    // Only the places of the two flagged records are fixed here, not their order among themselves.
    EXPECT_TRUE(sorted[0]->firstInOrder && sorted[1]->firstInOrder);
    const std::vector<int> parts = Parts(sorted);
    EXPECT_EQ(std::vector<int>(parts.begin() + 2, parts.end()), std::vector<int>({4, 2, 0}));
}

TEST(SceneSorts, SmallRecordsGoNearToFarThenTheFlaggedFarToNear)
{
    XSceneObject object;
    TArray<XRenderItem> records;
    // The unflagged records 1, 0 and 4 have depths 1, 5 and 7 and go near to far. The flagged 2
    // and 3 have depths 9 and 3 and go far to near, so the two halves run in opposite directions.
    const float depths[] = {5, 1, 9, 3, 7};
    for (int i = 0; i < 5; ++i)
        records.Add(Record(&object, depths[i], i));
    records[2].smallLast = true;
    records[3].smallLast = true;
    TArray<XRenderItem*> sorted;
    XSceneDrawQueues::SortSmall(records, sorted);
    EXPECT_EQ(Parts(sorted), std::vector<int>({1, 0, 4, 2, 3}));
}

// A scene that records the runs of records drawn with one effect.
class RunRecordingScene : public XSceneWin32 {
public:
    std::vector<int> runs;

protected:
    // Notes the length of the run and then passes it on, so the records are still drawn and the
    // drawn log stays meaningful.
    void DrawEffectRun(XRenderItem* const* records, int count, int kind) override
    {
        runs.push_back(count);
        XSceneWin32::DrawEffectRun(records, count, kind);
    }
};

class SceneRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT stops the test here if the null device could not be made. The counts are then
        // reset so that calls made during setup do not show up in the tests' numbers.
        ASSERT_TRUE(graphics.Created());
        Device().ResetCounts();
    }
    GfxDeviceNull& Device() { return graphics.Device(); }

    // Members are built in this order and destroyed in reverse, so the graphics exist before the
    // scene fixture and outlive it.
    NullGraphics graphics;
    SceneFixture fixture;
    std::vector<std::string> drawn;
};

TEST_F(SceneRender, TheOpaqueListDrawsByFlagsAndTheBlendedListUnlessDepthOrShadow)
{
    RunRecordingScene scene;
    DrawnObject still(drawn, "still");
    DrawnObject moving(drawn, "moving", true);
    XSceneDrawQueues& queues = scene.GetQueues();
    queues.opaque.Add(Record(&still, 1.0f, 0));
    queues.opaque.Add(Record(&moving, 2.0f, 1));
    queues.opaque.Add(Record(nullptr, 3.0f, 2));  // no owner: skipped
    queues.blended.Add(Record(&still, 4.0f, 3));
    // RenderList walks the sorted lists and not the queues, so they must be built after the last
    // record is added.
    queues.BuildSortedLists();

    struct Case {
        int flags;
        int kind;
        std::vector<std::string> drawn;
    };
    // Flag 1 selects still owners and flag 2 moveable ones, but only in the opaque list: with
    // flags 2 the blended record of the still owner is drawn all the same. Kinds 0 and 1 draw the
    // blended list, kinds 2 and 3 leave it out.
    const Case kCases[] = {
        {3, 0, {"still/0@0", "moving/1@0", "still/3@0"}},
        {1, 1, {"still/0@1", "still/3@1"}},
        {2, 0, {"moving/1@0", "still/3@0"}},
        {3, 2, {"still/0@2", "moving/1@2"}},
        {3, 3, {"still/0@3", "moving/1@3"}},
    };
    for (const Case& c : kCases) {
        drawn.clear();
        scene.RenderList(c.flags, c.kind);
        EXPECT_EQ(drawn, c.drawn) << c.flags << " " << c.kind;
    }
}

// An effect that draws a whole run between one begin and one end.
class RunEffect : public XEffect {
public:
    int begins = 0;
    int ends = 0;
    std::vector<int> runs;
    // Draws from the given index up to the first record with another effect and returns the index
    // of the last record drawn, so that the caller can go on behind it. Starting at 0 with three
    // matching records, it notes a run of 3 and returns 2.
    int RenderObjs(XRenderItem* const* list, int index, int count) override
    {
        ++begins;
        int last = index;
        for (; last < count && list[last]->effect == this; ++last)
            list[last]->owner->Render(list[last], 0);
        runs.push_back(last - index);
        ++ends;
        return last - 1;
    }
};

TEST_F(SceneRender, RecordsThatShareTheirOneEffectAreDrawnAsOneRun)
{
    RunRecordingScene scene;
    DrawnObject still(drawn, "still");
    RunEffect batching;
    XEffect plain;   // draws one record a call
    XSceneDrawQueues& queues = scene.GetQueues();
    // Depth rises with the index and the material changes together with the effect at 3, so the
    // sort leaves the records in this order. Records 0 to 2 share one effect, and 3 to 5 the
    // other.
    for (int i = 0; i < 6; ++i) {
        XRenderItem item = Record(&still, static_cast<float>(i), i, Material(i < 3 ? 1 : 2));
        item.effect = i < 3 ? static_cast<XEffect*>(&batching) : &plain;
        // Record 5 uses the same first effect as 3 and 4 but has a second one, which alone must
        // keep it out of their run.
        item.effectCount = i == 5 ? 2 : 1;
        queues.opaque.Add(item);
    }
    queues.BuildSortedLists();
    scene.RenderList(3, 0);
    EXPECT_EQ(scene.runs, std::vector<int>({3, 2}));  // the last has two effects: drawn alone
    EXPECT_EQ(batching.begins, 1);
    EXPECT_EQ(batching.ends, 1);
    EXPECT_EQ(batching.runs, std::vector<int>({3}));
    // Batching must not lose or reorder anything: all six records appear once, including the one
    // drawn outside a run.
    EXPECT_EQ(drawn, std::vector<std::string>({"still/0@0", "still/1@0", "still/2@0", "still/3@0", "still/4@0",
                                               "still/5@0"}));
    scene.runs.clear();
    batching.begins = 0;
    // Same records and flags, only another kind.
    scene.RenderList(3, 1);  // other kinds draw record by record
    EXPECT_TRUE(scene.runs.empty());
    EXPECT_EQ(batching.begins, 0);
}

TEST_F(SceneRender, AFrameWithoutARegionClearsBlackDrawsTheHudAndPresents)
{
    XScene& scene = fixture.scene;
    // No area was made current, so this is the path that has no world to draw. It must still open,
    // close and present one whole frame.
    scene.RenderWorld();
    EXPECT_EQ(Device().CallCount(GfxNullCall::Clear), 1u);
    EXPECT_EQ(graphics.Graphics().GetClearColour(), 0xFF000000u);
    EXPECT_EQ(Device().CallCount(GfxNullCall::BeginScene), 1u);
    EXPECT_EQ(Device().CallCount(GfxNullCall::EndScene), 1u);
    EXPECT_EQ(Device().CallCount(GfxNullCall::Present), 1u);
    EXPECT_EQ(Device().DrawCount(), 0u);
    // The leader's view is prepared only for an area, while the interface is drawn in either case.
    EXPECT_FALSE(fixture.host.Called("PrepareLeaderView"));
    EXPECT_TRUE(fixture.host.Called("DrawInterfaceContainer"));
    // Both markers must be down again after the frame, or code that asks for the current pass
    // later would get a stale answer.
    EXPECT_FALSE(g_bWorldPass);
    EXPECT_FALSE(scene.IsDrawingHud());

    // Cinema mode hides the interface's container.
    fixture.host.Clear();
    // The host's call log was emptied just before, so a container drawn in the first frame cannot
    // be mistaken for one in this frame.
    fixture.host.hidesInterface = true;
    scene.RenderWorld();
    EXPECT_FALSE(fixture.host.Called("DrawInterfaceContainer"));
}

TEST_F(SceneRender, AFrameInAnAreaClearsWithItsBackgroundAndDrawsTheWorld)
{
    XScene& scene = fixture.scene;
    XRegion* region = new XRegion;
    region->SetName("Harbor");
    XArea* area = new XArea;
    area->SetName("Dock");
    // The text lists red, green, blue and alpha, while the clear colour packs alpha first: 255,
    // 10, 20, 30 become FF, 0A, 14, 1E, hence 0xFF0A141E.
    area->SetTraitText("Background.Color", "10 20 30 255");
    region->AddChild(area);
    scene.GetRegions().AddChild(region);
    ASSERT_TRUE(scene.SetCurrentArea(area, 0));
    DrawnObject* crate = new DrawnObject(drawn, "crate");
    area->GetObjects().AddChild(crate);
    scene.RenderWorld();
    EXPECT_EQ(graphics.Graphics().GetClearColour(), 0xFF0A141Eu);
    EXPECT_TRUE(fixture.host.Called("PrepareLeaderView"));
    EXPECT_EQ(Device().CallCount(GfxNullCall::Present), 1u);
}

TEST_F(SceneRender, DrawScreenDrawsOnlyHudManagersAndMenuScreens)
{
    XScene& scene = fixture.scene;
    XSceneObject plain;
    XObjectMgr manager;
    const size_t logged = Device().GetLog().size();
    // A plain object, a plain manager and null are all turned down before any drawing, so a caller
    // need not sort out the kinds itself.
    EXPECT_FALSE(scene.DrawScreen(&plain));
    EXPECT_FALSE(scene.DrawScreen(&manager));
    EXPECT_FALSE(scene.DrawScreen(nullptr));
    EXPECT_EQ(Device().GetLog().size(), logged);

    SceneHudScreen hud;
    XGraphics& g = graphics.Graphics();
    // Culling and fog are set to values that differ from those of the 2-D drawing, so the checks
    // below fail if the states are not restored.
    g.SetRenderState(XRS_CULLMODE, GFX_CULL_CCW);
    g.SetRenderState(XRS_FOGENABLE, 1);
    // The result speaks of a dialog and not of success, so false must not be read as a refusal.
    EXPECT_FALSE(scene.DrawScreen(&hud));  // drawn, but no dialog
    EXPECT_GT(Device().CallCount(GfxNullCall::SetRenderState), 0u);
    // The 3-D states are back as they were.
    EXPECT_EQ(g.GetRenderState(XRS_ZENABLE), 1u);
    EXPECT_EQ(g.GetRenderState(XRS_CULLMODE), static_cast<uint32_t>(GFX_CULL_CCW));
    EXPECT_EQ(g.GetRenderState(XRS_FOGENABLE), 1u);
}

// The 2-D states hold while a screen's children draw.
class StateProbe : public XSceneObject {
public:
    // The value 99 marks a state that was never read. A probe whose screen is passed over keeps
    // it.
    uint32_t z = 99, cull = 99, fog = 99;
    // Reads the states at the moment the child is drawn, because they are already restored when
    // DrawScreen returns.
    void RenderHudObj() override
    {
        z = g_pGraphics->GetRenderState(XRS_ZENABLE);
        cull = g_pGraphics->GetRenderState(XRS_CULLMODE);
        fog = g_pGraphics->GetRenderState(XRS_FOGENABLE);
    }
};

TEST_F(SceneRender, ScreensDrawIn2DStatesAndTheTextBatchIsFlushedAfterScreensAndTheBlendedList)
{
    XScene& scene = fixture.scene;
    XFontSystem fonts;
    fonts.Init(nullptr, 0);
    // The global points to a font system on this test's stack, so the old pointer has to be put
    // back before the test ends.
    XFontSystem* saved = std::exchange(g_pTextBatch, &fonts);
    XFont& font = *fonts.GetFont(0);

    SceneHudScreen hud;
    hud.SetDisplayed(true);
    auto* probe = new StateProbe;
    hud.AddChild(probe);
    graphics.Graphics().SetRenderState(XRS_FOGENABLE, 1);
    font.BeginBatch();   // text a screen left open
    // The draw must close the batch left open above as well as draw the children, since the depth
    // is checked to be 0 afterwards.
    scene.DrawScreen(&hud);
    EXPECT_EQ(probe->z, 0u);
    EXPECT_EQ(probe->cull, static_cast<uint32_t>(GFX_CULL_NONE));
    EXPECT_EQ(probe->fog, 0u);
    EXPECT_EQ(font.GetBatchDepth(), 0);

    // Two nested batches show that the flush brings the depth to 0 whatever it was, and does not
    // just close one level. The lists are empty here, so the flush does not depend on a record
    // being drawn.
    font.BeginBatch();
    font.BeginBatch();
    scene.RenderList(3, 0);
    EXPECT_EQ(font.GetBatchDepth(), 0);
    // Depth and shadow passes draw no blended records and leave the text alone.
    font.BeginBatch();
    scene.RenderList(3, 2);
    EXPECT_EQ(font.GetBatchDepth(), 1);
    // The depth pass left the batch open on purpose, so the test closes it itself before the fonts
    // go.
    font.FlushBatch();
    g_pTextBatch = saved;
}

TEST_F(SceneRender, TheInterfaceFrameClearsBlueAndStopsWhenNothingShows)
{
    XScene& scene = fixture.scene;
    // The host is updated first and only then asked whether something shows, which is why one call
    // is logged although no scene begins.
    fixture.host.interfaceShows = false;
    scene.RunInterfaceFrame();
    EXPECT_EQ(Device().CallCount(GfxNullCall::BeginScene), 0u);
    EXPECT_EQ(fixture.host.calls, std::vector<std::string>({"UpdateInterface"}));

    fixture.host.interfaceShows = true;
    fixture.host.Clear();
    scene.RunInterfaceFrame();
    EXPECT_EQ(graphics.Graphics().GetClearColour(), 0xFF8080FFu);
    EXPECT_EQ(Device().CallCount(GfxNullCall::Present), 1u);
    // The order is part of the contract: updates come before drawing, the post process follows the
    // interface, and the mouse state of the frame is reset last. PostUpdateInterface is expected
    // twice.
    const std::vector<std::string> expected = {"UpdateInterface", "UpdateGameMgr", "PostUpdateInterface",
                                               "PostUpdateInterface", "DrawInterface", "RunInterfacePostProcess",
                                               "ResetMouseFrameState"};
    EXPECT_EQ(fixture.host.calls, expected);
}

TEST(SceneViewport, VirtualUnitsBecomeFractionsDevicePixelsAndItsOwnCoordinates)
{
    // The virtual screen is 1280 by 720, so 640 and 360 become the fraction 0.5. On a 1920 by 1080
    // target this gives 960 and 540, for the corner as well as for the size.
    const XSceneViewport corner = XSceneViewport::FromVirtual("Mirror", 3, 640, 360, 640, 360, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(corner.x, 0.5f);
    EXPECT_FLOAT_EQ(corner.height, 0.5f);
    const GfxViewport device = corner.ToDevice(1920, 1080);
    EXPECT_EQ(device, (GfxViewport{960, 540, 960, 540, 0.0f, 0.5f}));
    // (int) of the products: 1/3 of 1000 is 333.
    const XSceneViewport third = XSceneViewport::FromVirtual("Third", 1, 1280.0f / 3.0f, 0, 1280.0f / 3.0f, 720);
    EXPECT_EQ(third.ToDevice(1000, 100).x, 333u);
    EXPECT_EQ(third.ToDevice(1000, 100).width, 333u);
    // A rectangle from bad data stays inside the target.
    const XSceneViewport past = XSceneViewport::FromVirtual("Past", 2, -100, 600, 2000, 400);
    // The left edge of -100 moves to 0 and the width is cut to 1280. The top stays at 600, which
    // leaves 720 - 600 = 120 of the 400 lines.
    EXPECT_EQ(past.ToDevice(1280, 720), (GfxViewport{0, 600, 1280, 120, 0.0f, 1.0f}));

    struct Case {
        float sx, sy, vx, vy;
    };
    // The screen's centre is the bottom-right viewport's top-left corner.
    for (const Case& c : {Case{0, 0, -1, 1}, Case{1, -1, 1, -1}, Case{0.5f, -0.5f, 0, 0}}) {
        // The start value 9 lies outside the range of -1 to 1, so an output that was not written
        // is noticed. This viewport covers x from 0 to 1 and y from 0 to -1 of the screen, so
        // (0.5, -0.5) is its middle and maps to (0, 0).
        float vx = 9, vy = 9;
        ASSERT_TRUE(corner.MapFromScreen(c.sx, c.sy, vx, vy));
        EXPECT_FLOAT_EQ(vx, c.vx);
        EXPECT_FLOAT_EQ(vy, c.vy);
    }
    float vx = 0, vy = 0;
    // A viewport without width has nothing to scale by, so the mapping reports failure.
    EXPECT_FALSE(XSceneViewport::FromVirtual("Flat", 4, 0, 0, 0, 100).MapFromScreen(0, 0, vx, vy));
}

TEST_F(SceneRender, EachEnabledViewportWithACameraDrawsTheSceneAgainInItsRectangle)
{
    // Must be declared before the objects are made: the viewport's camera is held as a handle,
    // which is resolved when needed.
    XObjectRegistry::Scope registry;
    XScene& scene = fixture.scene;
    XRegion* region = new XRegion;
    region->SetName("Harbor");
    XArea* area = new XArea;
    area->SetName("Dock");
    region->AddChild(area);
    scene.GetRegions().AddChild(region);
    ASSERT_TRUE(scene.SetCurrentArea(area, 0));
    area->GetObjects().AddChild(new DrawnObject(drawn, "crate"));
    // The camera gets a log of its own, so that it cannot add entries to the crate's.
    std::vector<std::string> unused;
    auto* camera = new DrawnObject(unused, "MirrorCam");
    area->GetObjects().AddChild(camera);

    XSceneViewport mirror = XSceneViewport::FromVirtual("Mirror", 1, 960, 0, 320, 180);
    mirror.camera = XObjectHandle::Of(camera);
    scene.AddViewport(mirror);
    XSceneViewport off = XSceneViewport::FromVirtual("Off", 2, 0, 0, 320, 180);
    off.camera = XObjectHandle::Of(camera);
    // This one has a valid camera and is passed over only because it is disabled. The viewport
    // added after it has no camera, so the two cover different reasons.
    off.enabled = false;
    scene.AddViewport(off);
    scene.AddViewport(XSceneViewport::FromVirtual("NoCamera", 3, 0, 540, 320, 180));
    ASSERT_NE(scene.FindViewport(2), nullptr);

    // Makes sure the handle finds its object; otherwise the mirror would be skipped and the later
    // checks would fail for a misleading reason.
    ASSERT_EQ(mirror.camera.Resolve(), camera);
    Device().EnableLog(true);
    scene.RenderWorld();
    Device().EnableLog(false);
    std::vector<std::string> viewports;
    // A search that may match only at position 0 is a test for the prefix.
    for (const std::string& line : Device().GetLog())
        if (line.rfind("SetViewport", 0) == 0)
            viewports.push_back(line);
    // One rectangle for the mirror, then the full target again, so that what is drawn later is not
    // confined to the small one.
    EXPECT_EQ(viewports, (std::vector<std::string>{"SetViewport 960 0 320 180", "SetViewport 0 0 1280 720"}));
    int uses = 0;
    for (size_t i = 0; i < fixture.host.calls.size(); ++i) {
        if (fixture.host.calls[i] != "UseViewportCamera MirrorCam")
            continue;
        ++uses;
        // The next entry is read by index, so its existence is asserted first. The frame's camera
        // must come back directly after each use, before any other host call.
        ASSERT_LT(i + 1, fixture.host.calls.size());
        EXPECT_EQ(fixture.host.calls[i + 1], "RestoreFrameCamera");
    }
    EXPECT_EQ(uses, 1);

    scene.RemoveViewport(1);
    EXPECT_EQ(scene.FindViewport(1), nullptr);
    EXPECT_EQ(scene.GetViewports().GetCount(), 2);
    // The objects go before the registry of this test.
    scene.ReleaseArea();
    // The current area is released first, so the scene no longer refers to it when its region is
    // removed.
    scene.GetRegions().ClearChildren();
}

}  // namespace

// In an area's frame the HUD pass draws the active HUD managers and passes over an inactive
// one (a puzzle HUD waiting for its puzzle).
TEST_F(SceneRender, TheHudPassDrawsOnlyActiveHudManagers)
{
    XScene& scene = fixture.scene;
    XRegion* region = new XRegion;
    region->SetName("Harbor");
    XArea* area = new XArea;
    area->SetName("Dock");
    region->AddChild(area);
    scene.GetRegions().AddChild(region);
    ASSERT_TRUE(scene.SetCurrentArea(area, 0));
    auto* shown = new SceneHudScreen;
    auto* waiting = new SceneHudScreen;
    // The two screens are siblings in one list and differ only in this flag, so nothing else can
    // explain a difference between their probes.
    waiting->SetActive(false);
    auto* shownProbe = new StateProbe;
    auto* waitingProbe = new StateProbe;
    shown->AddChild(shownProbe);
    waiting->AddChild(waitingProbe);
    scene.GetHudScreens().AddChild(shown);
    scene.GetHudScreens().AddChild(waiting);
    scene.RenderWorld();
    EXPECT_EQ(shownProbe->z, 0u);     // drawn, in the 2-D states
    EXPECT_EQ(waitingProbe->z, 99u);  // never drawn
    // The probes belong to the screens, so their values are read before the children are cleared.
    scene.GetHudScreens().ClearChildren();
}

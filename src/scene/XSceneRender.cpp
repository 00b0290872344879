// How the scene turns its objects into a frame: the set-up pass that fills the draw queues,
// the sorted lists and their drawing, the world render, HUD screens and the interface frame.
#include "anim/XAnimWorld.h"
#include "core/XColor.h"
#include "core/XGlobalManagers.h"
#include "objects/XHudScreen.h"
#include "render/XEffect.h"
#include "render/XFontSystem.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XGraphics.h"
#include "scene/XPlacedObject.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneWin32.h"

#include <iterator>

namespace {

constexpr const char* kGlowEnable = "Cam.Glow.Enable";
constexpr const char* kAmbientOcclusionEnable = "Cam.Screen Space Ambient Occlusion.Enable";

XColorFloat ToColorFloat(XColorDWord color)
{
    XColorFloat result;
    result.FromDWord(color);
    return result;
}

}  // namespace

// ---- the set-up pass --------------------------------------------------------------------------

void XScene::DrawObjects()
{
    // The queues are emptied first because the set-up calls below refill them. DoDrawScene comes
    // through here for the world and again for each viewport it draws, so every one starts from
    // its own records.
    m_queues.ClearForFrame();
    if (m_currentRegion)
        m_currentRegion->SetupPrimitives();
    m_party->SetupPrimitives();
    m_worldSpawn.SetupPrimitives();
    m_attachedSpawn.SetupPrimitives();
    GetHost().SetupAmmunitionPrimitives();
}

void XSceneWin32::DrawObjects()
{
    // The base call comes first because it clears the queues; camera records queued before it
    // would be lost.
    XScene::DrawObjects();
    if (m_drawCamera) {
        if (XSceneObject* camera = GetHost().GetGlobalCamera())
            camera->SetupPrimitives();
    }
}

void XScene::SetNeighbourEffects(const XEffect* previous, const XEffect* next, bool last)
{
    m_previousEffect = previous;
    m_nextEffect = next;
    m_lastRecord = last;
}

void XScene::DrawEffectRun(XRenderItem* const* records, int count, int kind)
{
    for (int i = 0; i < count;) {
        // Kinds that batch the main pass draw as many records as they can at once.
        XEffect* effect = records[i]->effect;
        // RenderObjs returns the index of the last record it drew, and a value below i means it
        // took none. With i = 0 and a result of 2, records 0 to 2 are done and the loop goes on at
        // 3; with -1, record 0 is drawn alone and i becomes 1. Either way i grows, so the loop
        // ends.
        const int last = kind == 0 && effect ? effect->RenderObjs(records, i, count) : -1;
        if (last >= i) {
            i = last + 1;
            continue;
        }
        DrawDeferredItem(records[i], kind);
        ++i;
    }
}

void XScene::FlushTextBatch()
{
    if (g_pTextBatch)
        g_pTextBatch->FlushBatches();
}

void XScene::DoDrawScene()
{
    m_secondaryPass = false;
    // Emptied before the set-up pass, since RunSecondaryPass later draws whatever this list has
    // gathered by then.
    m_queues.secondary.Clear();
    DrawObjects();
    if (m_skyBox)
        m_skyBox->Draw();
    if (m_fog) {
        if (g_pGraphics)
            g_pGraphics->SetRenderStateBlock(0);
        m_fog->Draw();
    }
    // Has to stand between the set-up and RenderList: the sorted lists are what gets drawn, so a
    // record queued after this point would not appear in them.
    m_queues.BuildSortedLists();
    if (XSceneLightList* lights = GetLightList()) {
        // The lights that follow visible party members and spawned objects.
        m_party->ForEachObject([](XSceneObject* object, void* list) {
            if (object->IsVisible())
                static_cast<XSceneLightList*>(list)->AddLightsOf(*object);
            return false;
        }, lights, WALK_VISIBLE_ONLY, TypeId::XSceneObject);
        lights->AddLightsOf(m_worldSpawn);
    }
    // Flags 3 takes static and moveable records together and allows batching; kind 0 is the main
    // pass.
    RenderList(3, 0);
}

// ---- drawing the lists ------------------------------------------------------------------------

void XSceneWin32::RenderList(int flags, int kind)
{
    TArray<XRenderItem*>& opaque = m_queues.sortedOpaque;
    const int count = opaque.GetCount();
    for (int i = 0; i < count;) {
        XRenderItem* record = opaque[i];
        // Neighbours are null at the ends of the list. For the last of three records, previous is
        // the effect of record 1, next is null and the last flag is true.
        const XEffect* previous = i > 0 ? opaque[i - 1]->effect : nullptr;
        const XEffect* next = i + 1 < count ? opaque[i + 1]->effect : nullptr;
        SetNeighbourEffects(previous, next, i + 1 == count);
        if (flags == 3) {
            // Records in a row that share one effect, and have no further ones, go out as one run.
            // With effects A, A, B, all of effectCount 1, the first run is records 0 and 1, and i
            // then moves to 2.
            if (record->effectCount == 1 && record->effect && kind == 0) {
                int end = i + 1;
                while (end < count && opaque[end]->effect == record->effect && opaque[end]->effectCount == 1)
                    ++end;
                DrawEffectRun(&opaque[i], end - i, kind);
                i = end;
                continue;
            }
            DrawDeferredItem(record, kind);
        } else {
            // Bit 1 of flags selects static records and bit 2 moveable ones. An owner that is not
            // an XPlacedObject counts as static, so it is drawn with flags 1 and skipped with
            // flags 2.
            const XPlacedObject* placed = XCast<XPlacedObject>(record->owner);
            const bool moveable = placed && placed->IsMoveable();
            if (moveable ? (flags & 2) : (flags & 1))
                DrawDeferredItem(record, kind);
        }
        ++i;
    }
    // Kinds 2 and 3 draw opaque records alone. For the others, decals go between the opaque and
    // the blended records, and the secondary pass leaves the decals out.
    if (kind != 2 && kind != 3) {
        if (!m_secondaryPass)
            GetHost().DrawDecals(kind == 1 ? 0 : 1);
        for (XRenderItem* record : m_queues.sortedBlended)
            DrawDeferredItem(record, kind);
        FlushTextBatch();
    }
    // Forgets the neighbours, so that later draws outside this list do not see effects of records
    // that are no longer around them.
    SetNeighbourEffects(nullptr, nullptr, false);
    if (g_pGraphics)
        g_pGraphics->ClearBindings();
}

void XScene::RenderPass(int mask, int kind)
{
    // Runs the set-up again and so replaces what the queues held before; a caller cannot go on
    // drawing its earlier lists afterwards. The mask is passed on as RenderList's flags.
    DrawObjects();
    m_queues.BuildSortedLists();
    RenderList(mask, kind);
}

void XScene::DrawDeferredItems()
{
    // Walks the queue itself in the order it was filled, without a sorted list, and leaves it
    // intact. RenderWorld relies on that when it draws these items twice for refraction.
    for (XRenderItem& record : m_queues.deferred)
        DrawDeferredItem(&record, 0);
}

void XScene::DrawDeferredItem(XRenderItem* record, int pass)
{
    if (!record || !record->owner)
        return;
    if (g_pGraphics)
        g_pGraphics->SetTexture(0, record->texture);
    record->owner->Render(record, pass);
    // Stage 1 is unbound after each record so that a texture left there does not carry over into
    // the next one.
    if (g_pGraphics)
        g_pGraphics->SetTexture(1, nullptr);
}

void XScene::SortDeferredDraws()
{
    XSceneDrawQueues::SortBlended(m_queues.overlay, m_queues.sortedOverlay);
}

void XScene::RunSecondaryPass()
{
    // While this is set, RenderList draws no decals and the render scene no longer reports a main
    // world pass. It must be reset at the end, or both would carry over into later drawing.
    m_secondaryPass = true;
    // A copy is walked, because clearing the queues and the set-up calls below could otherwise
    // change the list under the loop.
    TArray<XSceneObject*> objects(m_queues.secondary);
    m_queues.ClearForFrame();
    if (g_pGraphics)
        g_pGraphics->SetRenderStateBlock(0);
    for (XSceneObject* object : objects)
        object->SetupPrimitives();
    m_queues.BuildSortedLists();
    RenderList(3, 0);
    XSceneHost& host = GetHost();
    // With nothing listed the glow target would stay black and the combine would hand the
    // picture back unchanged: two full-screen copies and the bloom chain for nothing.
    if (m_glowThisFrame && m_queues.HasSortedItems() && host.GetCameraFlag(kGlowEnable)) {
        host.RunRenderPass(XSceneHost::PASS_GLOW_PRE);
        host.RunRenderPass(XSceneHost::PASS_GLOW_POST);
    }
    m_secondaryPass = false;
}

// ---- screens ----------------------------------------------------------------------------------

bool XScene::DrawScreen(XSceneObject* screen)
{
    const bool menu = DynamicCast(screen, TypeId::XMenuScreen) != nullptr;
    XHudScreen* hud = XCast<XHudScreen>(screen);
    if (!menu && !hud)
        return false;
    // The cast is unchecked; the early return above limits it to menu and HUD screens.
    XObjectMgr* manager = static_cast<XObjectMgr*>(screen);
    XGraphics* graphics = g_pGraphics;
    // The 2-D states: no depth, culling, fog or lighting; the 3-D values come back after.
    static constexpr int kScreenStates[] = {XRS_ZENABLE, XRS_ZWRITEENABLE, XRS_CULLMODE, XRS_FOGENABLE, XRS_LIGHTING};
    static constexpr uint32_t kScreenValues[] = {0, 0, GFX_CULL_NONE, 0, 0};
    // The saved values, kScreenStates and kScreenValues share one index, so a state added to the
    // first table needs its value at the same place in the second.
    uint32_t saved[std::size(kScreenStates)] = {};
    if (graphics) {
        for (size_t i = 0; i < std::size(kScreenStates); ++i) {
            saved[i] = graphics->GetRenderState(kScreenStates[i]);
            graphics->SetRenderState(kScreenStates[i], kScreenValues[i]);
        }
    }
    bool dialog = false;
    // The menu test must come first, as hud can be null for a menu. When menu is false, the early
    // return has already made sure that hud is set.
    if (menu || (!hud->IsDrawSuppressed() && hud->IsDisplayed())) {
        manager->RenderHudObjs();
        manager->RenderOverlay();
    }
    // Stands outside the visibility test, so a suppressed or hidden HUD still gets its dialog
    // call. The result is what DrawScreen returns; for a screen that is no HUD it stays false.
    if (hud)
        dialog = hud->RenderDialog();
    if (graphics) {
        for (size_t i = 0; i < std::size(kScreenStates); ++i)
            graphics->SetRenderState(kScreenStates[i], saved[i]);
    }
    FlushTextBatch();
    return dialog;
}

// ---- the world render -------------------------------------------------------------------------

void XScene::RenderWorld(bool present)
{
    // Draws one whole frame in a fixed order: depth and shadow passes, the world, deferred items
    // between the glow passes, the secondary pass, viewports, full-screen effects, then HUD and
    // interface. Shadow maps come before BeginScene because the world is lit with them. The HUD
    // comes after the full-screen effects, so these do not touch it.
    XSceneHost& host = GetHost();
    XGraphics* graphics = g_pGraphics;
    // Installs the render scene as g_pRenderScene until this method returns, so the HUD part below
    // is covered too.
    const XSceneRenderFrame frame(m_renderScene);
    g_bWorldPass = true;
    if (host.GetCameraFlag(kAmbientOcclusionEnable))
        host.RunRenderPass(XSceneHost::PASS_AMBIENT_OCCLUSION_DEPTH);
    const XSceneLightList* lights = GetLightList();
    if (lights && lights->GetShadowLight()) {
        // The static map is drawn once and kept while m_staticShadowDone stays set; the dynamic
        // map is redrawn each frame that has a shadow light.
        if (!m_staticShadowDone) {
            host.RunRenderPass(XSceneHost::PASS_STATIC_SHADOW_MAP);
            m_staticShadowDone = true;
        }
        host.RunRenderPass(XSceneHost::PASS_DYNAMIC_SHADOW_MAP);
    }
    const XColorDWord background = m_currentArea ? m_currentArea->GetBackgroundColor() : XColorDWord(0xFF000000u);
    if (graphics)
        graphics->BeginScene(ToColorFloat(background));
    // Reset before the world is drawn and read after it, so the flag tells whether this frame's
    // drawing asked for glow.
    m_glowThisFrame = false;
    if (m_currentRegion) {
        host.PrepareLeaderView();
        DoDrawScene();
    }
    host.DrawAmmunitionEffects();
    // Decided once and kept, so that the pre and post passes run as a pair even if an option
    // changes between them.
    const bool glow = host.GetPlayerOption("Glow") && m_glowThisFrame && host.GetCameraFlag(kGlowEnable);
    if (glow)
        host.RunRenderPass(XSceneHost::PASS_GLOW_PRE);
    // With refraction on, the same deferred items are drawn twice, once on each side of the middle
    // pass.
    if (host.GetPlayerOption("Screen Refraction")) {
        host.RunRenderPass(XSceneHost::PASS_REFRACTION_BEGIN);
        DrawDeferredItems();
        host.RunRenderPass(XSceneHost::PASS_REFRACTION_MIDDLE);
        DrawDeferredItems();
        host.RunRenderPass(XSceneHost::PASS_REFRACTION_END);
    } else {
        DrawDeferredItems();
    }
    if (glow)
        host.RunRenderPass(XSceneHost::PASS_GLOW_POST);
    // Comes after the deferred items because it clears and refills the queues they are drawn from.
    RunSecondaryPass();
    DrawViewports();
    host.RestoreFrameCamera();
    g_bWorldPass = false;
    if (host.GetCameraFlag(kAmbientOcclusionEnable))
        host.RunRenderPass(XSceneHost::PASS_AMBIENT_OCCLUSION);
    if (host.GetCameraFlag("Cam.Depth of Field.Enable"))
        host.RunRenderPass(XSceneHost::PASS_DEPTH_OF_FIELD);
    if (host.GetCameraFlag("Cam.HDR.Enable"))
        host.RunRenderPass(XSceneHost::PASS_FAKE_HDR);

    m_drawingHud = true;
    XSceneObject* mainHud = static_cast<XSceneObject*>(g_pMainHud);
    auto drawHud = [&](XSceneObject* screen) {
        XHudScreen* hud = XCast<XHudScreen>(screen);
        if (hud && !hud->IsDisplayed())
            return;
        if (!DrawScreen(screen))
            host.RenderCameraEffects();
        if (hud)
            hud->RenderFadeTexts();
    };
    // The other HUD managers only while active (an inactive puzzle HUD waits unseen).
    for (const TAutoPtr<XSceneObject>& screen : m_hudScreens.GetChildren()) {
        const XHudScreen* hud = XCast<XHudScreen>(screen.Get());
        if (screen.Get() != mainHud && (!hud || hud->IsActive()))
            drawHud(screen.Get());
    }
    // The main HUD goes last of the HUD screens. DrawScreen turns depth testing off, so what is
    // drawn later covers what was drawn before; the message screen and the interface container
    // then go on top of it.
    if (mainHud)
        drawHud(mainHud);
    if (XSceneObject* message = host.GetMessageScreen())
        DrawScreen(message);
    if (!host.HidesInterface())
        host.DrawInterfaceContainer();
    m_drawingHud = false;
    if (graphics) {
        graphics->EndScene();
        if (present)
            graphics->Present();
    }
}

XSceneViewport& XScene::AddViewport(const XSceneViewport& viewport)
{
    // The reference points into the array, so it should not be kept across later adds or removals;
    // FindViewport gets the entry again by its id.
    return m_viewports[m_viewports.Add(viewport)];
}

XSceneViewport* XScene::FindViewport(int id)
{
    for (XSceneViewport& viewport : m_viewports)
        if (viewport.id == id)
            return &viewport;
    return nullptr;
}

void XScene::RemoveViewport(int id)
{
    for (int i = 0; i < m_viewports.GetCount(); ++i) {
        if (m_viewports[i].id == id) {
            m_viewports.RemoveAt(i);
            // Ids are not checked for duplicates when added, so just the first match goes.
            // Returning at once also avoids walking on over the shifted entries.
            return;
        }
    }
}

void XScene::DrawViewports()
{
    GfxDevice* device = g_pGfxDevice;
    if (m_viewports.IsEmpty() || !device || !m_currentRegion)
        return;
    GfxViewport full;
    device->GetViewport(full);
    XSceneHost& host = GetHost();
    bool drew = false;
    for (int i = 0; i < m_viewports.GetCount(); ++i) {
        const XSceneViewport viewport = m_viewports[i];
        XSceneObject* camera = viewport.camera.Resolve();
        // UseViewportCamera switches the camera, so it is asked last, after a disabled viewport or
        // one whose camera no longer resolves has been ruled out.
        if (!viewport.enabled || !camera || !host.UseViewportCamera(camera))
            continue;
        drew = true;
        // The frame's full viewport is the back buffer's.
        device->SetViewport(viewport.ToDevice(full.width, full.height));
        // The depth left by the world would otherwise hide parts of the viewport's own scene.
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        DoDrawScene();
        // The main camera back before the next viewport takes its place.
        host.RestoreFrameCamera();
    }
    if (drew)
        device->SetViewport(full);
}

void XScene::DrawScreenFrame(XSceneObject* underlay, XSceneObject* screen)
{
    XGraphics* graphics = g_pGraphics;
    if (!graphics || !screen)
        return;
    // Makes a complete frame of its own, from BeginScene to Present, so it is not meant to run
    // inside another frame. The underlay is drawn first and the screen covers it.
    graphics->BeginScene(ToColorFloat(XColorDWord(0xFF8080FFu)));
    {
        const XSceneRenderFrame frame(m_renderScene);
        SetDrawingHud(true);
        if (underlay)
            DrawScreen(underlay);
        DrawScreen(screen);
        SetDrawingHud(false);
    }
    graphics->EndScene();
    graphics->Present();
}

void XScene::RunInterfaceFrame()
{
    XSceneHost& host = GetHost();
    // Animations the screens start now follow the real clock.
    XAnimWorld::Get().interfaceRunning = true;
    const bool updated = host.UpdateInterface();
    XAnimWorld::Get().interfaceRunning = false;
    // When the interface reports no update, nothing is drawn or presented.
    if (!updated)
        return;
    // Pausing, loading or a media error stops the world's update but not the drawing below, so the
    // screens keep being shown.
    if (!host.IsInterfacePaused() && !host.IsLoadingScreenActive() && !host.IsMediaError())
        Update();
    host.PostUpdateInterface();
    XGraphics* graphics = g_pGraphics;
    if (graphics)
        graphics->BeginScene(ToColorFloat(XColorDWord(0xFF8080FFu)));
    {
        // The screens' HUD objects queue their records through the render scene.
        const XSceneRenderFrame frame(m_renderScene);
        host.DrawInterface();
    }
    host.RunInterfacePostProcess();
    // Follows the update and drawing of the interface, so both still see this frame's mouse state.
    host.ResetMouseFrameState();
    if (graphics) {
        graphics->EndScene();
        graphics->Present();
    }
}

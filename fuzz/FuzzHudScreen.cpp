// libFuzzer target: a HUD screen file (a HUD manager with menu objects, HUD objects, groups,
// logics, behaviours and every kind of HUD action) read through the object reader and the type
// registry, then the screen routed HUD events, its behaviours' actions run on their elements,
// updated, paused, reset and copied as the interface does with it. Damaged files must fail
// with the engine's file error and leave nothing allocated.

#include "core/XEngineClocks.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XMessageBox.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void Exercise(XHudObjectMgrBase& screen)
{
    auto visit = [](XSceneObject* object) {
        XHudLogicMgr* logics = object->GetHudLogicMgr();
        if (!logics)
            return;
        for (int event = 0; event < 19; ++event)
            logics->HandleHudEvent(object, event, false);
        XHudLogicList copies;
        for (const TAutoPtr<XHudLogic>& logic : logics->GetLogics())
            copies.AddTail(TAutoPtr<XHudLogic>(logic->Clone()));
        if (XHudLogic* logic = logics->GetRunningLogic()) {
            for (const TAutoPtr<XHudBehavior>& behavior : logic->GetBehaviors()) {
                // Every action of the behaviour on its element, as a fired behaviour runs them.
                behavior->Trigger(object, true, true);
                behavior->Pause();
                behavior->Resume();
                behavior->Reset();
            }
        }
        if (auto* element = XCast<XMenuObject>(object)) {
            element->Activate();
            (void)element->GetScreenRect();
            (void)element->MapToBackBuffer(XBackBufferScale{1.5f, 1.5f, false, false});
        }
    };
    ForEachScreenElement(screen, visit);
    for (int frame = 0; frame < 3; ++frame) {
        ++g_pEngineClocks->m_nTickCount;
        g_pEngineClocks->m_fRealTime += 0.5f;
        g_pEngineClocks->m_fGameTime += 0.5f;
        screen.Update();
    }
    screen.ResetHud();
    if (auto* hud = XCast<XHudObjectMgr>(&screen)) {
        hud->SyncHudObjectVisibility(true);
        hud->SyncHudObjectVisibility(false);
        hud->PlayFadeText("A", 1.0f, 0.5f, "B", false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        RegisterHudTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;

    XEngineClocks clocks;
    clocks.m_fRealTime = clocks.m_fGameTime = 1.0f;
    g_pEngineClocks = &clocks;
    XGameMgrWin32 gameMgr;
    g_pGameMgr = &gameMgr;
    {
        XObjectRegistry::Scope registry;
        XFileBuffer stream;
        stream.OpenMemory(const_cast<uint8_t*>(data), size);
        std::unique_ptr<XFileObjectTyped> object;
        try {
            object.reset(XFileObjectTyped::CreateFromStream(stream, TypeId::XHudObjectMgrBase));
        } catch (QDV_EXCEPTION_TYPE) {
            // A damaged screen fails its load and leaves nothing behind.
        }
        if (auto* screen = XCast<XHudObjectMgrBase>(object.get()))
            Exercise(*screen);
    }
    g_pGameMgr = nullptr;
    g_pEngineClocks = nullptr;
    return 0;
}

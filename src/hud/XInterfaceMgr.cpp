/*
 * Decides which menu screen or HUD is current, routes HUD events to the behaviours of its
 * elements, updates and draws the interface each frame, and handles pausing and the return to the
 * front end. SetCurrentScreen is the hub: it derives m_bMenuMode, by which events and resets go
 * either to the current screen alone or to the active HUDs. PostHudEventToScreen reads routes that
 * RoutesOf keeps per screen until the object tree, a logic or the game mode changes. Leaving a
 * running level is only requested during the frame and carried out in PostUpdate.
 */
#include "hud/XInterfaceMgr.h"

#include "audio/XGameSound.h"
#include "camera/XCamera.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XVarStore.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceScreens.h"
#include "hud/XMenuObject.h"
#include "input/XControlMgrWin32.h"
#include "input/XInputDevice.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "hud/XHudObjectMgrBase.h"
#include "scene/XArea.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRoutedEventLimit = 19;          // events from here on have no routed behaviours
constexpr int kCampaignOnlyArgument = 34;      // event 17 with this argument needs the campaign
constexpr float kFrontEndFieldOfView = 1.3089969f;   // 75 degrees

const char* const kFrontEndScreenNames[FRONT_END_KIND_COUNT] = {
    "Start_Menu", "SinglePlayer_Screen", "Multiplayer_Menu", "XboxLive_Screen", "Region_Map_Screen",
};

// The sound categories of the pause record, in its order.
constexpr int kPauseRecordCategories[3] = {SOUND_CATEGORY_MUSIC, SOUND_CATEGORY_SFX, SOUND_CATEGORY_VO};

// The type is checked by DynamicCast before the static_cast, so an object that is no manager comes
// out as null; callers test for that.
XObjectMgr* AsManager(XSceneObject* object)
{
    return static_cast<XObjectMgr*>(DynamicCast(object, TypeId::XObjectMgr));
}

bool IsCampaignMode()
{
    return g_pGameMgr && g_pGameMgr->IsCampaignMode();
}

} // namespace

XInterfaceMgr::XInterfaceMgr() = default;

XInterfaceMgr::~XInterfaceMgr() = default;

// A scene given to this manager goes before the global one. The result can be null, which the
// container getters pass on as a null container.
XScene* XInterfaceMgr::Scene() const
{
    return m_pScene ? m_pScene : static_cast<XScene*>(g_pScene);
}

XObjectMgr* XInterfaceMgr::GetInterfaceContainer() const
{
    XScene* scene = Scene();
    return scene ? &scene->GetFrontEnds() : nullptr;
}

XObjectMgr* XInterfaceMgr::GetHudContainer() const
{
    XScene* scene = Scene();
    return scene ? &scene->GetHudScreens() : nullptr;
}

XSceneObject* XInterfaceMgr::FindInterfaceScreen(const char* name, int typeId) const
{
    XObjectMgr* container = GetInterfaceContainer();
    return container && name ? container->FindObject(name, 0, typeId) : nullptr;
}

// Activity is tested as each child is reached, so a HUD that an earlier visit switched off is
// passed over.
template <class Visit>
void XInterfaceMgr::ForEachActiveHud(Visit&& visit)
{
    XObjectMgr* container = GetHudContainer();
    if (!container)
        return;
    for (const TAutoPtr<XSceneObject>& child : container->GetChildren()) {
        auto* hud = XCast<XHudObjectMgrBase>(child.Get());
        if (hud && hud->IsActive())
            visit(hud);
    }
}

template <class Visit>
void XInterfaceMgr::ForEachActiveHudElement(Visit&& visit)
{
    ForEachActiveHud([&](XHudObjectMgrBase* hud) { ForEachScreenElement(*hud, visit); });
}

// ---- screens ----------------------------------------------------------------------------------

void XInterfaceMgr::SetCurrentScreen(XSceneObject* screen, bool reset)
{
    // Null asks for the main HUD. Without one 'screen' stays null, and the code below then ends
    // with no current screen and menu mode off.
    if (!screen)
        screen = static_cast<XSceneObject*>(g_pMainHud);
    XSceneObject* old = GetCurrentScreen();
    // Asking for the screen already current does nothing at all: no load event and no reset, even
    // with 'reset' set.
    if (screen == old)
        return;
    if (g_pControlMgr) {
        g_pControlMgr->m_MouseClickTimer[MOUSE_BUTTON_LEFT].Start();
        g_pControlMgr->m_MouseClickTimer[MOUSE_BUTTON_RIGHT].Start();
        // A click standing now was made on the old screen; the new one must not take it too.
        g_pControlMgr->ClearClicks();
    }

    // Set before the old screen is deactivated, while m_currentScreen still names the old one, so
    // code run by that deactivation can tell both where it leaves and where it goes.
    m_pendingScreen = XObjectHandle::Of(screen);
    TraceMessage("screen %s", screen ? screen->GetName() : "none");
    // m_bMenuMode still describes the old screen here. Only a menu is deactivated on leaving; a
    // HUD stays active under the menu that opens over it, and its behaviours can be paused and
    // resumed there.
    if (m_bMenuMode && old)
        old->Deactivate();
    m_currentScreen = XObjectHandle();
    m_runtimeContainer.Deactivate();
    m_runtimeContainer.ClearChildren();

    m_currentScreen = XObjectHandle::Of(screen);
    XObjectMgr* interfaceContainer = GetInterfaceContainer();
    // The mode follows from the container the screen lives in, not from its type: only a direct
    // child of the interface container is a menu.
    m_bMenuMode = screen && interfaceContainer && screen->GetParentMgr() == interfaceContainer;
    if (m_bMenuMode) {
        if (g_pControlMgr) {
            for (int i = 0; i < g_pControlMgr->GetDeviceCount(); ++i) {
                XInputDevice* device = g_pControlMgr->GetDevice(i);
                // Only mouse devices are released for a menu; the other devices stay as they are.
                if (device && device->GetDeviceType() == XINPUT_DEVICE_MOUSE)
                    g_pControlMgr->GetInputSystem().Unacquire(device->GetDeviceId());
            }
        }
    } else if (XScene* scene = Scene()) {
        if (XArea* area = scene->GetCurrentArea())
            scene->GetHost().CopyAreaCameraSettings(*area);
    }

    // Only a menu that names a background gets an underlay. The old one is deactivated before the
    // new one is activated, so a background shared by two menus is restarted between them, not
    // left running.
    XSceneObject* underlay = nullptr;
    if (m_bMenuMode) {
        const auto* menu = dynamic_cast<const XInterfaceMenuScreen*>(screen);
        const char* background = menu ? menu->GetBackgroundScreenName() : nullptr;
        if (background && *background)
            underlay = FindInterfaceScreen(background, TypeId::XMenuScreen);
    }
    if (XSceneObject* oldUnderlay = GetUnderlayScreen())
        oldUnderlay->Deactivate();
    m_underlayScreen = XObjectHandle::Of(underlay);
    if (underlay)
        underlay->Activate();

    // Menu mode implies a screen that is not null, so it needs no test here. A HUD is switched on,
    // and reset only when the caller asks for it.
    if (m_bMenuMode) {
        screen->Activate();
    } else if (auto* hud = static_cast<XHudObjectMgrBase*>(DynamicCast(screen, TypeId::XHudObjectMgr))) {
        hud->SetActive(true);
        if (reset)
            hud->ResetHud();
    }
    // The load event follows the activation of the screen and its underlay. The runtime container,
    // emptied above, is activated last, so whatever these steps put into it is activated with it.
    PostScreenLoad();
    XSceneObject::ActivateObject(&m_runtimeContainer);
}

// Posts straight to the screens and so passes by the filters in PostHudEvent. Outside menu mode
// every active HUD gets the event, not only the current one.
void XInterfaceMgr::PostScreenLoad()
{
    if (m_bMenuMode) {
        if (XSceneObject* current = GetCurrentScreen())
            PostHudEventToScreen(current, HUD_EVENT_SCREEN_LOAD, 0);
        return;
    }
    ForEachActiveHud([&](XHudObjectMgrBase* hud) { PostHudEventToScreen(hud, HUD_EVENT_SCREEN_LOAD, 0); });
}

XSceneObject* XInterfaceMgr::GotoScreen(const char* name)
{
    if (!name)
        return nullptr;
    // The interface container is searched first, so a name found in both containers opens the
    // menu. An unknown name returns null and leaves the current screen as it is.
    XSceneObject* screen = nullptr;
    if (XObjectMgr* container = GetInterfaceContainer())
        screen = container->FindObject(name, 0, TypeId::XObjectMgr);
    if (!screen) {
        if (XObjectMgr* container = GetHudContainer())
            screen = container->FindObject(name, 0, TypeId::XObjectMgr);
    }
    if (screen)
        SetCurrentScreen(screen, true);
    return screen;
}

// The message screen is activated once and then kept by handle beside the current screen. Update
// and DoDraw reach it only while it has messages pending, so a missing one merely makes
// ShowMessage do nothing.
void XInterfaceMgr::InitMessageScreen()
{
    XSceneObject* screen = FindInterfaceScreen("Messages", TypeId::XMessageScreen);
    m_messageScreen = XObjectHandle::Of(screen);
    if (screen)
        screen->Activate();
    else
        TraceMessage("no message screen: the interface runs without message boxes");
}

bool XInterfaceMgr::IsMessageBoxShown() const
{
    const auto* box = dynamic_cast<const XInterfaceMessageScreen*>(GetMessageScreen());
    return box && box->HasPendingMessages();
}

void XInterfaceMgr::ShowMessage(int kind, XObjectMgr* caller)
{
    auto* box = dynamic_cast<XInterfaceMessageScreen*>(GetMessageScreen());
    if (!box)
        return;
    // The context goes in before the message, so that it is in place when PushMessage runs.
    box->SetCallerContext(caller);
    box->PushMessage(kind);
}

// The screen must offer both the keyboard and the menu interface to open: the first takes the text
// and the three values, the second lays it over the current screen. Null text is passed as an
// empty string.
void XInterfaceMgr::ShowKeyboard(const char16_t* text, int32_t value0, int32_t value1, int32_t value2)
{
    XSceneObject* screen = FindInterfaceScreen("Keyboard", TypeId::XKeyboardScreen);
    auto* keyboard = dynamic_cast<XInterfaceKeyboardScreen*>(screen);
    if (!keyboard)
        return;
    keyboard->SetInput(text ? text : u"", value0, value1, value2);
    if (auto* menu = dynamic_cast<XInterfaceMenuScreen*>(screen))
        menu->OpenOver(GetCurrentScreen(), true);
}

void XInterfaceMgr::NotifyMediaComplete()
{
    if (!m_bMenuMode)
        return;
    if (auto* menu = dynamic_cast<XInterfaceMenuScreen*>(GetCurrentScreen()))
        menu->OnMediaComplete();
}

// Changes only which HUDs are active; the current screen and menu mode stay. A caller that wants
// to leave a menu must also call SetCurrentScreen.
XHudObjectMgrBase* XInterfaceMgr::ShowMainHudOnly()
{
    if (XObjectMgr* container = GetHudContainer()) {
        for (const TAutoPtr<XSceneObject>& child : container->GetChildren()) {
            if (auto* hud = XCast<XHudObjectMgrBase>(child.Get()))
                hud->SetActive(false);
        }
    }
    if (g_pMainHud)
        g_pMainHud->SetActive(true);
    return XCast<XHudObjectMgrBase>(g_pMainHud);
}

XHudObjectMgrBase* XInterfaceMgr::ShowHudByName(const char* name, bool shown)
{
    XObjectMgr* container = GetHudContainer();
    if (!container || !name)
        return nullptr;
    auto* hud = static_cast<XHudObjectMgrBase*>(container->FindObject(name, 0, TypeId::XHudObjectMgr));
    if (!hud)
        return nullptr;
    // A puzzle HUD shown by name begins its puzzle, as one the puzzle type activates does.
    const bool becameActive = shown && !hud->IsActive();
    hud->SetActive(shown);
    if (auto* puzzle = dynamic_cast<XInterfacePuzzleHud*>(hud); becameActive && puzzle)
        puzzle->Restart();
    return hud;
}

// With HUDs of puzzle types 0, 3 and 5, type 3 leaves only the second active from the loop, and
// type 0 leaves none. The loop can switch off the main HUD as well, which is why that is switched
// on again at the end.
void XInterfaceMgr::ActivatePuzzleHud(int puzzleType)
{
    if (g_pMainHud)
        g_pMainHud->ResetHud();
    if (XObjectMgr* container = GetHudContainer()) {
        for (const TAutoPtr<XSceneObject>& child : container->GetChildren()) {
            auto* hud = XCast<XHudObjectMgrBase>(child.Get());
            if (!hud)
                continue;
            // Type 0 is no puzzle at all: it shows no HUD but the main one, instead of every
            // ordinary HUD (whose puzzle type is 0 too).
            const bool active = puzzleType != 0 && hud->GetPuzzleType() == puzzleType;
            const bool becameActive = active && !hud->IsActive();
            hud->SetActive(active);
            if (auto* puzzle = dynamic_cast<XInterfacePuzzleHud*>(hud); becameActive && puzzle)
                puzzle->Restart();
        }
    }
    // Posted before the main HUD comes back on, so outside menu mode the load event goes to the
    // HUDs the loop left active.
    if (puzzleType != 0)
        PostScreenLoad();
    if (g_pMainHud)
        g_pMainHud->SetActive(true);
}

// Puzzle HUDs are told by their interface, not by their puzzle type, and ordinary HUDs keep their
// state.
void XInterfaceMgr::HidePuzzleHuds()
{
    XObjectMgr* container = GetHudContainer();
    if (!container)
        return;
    for (const TAutoPtr<XSceneObject>& child : container->GetChildren()) {
        auto* hud = XCast<XHudObjectMgrBase>(child.Get());
        if (!hud || !hud->IsActive() || !dynamic_cast<XInterfacePuzzleHud*>(hud))
            continue;
        hud->SetActive(false);
        TraceMessage("puzzle hud %s hidden", hud->GetName());
    }
}

// Uses SetDisplayed and not SetActive because the walk finds active HUDs only: one switched off
// here could not be brought back by the next call.
void XInterfaceMgr::ShowActiveHuds(bool shown)
{
    ForEachActiveHud([shown](XHudObjectMgrBase* hud) { hud->SetDisplayed(shown); });
}

XSceneObject* XInterfaceMgr::ShowMovieScreen(int kind, XSceneObject* context)
{
    XSceneObject* screen = FindInterfaceScreen("Movie_Screen", TypeId::XMovieScreen);
    if (!screen)
        return nullptr;
    // The movie and its context are set before SetCurrentScreen, which activates the screen.
    if (auto* movie = dynamic_cast<XInterfaceMovieScreen*>(screen))
        movie->SetMovie(kind, context);
    SetCurrentScreen(screen, true);
    return screen;
}

XSceneObject* XInterfaceMgr::PlaySplashMovie(const char* fileName, bool flag)
{
    XSceneObject* screen = FindInterfaceScreen("Splash_movie", TypeId::XSplashScreen);
    if (!screen)
        return nullptr;
    // The flag is set only when the movie starts, but the splash screen becomes current either
    // way. A null file name is passed as an empty one.
    if (auto* splash = dynamic_cast<XInterfaceSplashScreen*>(screen)) {
        if (splash->PlayMovie(fileName ? fileName : ""))
            splash->SetFlag(flag);
    }
    SetCurrentScreen(screen, true);
    return screen;
}

// ---- HUD events -------------------------------------------------------------------------------

void XInterfaceMgr::PostHudEvent(int event, int argument)
{
    // Event 18 is the last to pass; from 19 on the event is dropped before any screen is looked
    // at.
    if (event >= kRoutedEventLimit)
        return;
    if (event == HUD_EVENT_CUSTOM_SCRIPT && argument == kCampaignOnlyArgument && !IsCampaignMode())
        return;
    if (m_bMenuMode) {
        if (XSceneObject* current = GetCurrentScreen())
            PostHudEventToScreen(current, event, argument);
        return;
    }
    ForEachActiveHud([&](XHudObjectMgrBase* hud) { PostHudEventToScreen(hud, event, argument); });
}

// The manager's own handler runs first, and the routes are fetched after it, since the handler may
// itself change the tree. Then the slots gathered for this event are tried in screen order.
// Triggers can alter what the routes were built from, so after each one the revisions and the mode
// are compared, and on a change the rest is delivered by walking the live objects.
void XInterfaceMgr::PostHudEventToScreen(XSceneObject* screen, int event, int argument)
{
    XObjectMgr* manager = AsManager(screen);
    if (!manager)
        return;
    manager->HandleHudEvent(event, argument);
    const int mode = GetCurrentGameMode();
    // A screen outside the object registry has no handle to keep its routes by.
    if (XObjectHandle::Of(manager).IsNull()) {
        ForEachScreenElement(*manager, [&](XSceneObject* object) { PostHudEventToObject(object, event, argument); });
        return;
    }
    const ScreenRoutes& routes = RoutesOf(*manager, mode);
    const EventRoute* route = nullptr;
    for (const EventRoute& candidate : routes.events) {
        if (candidate.event == event) {
            route = &candidate;
            break;
        }
    }
    if (!route)
        return;
    // Copied out because a nested post for this screen refills the same ScreenRoutes; comparing
    // with its own fields afterwards would hide the change. The pointers into it are used only
    // while the copies still match.
    const uint64_t treeRevision = routes.treeRevision, logicRevision = routes.logicRevision;
    const RouteSlot* const slots = routes.slots.data() + route->first;
    const RouteElement* const elements = routes.elements.data();
    const bool usesArgument = route->usesArgument;
    for (uint32_t i = 0; i < route->count; ++i) {
        const RouteSlot& slot = slots[i];
        int handed = argument;
        if (!Takes(slot.exclusiveOrder, usesArgument, slot.argument, *elements[slot.element].logics, handed))
            continue;
        // What goes on after the trigger, held here: a post of the action's own may gather the
        // routes again.
        const RouteElement element = elements[slot.element];
        const uint32_t index = slot.index;
        slot.behavior->Trigger(element.object, false, false);
        // An action that changes the tree, a logic or the game mode may have the routes gathered
        // again (a post of its own): from then on they are not read.
        if (XSceneObject::GetTreeRevision() == treeRevision && XHudLogic::GetRevision() == logicRevision
            && GetCurrentGameMode() == mode)
            continue;
        // The rest of this element's slots as its logic holds them now, as a walk by index over
        // them would go on; then the rest of the screen as it stands now, after this element.
        // When the element is gone, the place is lost and routing ends.
        RouteToLogic(element.object, *element.logics, *element.logic, event, argument, index + 1);
        // Skips up to and including the element just handled. With elements A, B and C and a
        // change made by B, the rest of B's slots run above, A and B are passed over here, and C
        // gets the event as it stands now.
        bool past = false;
        ForEachScreenElement(*manager, [&](XSceneObject* object) {
            if (past)
                PostHudEventToObject(object, event, argument);
            else
                past = object == element.object;
        });
        return;
    }
}

// Returns the kept routes while the tree revision, the logic revision and the game mode all match,
// and otherwise gathers them again in place. There is one entry for each screen, found by handle.
XInterfaceMgr::ScreenRoutes& XInterfaceMgr::RoutesOf(XObjectMgr& screen, int gameMode)
{
    const XObjectHandle handle = XObjectHandle::Of(&screen);
    const uint64_t treeRevision = XSceneObject::GetTreeRevision();
    const uint64_t logicRevision = XHudLogic::GetRevision();
    ScreenRoutes* routes = nullptr;
    for (const std::unique_ptr<ScreenRoutes>& candidate : m_routes) {
        if (candidate->screen == handle) {
            routes = candidate.get();
            break;
        }
    }
    if (routes && routes->treeRevision == treeRevision && routes->logicRevision == logicRevision
        && routes->gameMode == gameMode)
        return *routes;
    if (!routes) {
        // A screen destroyed since leaves its place to the new one.
        for (const std::unique_ptr<ScreenRoutes>& candidate : m_routes) {
            if (!candidate->screen.Resolve()) {
                routes = candidate.get();
                break;
            }
        }
        // m_routes holds pointers, so growing it for another screen does not move the entries
        // already handed out to a post in progress.
        if (!routes)
            routes = m_routes.emplace_back(std::make_unique<ScreenRoutes>()).get();
        routes->screen = handle;
    }
    routes->treeRevision = treeRevision;
    routes->logicRevision = logicRevision;
    routes->gameMode = gameMode;
    routes->elements.clear();
    routes->events.clear();
    // Every running logic's slots with their events, in screen and list order; then grouped by
    // event, keeping that order within each group.
    struct Gathered {
        int event;
        bool usesArgument;
        RouteSlot slot;
    };
    std::vector<Gathered> gathered;
    ForEachScreenElement(screen, [&](XSceneObject* object) {
        XHudLogicMgr* logics = object->GetHudLogicMgr();
        XHudLogic* logic = logics ? logics->GetRunningLogic() : nullptr;
        if (!logic || logic->GetSlots().empty())
            return;
        // Slots refer to their element by index, since the element list still grows during the
        // walk and may move.
        const auto element = static_cast<uint32_t>(routes->elements.size());
        routes->elements.push_back(RouteElement{object, logics, logic});
        const std::vector<XHudLogic::Slot>& slots = logic->GetSlots();
        for (size_t i = 0; i < slots.size(); ++i) {
            const XHudLogic::Slot& slot = slots[i];
            gathered.push_back(Gathered{slot.event, slot.usesArgument,
                                        RouteSlot{slot.behavior, element, static_cast<uint32_t>(i),
                                                  slot.exclusiveOrder, slot.argument}});
        }
    });
    // The sort must be stable to keep screen order within an event. Events 5, 2, 5 from elements
    // A, B, C become B, A, C, giving event 2 first 0 and count 1, and event 5 first 1 and count 2.
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const Gathered& a, const Gathered& b) { return a.event < b.event; });
    routes->slots.clear();
    routes->slots.reserve(gathered.size());
    for (const Gathered& g : gathered) {
        // A new group opens where the event number changes. It takes usesArgument from its first
        // slot, so slots of one event must agree on it.
        if (routes->events.empty() || routes->events.back().event != g.event)
            routes->events.push_back(
                EventRoute{g.event, g.usesArgument, static_cast<uint32_t>(routes->slots.size()), 0});
        routes->slots.push_back(g.slot);
        ++routes->events.back().count;
    }
    return *routes;
}

// True means that the object has a running logic, not that a behaviour took the event.
bool XInterfaceMgr::PostHudEventToObject(XSceneObject* object, int event, int argument)
{
    XHudLogicMgr* logics = object ? object->GetHudLogicMgr() : nullptr;
    XHudLogic* logic = logics ? logics->GetRunningLogic() : nullptr;
    if (!logic)
        return false;
    RouteToLogic(object, *logics, *logic, event, argument);
    return true;
}

// An exclusive order of 0 suits every object; any other must equal the order of the logics, and
// the argument then becomes 0. With order 2 on both sides and argument 7, the slot is taken if it
// ignores the argument or wants 0. As the argument is changed in place, callers pass a fresh copy
// for each slot.
bool XInterfaceMgr::Takes(uint32_t exclusiveOrder, bool usesArgument, int wanted, const XHudLogicMgr& logics,
                          int& argument)
{
    if (exclusiveOrder != 0) {
        if (exclusiveOrder != static_cast<uint32_t>(logics.GetOrder()))
            return false;
        argument = 0;
    }
    // HandleEvent's argument test, made here: what is left of it is the trigger.
    return !usesArgument || argument == wanted;
}

void XInterfaceMgr::RouteToLogic(XSceneObject* object, XHudLogicMgr& logics, XHudLogic& logic, int event, int argument,
                                 size_t first)
{
    // By index, as an action may make or delete behaviours, which rebuilds the logic's slots.
    for (size_t i = first; i < logic.GetSlots().size(); ++i) {
        // A copy, because the trigger may rebuild the list this slot stands in. 'first' lets
        // PostHudEventToScreen go on after a slot it has already triggered.
        const XHudLogic::Slot slot = logic.GetSlots()[i];
        int handed = argument;
        if (slot.event == event && Takes(slot.exclusiveOrder, slot.usesArgument, slot.argument, logics, handed))
            slot.behavior->Trigger(object, false, false);
    }
}

// ---- the frame --------------------------------------------------------------------------------

void XInterfaceMgr::Update()
{
    if (XSceneObject* underlay = GetUnderlayScreen())
        underlay->Update();
    // Read before the box updates, so a box that closes on this frame's click still keeps that
    // click from the screen beneath it.
    const bool boxShown = IsMessageBoxShown();
    if (boxShown)
        GetMessageScreen()->Update();
    if (XSceneObject* current = GetCurrentScreen())
        UpdateUnderMessageBox(*current, boxShown);
    m_runtimeContainer.DoUpdate();
    // The previous position is stored last, so during the updates above it still holds the last
    // frame's value and the mouse's movement can be seen.
    m_nPrevMouseX = m_nMouseX;
    m_nPrevMouseY = m_nMouseY;
}

void XInterfaceMgr::UpdateUnderMessageBox(XSceneObject& screen, bool boxShown)
{
    if (!boxShown || !g_pControlMgr) {
        screen.Update();
        return;
    }
    // The box is modal: the screen under it runs on (its motions, its pending saves) but the
    // frame's presses were the box's, and an arrow must not move a selection the box asks about.
    XControllerState& state = g_pControlMgr->GetGlobalState();
    // The presses are put back after the screen's update, so that whatever reads the state later
    // in the frame, such as the runtime container, still finds them.
    const XControllerState pressed = state;
    state.Clear();
    screen.Update();
    state = pressed;
}

void XInterfaceMgr::PostUpdate()
{
    m_runtimeContainer.DoPostUpdate();
    if (m_nExitRequest != 0) {
        // Cleared before the exit runs, so a request made during it is not wiped out. By now the
        // frame's updates are over and the level can be quit.
        m_nExitRequest = 0;
        ExitToFrontEnd(FRONT_END_SINGLE_PLAYER);
    }
}

// Draws from back to front: underlay, current screen, message box while it has messages, and the
// runtime container on top. Of the HUDs only the current one is drawn here. The drawing flag must
// be cleared again on the way out.
void XInterfaceMgr::DoDraw()
{
    XScene* scene = Scene();
    if (!scene)
        return;
    scene->SetDrawingHud(true);
    if (XSceneObject* underlay = GetUnderlayScreen())
        scene->DrawScreen(underlay);
    if (XSceneObject* current = GetCurrentScreen())
        scene->DrawScreen(current);
    if (IsMessageBoxShown())
        scene->DrawScreen(GetMessageScreen());
    DrawRuntimeContainer();
    scene->SetDrawingHud(false);
}

void XInterfaceMgr::DrawRuntimeContainer()
{
    m_runtimeContainer.SetupPrimitives();
    m_runtimeContainer.RenderHudObjs();
}

// ---- pausing ----------------------------------------------------------------------------------

void XInterfaceMgr::SetPaused(bool pause, bool openPauseMenu)
{
    // Pausing first clears what would go on over the pause: in game state 1 projected movies stop,
    // an open dialog is cancelled and the view returns to the player. Then behaviours, movies and
    // sounds are held. Unpausing lets them go but opens no other screen; that is left to the
    // caller.
    if (pause) {
        if (g_pGameMgr && g_pGameMgr->GetGameState() == 1) {
            if (XObjectMgr* container = GetHudContainer()) {
                container->ForEachObject(
                    [](XSceneObject* object, void*) {
                        if (auto* movie = dynamic_cast<XInterfaceProjectedMovie*>(object))
                            movie->StopPlaying();
                        return false;
                    },
                    nullptr, 0, TypeId::XProjectedMovieObject);
            }
            if (auto* dialog = dynamic_cast<XInterfaceDialogHud*>(g_pMainHud)) {
                if (dialog->HasDialogLines())
                    dialog->CancelDialog();
            }
            XCamera* playerCamera = m_pHost ? m_pHost->GetLocalPlayerCamera() : nullptr;
            // Kept from before the switch, since the blend test below is about the camera being
            // left, not the player's.
            XCamera* current = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
            if (playerCamera && current != playerCamera) {
                g_pCameraMgr->SetCamera(playerCamera, 0.0f, false, false);
                m_pHost->RestoreLocalPlayerForPause();
                if (g_pMainHud)
                    g_pMainHud->SetDisplayed(true);
                // A placed camera left in the middle of its blend would keep a view halfway there.
                if (auto* fixed = XCast<XCameraFixed>(current); fixed && fixed->GetMode() == XCameraFixed::MODE_BLEND)
                    fixed->PutBackToStart();
            }
        }
        m_bPaused = true;
        PauseHudBehaviors(true);
        if (openPauseMenu) {
            XSceneObject* menu = FindInterfaceScreen("Pause_Menu", TypeId::XPauseMenu);
            if (menu) {
                XSceneObject* current = GetCurrentScreen();
                // The return screen is recorded only when the pause comes from a menu, and before
                // GotoScreen, which replaces the current screen and sets menu mode.
                if (auto* pauseMenu = dynamic_cast<XInterfacePauseMenu*>(menu);
                    pauseMenu && m_bMenuMode && DynamicCast(current, TypeId::XMenuScreen)) {
                    pauseMenu->SetReturnScreen(current);
                    pauseMenu->SetOpenedFromMenu(m_bMenuMode);
                }
                GotoScreen("Pause_Menu");
            }
        }
    } else {
        PauseHudBehaviors(false);
        m_bPaused = false;
        m_bPausedByFocusLoss = false;
    }

    if (g_pMovieMgr)
        g_pMovieMgr->SetPaused(pause);
    if (!g_pGameSound)
        return;
    // Each entry records whether the category was still playing. If voices were already paused,
    // their entry is false and unpausing leaves them paused. Music is recorded but neither paused
    // nor resumed here.
    if (pause) {
        for (int i = 0; i < 3; ++i)
            m_bSoundPauseRecord[i] = !g_pGameSound->IsCategoryPaused(kPauseRecordCategories[i]);
        g_pGameSound->PauseCategory(SOUND_CATEGORY_SFX);
        g_pGameSound->PauseCategory(SOUND_CATEGORY_VO);
    } else {
        // Only what the pause itself held is let go; the music is never the pause's.
        if (m_bSoundPauseRecord[2])
            g_pGameSound->ResumeCategory(SOUND_CATEGORY_VO);
        if (m_bSoundPauseRecord[1])
            g_pGameSound->ResumeCategory(SOUND_CATEGORY_SFX);
    }
}

// The mark must be set before SetPaused; only unpausing clears it.
void XInterfaceMgr::OpenPauseMenu()
{
    m_bPausedByFocusLoss = true;
    SetPaused(true, true);
}

// Reaches the elements of active HUDs whatever the mode, so they are held under a pause menu too;
// menu screens are not touched.
void XInterfaceMgr::PauseHudBehaviors(bool pause)
{
    ForEachActiveHudElement([pause](XSceneObject* object) {
        if (XHudLogicMgr* logics = object->GetHudLogicMgr())
            logics->PauseBehaviors(pause);
    });
}

// Restarts the clock texts and resets the behaviours of each element's running logic; an element
// without a running logic keeps its behaviours as they are. In menu mode this covers the current
// screen only.
void XInterfaceMgr::ResetHudObjects()
{
    auto reset = [](XSceneObject* object) {
        if (DynamicCast(object, TypeId::XTextObjectTimer)) {
            if (auto* clock = dynamic_cast<XInterfaceClockText*>(object))
                clock->ResetClock();
        }
        XHudLogicMgr* logics = object->GetHudLogicMgr();
        XHudLogic* logic = logics ? logics->GetRunningLogic() : nullptr;
        if (!logic)
            return;
        for (const TAutoPtr<XHudBehavior>& behavior : logic->GetBehaviors())
            behavior->Reset();
    };
    if (m_bMenuMode) {
        if (XObjectMgr* screen = AsManager(GetCurrentScreen()))
            ForEachScreenElement(*screen, reset);
        return;
    }
    ForEachActiveHudElement(reset);
}

// ---- the front end ----------------------------------------------------------------------------

void XInterfaceMgr::GotoFrontEnd(bool playLogo, bool attract)
{
    if (g_pGameMgr)
        g_pGameMgr->SetGameState(0);
    if (playLogo) {
        PlaySplashMovie("logo_2.bik", false);
    } else {
        // The kind left by ReturnToFrontEnd indexes the name table, so 2 opens "Multiplayer_Menu".
        // 'attract' counts only for the start menu. The kind is set back to 0 below and so serves
        // one return.
        int kind = m_nReturnToScreenKind;
        // A kind outside the table is the start menu's.
        if (kind < 0 || kind >= FRONT_END_KIND_COUNT)
            kind = FRONT_END_START_MENU;
        if (kind == FRONT_END_START_MENU) {
            GotoScreen(attract ? "Attract_Screen" : "Start_Menu");
        } else {
            GotoScreen(kFrontEndScreenNames[kind]);
            m_nFrontEndEntryState = 2;
        }
    }
    m_nReturnToScreenKind = 0;
}

// Quits the level, then resets the camera, the stored variables and the area before a screen
// opens. 'kind' selects only how: 1 opens the plain front end, 3 allows the attract screen, and
// any other value opens nothing. Which screen appears comes from m_nReturnToScreenKind.
void XInterfaceMgr::ExitToFrontEnd(int kind)
{
    if (g_pGameMgr)
        g_pGameMgr->QuitLevel();
    if (g_pCameraMgr) {
        // Cinema mode is taken off the camera being left, so this must come before the global
        // camera takes over.
        if (XCamera* camera = g_pCameraMgr->GetCurrentCamera())
            camera->SetCinemaMode(false);
        g_pCameraMgr->UseGlobalCamera();
        if (XCameraGlobal* global = g_pCameraMgr->GetGlobalCamera())
            global->SetFieldOfView(kFrontEndFieldOfView, true);
    }
    if (g_pVarStore)
        g_pVarStore->RemoveAll();
    if (XScene* scene = Scene())
        scene->SetCurrentArea(nullptr, 0);
    if (kind == 1)
        GotoFrontEnd(false, false);
    else if (kind == 3)
        GotoFrontEnd(false, true);
}

// The kind is stored first, as GotoFrontEnd reads it later. Without a current area there is no
// level to quit and the front end opens at once; from a menu the level is quit at once; from the
// running HUD only a request is set for PostUpdate.
void XInterfaceMgr::ReturnToFrontEnd(int kind)
{
    m_nReturnToScreenKind = kind;
    SetPaused(false, false);
    XScene* scene = Scene();
    if (!scene || !scene->GetCurrentArea())
        GotoFrontEnd(false, false);
    else if (m_bMenuMode)
        ExitToFrontEnd(1);
    else
        m_nExitRequest = 1;
}

void XInterfaceMgr::ShowPostLevelScreen(XSceneObject* area, bool showRewards)
{
    XScene* scene = Scene();
    if (!IsCampaignMode()) {
        if (scene)
            scene->SetCurrentArea(nullptr, 0);
        GotoScreen("Region_Map_Screen");
        return;
    }
    const bool replaying = m_pHost && m_pHost->IsLocalPlayerReplaying();
    const auto* placed = XCast<XArea>(area);
    // A first completion in the campaign shows the area's movie if it has one, otherwise the
    // rewards if there are any. With no movie, region or skill reward, an award of 50 opens
    // "Reward_Screen" and an award of 0 goes on to "Upgrade_Screen", as a replay does.
    if (showRewards && !replaying && placed) {
        if (!placed->GetMovieAfterLevel().IsEmpty()) {
            ShowMovieScreen(1, area);
            return;
        }
        const int xp = m_pHost ? m_pHost->GetLocalPlayerXPAward() : 0;
        if (!placed->GetRegionUnlockedOnVictory().IsEmpty() || placed->GetNumberOfSkillRewards() != 0 || xp != 0) {
            XSceneObject* reward = FindInterfaceScreen("Reward_Screen", TypeId::XRewardScreen);
            if (reward) {
                if (auto* rewards = dynamic_cast<XInterfaceRewardScreen*>(reward))
                    rewards->SetArea(area);
                SetCurrentScreen(reward, true);
            }
            return;
        }
    }
    GotoScreen("Upgrade_Screen");
}

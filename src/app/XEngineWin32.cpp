#include "app/XEngineWin32.h"

#include "game/actors/XActorTypes.h"
#include "game/enemies/XMonster.h"

#include "anim/XAnimTypes.h"
#include "anim/XAnimWorld.h"
#include "app/CMainFrame.h"
#include "app/XActorScriptRegistration.h"
#include "app/RenderWindowInputHook.h"
#include "app/XCameraScriptRegistration.h"
#include "app/XEngineFocus.h"
#include "app/XEngineHosts.h"
#include "app/XManagerLifecycle.h"
#include "app/XPlacedObjectScriptFunctions.h"
#include "app/XParticleScriptFunctions.h"
#include "app/XRenderScriptFunctions.h"
#include "app/XShellScriptFunctions.h"
#include "app/XSceneScriptFunctions.h"
#include "audio/XAudioTypes.h"
#include "audio/XGameSound.h"
#include "audio/XSoundScriptFunctions.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraTypes.h"
#include "core/XFindFile.h"
#include "objects/XObjectModelTypes.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XTextConvert.h"
#include "core/XThreadTimingLog.h"
#include "core/XVarStore.h"
#include "game/actors/XActorTypes.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XPlayerNet.h"
#include "game/enemies/XAI.h"
#include "game/actors/XPlayerProfile.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/QuestionDatabase.h"
#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XGameScriptFunctions.h"
#include "game/flow/XSteamWorksMgr.h"
#include "game/items/XInventory.h"
#include "game/items/XInventoryScriptFunctions.h"
#include "game/items/XItemTypes.h"
#include "hud/XHudLogic.h"
#include "hud/XHudScriptFunctions.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XInterfaceScreens.h"
#include "hud/XInterfaceScriptFunctions.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XMenuScriptFunctions.h"
#include "menus/XMenuTypes.h"
#include "platform/gfx/GfxDevice.h"
#include "input/XControlMgrWin32.h"
#include "input/XControlSet.h"
#include "input/XInputScriptFunctions.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "net/XNetworkManagerWin32.h"
#include "objects/XObjectModelTypes.h"
#include "platform/app/Display.h"
#include "platform/app/Window.h"
#include "render/XDecalMgr.h"
#include "render/XFontSystem.h"
#include "game/flow/XContentArchives.h"
#include "render/XGraphicsWin32.h"
#include "render/XRenderTypes.h"
#include "render/XResourceHandlerMesh.h"
#include "render/XResourceHandlerTexture.h"
#include "render/XTextureResources.h"
#include "render/XMeshTable.h"
#include "render/XEffect.h"
#include "render/XEffectFile.h"
#include "render/XRenderTypes.h"
#include "render/XVertexDecl.h"
#include "fx/XParticle.h"
#include "fx/XParticleMgr.h"
#include "fx/XParticleTypes.h"
#include "fx/XResourceHandlerParticle.h"
#include "resources/XResourceHandlerRaw.h"
#include "resources/XResourceMgr.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "script/XCoreScriptFunctions.h"
#include "script/XScriptSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char* const kLoadingImages[] = {"pub_logo1.tga", "pub_logo2.tga"};

XFileObjectTyped* LoadParticleDefinition(const char* name, const char* managerName)
{
    return XParticle::LoadByName(name, managerName);
}

XGraphicsWin32* Graphics()
{
    return static_cast<XGraphicsWin32*>(g_pGraphics);
}

} // namespace

XEngineWin32::XEngineWin32()
{
    // The kinds the engine creates by type id, the spawned ones among them.
    RegisterObjectModelTypes();
    RegisterAnimTypes();
    RegisterRenderTypes();
    RegisterSceneTypes();
    RegisterActorTypes();
    RegisterEnemyTypes();
    RegisterAudioTypes();
    RegisterInputTypes();
    RegisterCoreScriptFunctions();
    RegisterSoundScriptFunctions();
    RegisterSceneScriptFunctions();
    RegisterRenderScriptFunctions();
    RegisterShellScriptFunctions();
    RegisterGameScriptFunctions();
    RegisterPlacedObjectScriptFunctions();
    RegisterInputScriptFunctions();
    RegisterCameraScriptFunctions();
    RegisterActorScriptFunctions();
    RegisterInterfaceScriptFunctions();
    RegisterHudScriptFunctions();
    RegisterMenuScriptFunctions();
    RegisterParticleScriptFunctions();
    RegisterParticleTypes();
    RegisterCameraTypes();
    RegisterItemTypes();
    RegisterInventoryScriptFunctions();
    RegisterHudTypes();
    RegisterMenuTypes();
    RegisterControlEditorScriptFunctions();
    m_strAreaName = "Area";
}

XEngineWin32::~XEngineWin32()
{
    if (g_pEffectView == &m_EffectView)
        g_pEffectView = nullptr;
    m_PostProcess.Uninstall();
    m_PostProcess.Release();
    // The resource manager outlives the engine: it must not call back into it.
    XResourceMgr::GetInstance().SetLoadingTick(nullptr, nullptr);
    XResourceMgr::GetInstance().SetLooseFrameTick(nullptr, nullptr);
    TraceLocalPlayer();
    TraceNetworkPlayers();
    TraceCombatants();
    GetMenuHost().LinkLocalPlayer(true);
    // The camera manager, which owns the player's camera, goes before the party.
    if (auto* player = XPlayerUser::Local())
        player->AttachCamera(nullptr);
    // Shots still in flight go while the scene that holds their meshes stands.
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->Clear();
    DeleteManager(g_pScene, "XSceneWin32");
    if (g_pParty == &GetParty())
        g_pParty = nullptr;
    DeleteManager(g_pGameSound, "XGameSound");
    if (g_pScriptSystem) {
        CloseGlobalScriptState();
        TraceMessage("delete global Lua state");
    }
    DeleteManager(g_pInventory, "XInventory");
    DeleteManager(g_pVarStore, "XVarStore");
    DeleteManager(g_pSceneLightList, "XSceneLightList");
    DeleteManager(g_pControlMgr, "XControlMgrWin32");
    DeleteManager(g_pCameraMgr, "XCameraMgr");
    DeleteManager(g_pInterfaceMgr, "XInterfaceMgr");
    if (g_pNetworkMgr)
        g_pNetworkMgr->SetListener(nullptr);
    if (g_pGameMgr)
        TraceMessage("game state %d, level time %.6f", g_pGameMgr->GetGameState(), double(g_pGameMgr->GetGameTime()));
    DeleteManager(g_pGameMgr, "XGameMgrWin32");
    DeleteManager(g_pAmmunitionMgr, "XAmmunitionMgr");
    DeleteManager(g_pMovieMgr, "XBinkMovieMgrWin32");
    DeleteManager(g_pQuestionDatabase, "QuestionDatabase");
    m_MovieRenderer.ReleaseRenderTarget();
    m_MovieRenderer.ReleaseEffect();
    // The last level goes with the engine (the scene has gone already); the managers after it
    // would otherwise outlive the engine that made them.
    UnloadLevel();
    DeleteManager(g_pDecalMgr, "XDecalMgr");
    DeleteManager(g_pUserDataSystem, "Win32UserDataSystem");
    DeleteManager(g_pNetworkMgr, "XNetworkManagerWin32");
    g_pNetworkTransport = nullptr;
    m_pNetworkTransport.Reset();
    DeleteManager(g_pSteamWorksMgr, "XSteamWorksMgr");
    // The resource manager outlives the engine: it must not call back into it.
    XResourceMgr::GetInstance().SetLoadingTick(nullptr, nullptr);
    XResourceMgr::GetInstance().SetLooseFrameTick(nullptr, nullptr);
    // What outlives this body (the distributed object manager, the layers' statics) keeps no
    // host of this engine.
    XEngineHosts::Uninstall(*this);
    TraceMessage("engine ended after %d frames, game time %.6f", m_Clocks.m_nTickCount,
                 static_cast<double>(m_Clocks.m_fGameTime));
}

void XEngineWin32::LoadEffects()
{
    // Compiled effects go to the player's own folder, never into the data.
    XEffectLoadSettings settings;
    settings.paths = &m_PathState;
    settings.archive = IsArchiveMode();
    settings.compileEffects = m_bCompileEffects;
    if (Graphics())
        settings.compiledFolder = Graphics()->GetUserFolder();
    SetEffectLoadSettings(settings);
    CreateVertexDecls();
    XEffect::LoadAllEffects();
    m_PostProcess.Install();
    g_pEffectView = &m_EffectView;
    TraceMessage("load effects");
}

bool XEngineWin32::InitWithWindow(const XGraphicsWindow& window)
{
    PublishManager(g_pSteamWorksMgr, new XSteamWorksMgr(), "XSteamWorksMgr");
    g_pSteamWorksMgr->Init(m_bSteamEnabled, m_strSteamLanguage.GetText(), &m_LeaderboardAreas);
    g_pSteamWorksMgr->SetOverlayListener(&m_OverlayPause);
    m_PathState.m_strRootPath = ".";
    if (m_bResourceThreadTracking)
        XThreadTimingLog::GetInstance().Open();
    XResourceMgr& resources = XResourceMgr::GetInstance();
    resources.SetPathState(&m_PathState);
    resources.SetLoadingTick([](void* engine) { static_cast<XEngineWin32*>(engine)->LoadingScreenTick(); }, this);
    resources.SetLooseFrameTick([](void* engine) {
        XEngineWin32& self = *static_cast<XEngineWin32*>(engine);
        if (self.m_bLoaded && Graphics() && Graphics()->IsLoadingScreenActive())
            self.RunLoadingFrame();
    }, this);
    // The texture kinds' handlers, so the groups the start loads already make textures.
    InstallTextureHandlers(resources);
    InstallMeshHandler(resources);
    InstallParticleHandler(resources);
    if (!resources.Start(IsArchiveMode()))
        return false;
    TraceMessage("start XResourceMgr");
    if (const int content = MountContentArchives(resources))
        TraceMessage("mounted %d content archives", content);
    if (g_pGraphics && g_pGraphics->Create(window)) {
        TraceMessage("create graphics device");
        LoadEffects();
    }
    PublishManager<XMeshLookup>(g_pMeshTable, new XMeshTable(&LoadParticleDefinition), "XMeshTable");
    PublishManager(g_pParticleMgr, new XParticleMgr(), "XParticleMgr");
    return true;
}

bool XEngineWin32::Load()
{
    m_PathState.m_nLanguage = ProbeLanguage(m_PathState, g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn(),
                                            g_pSteamWorksMgr ? g_pSteamWorksMgr->GetGameLanguage() : 0);
    m_strLanguageName = GetLanguageName();

    if (Graphics())
        Graphics()->BeginLoadingScreen();
    m_nLoadingImage = 0;
    LoadNextLoadingImage();

    XResourceMgr& resources = XResourceMgr::GetInstance();
    if (IsArchiveMode()) {
        CreatePhysics();
        m_GlobalGroup.Begin("Global");
        resources.LoadGroupFromArchive("Global_Tex", XResourceMgr::ARCHIVE_MAIN);
        resources.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN);
        resources.LinkMeshLods();
        m_GlobalGroup.End();
    } else {
        XPath list;
        if (list.Set(m_PathState.m_strRootPath.GetText()) && list.Append("\\media\\PC\\resources.txt"))
            resources.ReadResourceList(list);
    }

    CreateCoreManagers();
    // Which area is current, and whether its level clock runs, join the frame state.
    m_FrameStateHash.Register("scene", [](XFrameHasher& hasher, const void*) {
        const XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
        hasher.AddI32(area ? g_pScene->GetAreaIndex(area) : -1);
        hasher.AddI32(area && const_cast<XArea*>(area)->GetLevelClock().IsRunning() ? 1 : 0);
    }, nullptr);
    CreateGameManagers();
    XEngineHosts::Install(*this);
    // The scene initialised before it had its host, so the global camera, which the local
    // player walks and looks by, is made now.
    m_SceneHost.CreateGlobalCamera();
    g_pScene->RestoreDefaults();

    m_nLoadingImage = 1;
    LoadNextLoadingImage();
    if (IsArchiveMode()) {
        resources.LoadInterfaceResources();
    } else {
        // The loose global resources belong to the global group as the archive's do, so that
        // their meshes link their levels of detail and go with the group.
        m_GlobalGroup.Begin("Global");
        resources.LoadGlobalResources();
        m_GlobalGroup.End();
    }

    // A table that is missing reads as empty texts.
    m_DialogsTable.Load(m_PathState, "Dialogs", m_strLanguageName.GetText());
    m_HudTable.Load(m_PathState, "Hud", m_strLanguageName.GetText());
    g_pScene->SetLoadAllRegions(true);
    const bool sceneLoaded = g_pScene->LoadScene();
    g_pScene->SetLoadAllRegions(false);
    if (!sceneLoaded) {
        // Without its scene file the game has no world to run: the load fails and the
        // application shows the loading-error text.
        TraceMessage("the scene file cannot be loaded");
        return false;
    }
    TraceMessage("scene loaded: %d regions", g_pScene->GetRegions().GetChildCount());
    // The fonts exist once the HUD screens loaded; a scene without screens makes them here.
    g_pScene->InitFonts();
    if (g_pTextBatch)
        g_pTextBatch->SetGamepadQuery([] { return g_pControlMgr && g_pControlMgr->IsGamepadActive(); });
    // The compiled scripts of the HUD screens and the front ends, where the folders hold them.
    if (g_pScriptSystem) {
        g_pScriptSystem->GetBundle("HudScreens");
        g_pScriptSystem->GetBundle("Interface");
    }
    // The fonts load here with the text batch.
    if (Graphics())
        Graphics()->ShowLoadingScreen();

    SeedSharedRandomGenerators(SharedGeneratorSeed());
    XAnimJitterRandom::Seed(TwisterSeed(kTwisterAnimJitter));

    PublishManager(g_pMovieMgr, new XBinkMovieMgrWin32(), "XBinkMovieMgrWin32");
    g_pMovieMgr->SetRenderer(&m_MovieRenderer);
    g_pMovieMgr->Initialize();
    // The item store: without it no pickup, gun or skill has its definition, so a store that
    // does not load stops the start with the file error. The game manager then takes its
    // hologram definitions from it; then the scene starts (the interface manager finds its
    // message screen with the HUD subsystem).
    if (!g_pInventory || !g_pInventory->Load()) {
        TraceMessage("the item store cannot be loaded");
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    }
    if (g_pGameMgr)
        g_pGameMgr->SetupHolograms();
    g_pScene->Start();
    LoadQuestionDatabase();
    PublishManager(g_pUserDataSystem, new Win32UserDataSystem(), "Win32UserDataSystem");
    XWString slotNames[4];
    for (int slot = 0; slot < 4; ++slot) {
        char key[32];
        std::snprintf(key, sizeof(key), "UserDataName%d", slot);
        slotNames[slot] = m_HudTable.GetString(key);
    }
    g_pUserDataSystem->AddStandardSlots(slotNames);
    // A save or load that waits keeps the screen alive meanwhile.
    g_pUserDataSystem->SetWaitCallback(&UserDataWaitCallback);
    GetMenuHost().InitProfile(slotNames);
    // The profiles on disk, so that a new one cannot take a name already in use.
    LoadProfiles();
    // The socket opens only when a session starts, so a run without one holds no port.
    m_pNetworkTransport.Reset(new XNetworkTransport(net::CreateUdpSocket(), XNetworkTransport::GetSystemClock(),
                                                    XMessageManager::GetInstance(),
                                                    XNetworkTransport::Config{net::kAnyAddress, m_nNetworkPort}));
    g_pNetworkTransport = m_pNetworkTransport.Get();
    auto* network = new XNetworkManagerWin32(m_pNetworkTransport.Get());
    if (!m_strNetworkBrowse.IsEmpty()) {
        TArray<net::SocketAddressIn> browse;
        if (XNetworkManager::ParseAddressList(m_strNetworkBrowse.GetText(), m_nNetworkPort, browse))
            network->SetBrowseAddresses(browse);
        else
            TraceMessage("run option NetBrowse ignored: \"%s\" is not an address list", m_strNetworkBrowse.GetText());
    }
    if (g_pSteamWorksMgr && g_pSteamWorksMgr->GetLeaderboards()) {
        m_pNetworkLeaderboards.Reset(new XSteamNetworkLeaderboards(*g_pSteamWorksMgr->GetLeaderboards()));
        network->SetLeaderboards(m_pNetworkLeaderboards.Get());
    }
    PublishManager<XNetworkManager>(g_pNetworkMgr, network, "XNetworkManagerWin32");
    // The game manager hears the session's game messages for as long as both live.
    g_pNetworkMgr->SetListener(g_pGameMgr);

    if (Graphics()) {
        Graphics()->EndLoadingScreen();
        Graphics()->ShowCursor(true);
    }
    m_bLoaded = true;
    const bool frontEnd =
        m_bStartAtFrontEnd && g_pInterfaceMgr->FindInterfaceScreen("Attract_Screen", TypeId::XAttractScreen);
    if (!frontEnd)
        RequestAreaChange();
    // The message box, then the front end: the attract screen, or the logo (a data set without
    // a splash screen stays where it is).
    g_pInterfaceMgr->InitMessageScreen();
    if (frontEnd)
        g_pInterfaceMgr->GotoFrontEnd(false, true);
    else
        g_pInterfaceMgr->GotoFrontEnd(true, false);
    TraceMessage("engine loaded");
    return true;
}

void XEngineWin32::Tick()
{
    if (!m_bRunning)
        return;
    if (m_Clocks.m_nTickCount == 0)
        TraceMessage("first frame");
    const bool advance = StepTime();
    if (g_pNetworkMgr) {
        ShareLocalPlayerName(*g_pNetworkMgr);
        g_pNetworkMgr->Update(m_Clocks.m_fFrameStep);
        m_NetSession.Update(*g_pNetworkMgr);
    }
    if (g_pSteamWorksMgr)
        g_pSteamWorksMgr->RunCallbacks();

    const app::WindowHandle frame = g_pMainFrame ? g_pMainFrame->GetSafeHandle() : app::WindowHandle();
    app::PostMessage(frame, app::WM_SETCURSOR, 0, 0);
    app::WindowPlacement placement;
    const bool wasMinimized = m_bMinimized;
    m_bMinimized = app::GetWindowPlacement(frame, placement)
        && (placement.showCmd == app::SW_MINIMIZE || placement.showCmd == app::SW_SHOWMINIMIZED);
    if (m_bMinimized)
        app::GetDisplay().ClipCursor(nullptr);
    ApplyWindowFocus(m_bMinimized, wasMinimized);

    if (g_pControlMgr)
        g_pControlMgr->Update();
    UpdateMouseLook();
    // A new area first gets a frame of the loading screen, so its long load is not spent on
    // the last menu frame; the area loads in the next frame.
    if (m_bAreaChangePending && !m_bAreaLoadingShown && ShowAreaLoadingScreen())
        m_bAreaLoadingShown = true;
    else if (m_bAreaChangePending) {
        m_bAreaLoadingShown = false;
        m_LevelFrameCost.BeginLoad();
        EnterRequestedArea();
        m_LevelFrameCost.EndLoad();
    }
    if (g_pScene) {
        if (g_pInterfaceMgr && g_pInterfaceMgr->IsMenuMode()) {
            g_pScene->RunInterfaceFrame();
        } else {
            m_LevelFrameCost.BeginFrame();
            if (advance && g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown())
                g_pInterfaceMgr->GetMessageScreen()->Update();
            XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
            if (advance && g_pScene->GetCurrentArea()) {
                if (camera)
                    camera->UpdateFrame();
                g_pScene->Update();
            }
            // The world update may have switched cameras.
            if (g_pCameraMgr && (camera = g_pCameraMgr->GetCurrentCamera()))
                camera->SetupView();
            PrepareAreaFrame();
            g_pScene->RenderWorld();
            m_LevelFrameCost.EndFrame();
        }
    }
    if (g_pGameSound) {
        // A minimised window holds the music; restoring it lets the music go on.
        if (m_bMinimized != m_bMusicHeldByMinimize) {
            if (m_bMinimized)
                g_pGameSound->PauseCategory(SOUND_CATEGORY_MUSIC);
            else
                g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
            m_bMusicHeldByMinimize = m_bMinimized;
        }
        g_pGameSound->Update();
    }
    // A click is the frame's: one that nothing on screen took does not stand for a later screen.
    if (g_pControlMgr)
        g_pControlMgr->ClearClicks();
    ++m_Clocks.m_nTickCount;
    if (m_bTraceFrameState)
        TraceFrameState();
}

void XEngineWin32::PrepareAreaFrame()
{
    const XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    if (!area || (area == m_pPreparedArea && m_strPreparedArea == area->GetName()))
        return;
    m_pPreparedArea = area;
    m_strPreparedArea = area->GetName();
    // The area's first frame drawn before it is shown, while the loading screen still stands:
    // the device builds the programs, shader variants and targets its passes and HUDs need now,
    // so the first frame the player sees costs what the frames after it do. Twice, as the
    // second sees what the first made (the shadow maps, the glow target) and draws with it.
    m_LevelFrameCost.BeginPreparation();
    // The first drawing goes a slice at a time until one is whole; the loading screen the
    // area's load showed is drawn again between the slices (its tip and moving mark), with
    // nothing updated, so the game's frames and clocks are what they would be without it.
    XSceneObject* loading = m_hPreparationScreen.Resolve();
    m_hPreparationScreen = XObjectHandle();
    XSceneObject* underlay = nullptr;
    if (const auto* menu = dynamic_cast<const XInterfaceMenuScreen*>(loading)) {
        const char* background = menu->GetBackgroundScreenName();
        if (background && *background && g_pInterfaceMgr)
            underlay = g_pInterfaceMgr->FindInterfaceScreen(background, TypeId::XMenuScreen);
    }
    // The level's HUD took over from the loading screen, whose images (and its backdrop's)
    // let their textures go; they take them again for these frames and let them go after.
    SetScreenImagesActive(underlay, true);
    SetScreenImagesActive(loading, true);
    // Drawing moves the particles on by the frame step and takes from the shared generators;
    // how many slices there are depends on the machine's speed, so the draws after the first
    // slice's run with no frame step and what they take is given back: a seeded run is what it
    // is on a machine that needs one slice.
    uint32_t nextRandom = 0, fastRandom = 0;
    const float frameStep = m_Clocks.m_fFrameStep;
    for (bool first = true;; first = false) {
        if (!first)
            m_Clocks.m_fFrameStep = 0.0f;
        if (g_pGfxDevice)
            g_pGfxDevice->BeginPreparationSlice(kPreparationSliceSeconds);
        g_pScene->RenderWorld(false);
        if (first) {
            nextRandom = GetNextRandomState();
            fastRandom = FastRandom::s_state;
        }
        const bool whole = !g_pGfxDevice || g_pGfxDevice->EndPreparationSlice();
        m_LevelFrameCost.NotePreparationSlice();
        if (whole)
            break;
        if (loading) {
            g_pScene->DrawScreenFrame(underlay, loading);
            m_LevelFrameCost.NoteLoadingScreenDrawn();
        }
    }
    SetScreenImagesActive(loading, false);
    SetScreenImagesActive(underlay, false);
    m_Clocks.m_fFrameStep = frameStep;
    SetNextRandomState(nextRandom);
    FastRandom::s_state = fastRandom;
    for (int draw = 1; draw < kAreaPreparationDraws; ++draw)
        g_pScene->RenderWorld(false);
    m_LevelFrameCost.EndPreparation(area->GetName());
}

void XEngineWin32::SetScreenImagesActive(XSceneObject* screen, bool active)
{
    auto* manager = XCast<XObjectMgr>(screen);
    if (!manager)
        return;
    manager->ForEachObject(
        [](XSceneObject* object, void* on) {
            if (*static_cast<bool*>(on))
                object->Activate();
            else
                object->Deactivate();
            return false;
        },
        &active, 0, TypeId::XImageObject);
}

bool XEngineWin32::ShowAreaLoadingScreen()
{
    if (!g_pScene || !g_pInterfaceMgr)
        return false;
    const XArea* current = g_pScene->GetCurrentArea();
    const XArea* next = g_pScene->FindArea(m_strAreaName.GetText());
    if (current && (!next || next == current))
        return false;   // a restart of the same area loads nothing
    XSceneObject* screen = g_pInterfaceMgr->FindInterfaceScreen("Loading_Screen", TypeId::XLoadingScreen);
    if (!screen)
        return false;
    g_pInterfaceMgr->SetCurrentScreen(screen, true);
    m_hPreparationScreen = XObjectHandle::Of(screen);
    return g_pInterfaceMgr->IsMenuMode();
}

bool XEngineWin32::EnterRequestedArea()
{
    m_bAreaChangePending = false;
    if (!g_pScene)
        return false;
    XArea* area = g_pScene->FindArea(m_strAreaName.GetText());
    if (!area)
        area = g_pScene->GetAreaByIndex(0);
    if (!area) {
        TraceMessage("no area to enter");
        return false;
    }
    if (!g_pGameMgr) {
        const bool entered = g_pScene->SetCurrentArea(area, 0);
        TraceMessage("%s area %s", entered ? "entered" : "could not enter", area->GetName());
        return entered;
    }
    // The level starts through the game manager, which places the party and the view.
    m_strAreaName = area->GetName();
    g_pGameMgr->StartLevel(false);
    const bool entered = g_pScene->GetCurrentArea() == area;
    TraceMessage("%s area %s", entered ? "entered" : "could not enter", area->GetName());
    TraceLocalPlayer();
    if (entered)
        ReadProfileBeforePlay();
    if (!entered) {
        // The scene reported the file that failed; no frame runs without an area.
        m_bRunning = false;
        m_bAreaLoadFailed = true;
    }
    return entered;
}

void XEngineWin32::ReadProfileBeforePlay()
{
    // A level entered past the front end (a run option) would otherwise save a fresh campaign
    // over the stored one: the profile is read first, as the front end reads it. Each step of
    // the user-data system completes on its first poll, so a few polls end it.
    XEngineMenuHost& menus = GetMenuHost();
    if (menus.IsProfileLoaded())
        return;
    menus.BeginProfileLoad();
    int polls = 0;
    constexpr int kMaxPolls = 64;
    while (!menus.StepProfileLoad() && ++polls < kMaxPolls) {
    }
    TraceMessage("profile %s before the level", polls < kMaxPolls ? "read" : "not read");
}

void XEngineWin32::ShareLocalPlayerName(XNetworkManager& network)
{
    // A join and the host's lobby entry carry the local player's display name, and peers name
    // their copies of the player by it. A session keeps the name it began with; a host that
    // hosted before its player came takes the player's name once.
    if (!network.IsClient() && !(network.IsHost() && network.GetPlayerName()[0])) {
        const XPlayerUser* player = XPlayerUser::Local();
        const char* name = player ? player->GetDisplayName() : nullptr;
        // Without a named profile every player would be the default "Player 1": the one who
        // joins, from the menus or at once, is "Player 2".
        if (name && name[0])
            network.SetPlayerName(name, std::strcmp(name, XPlayerProfile::kDefaultName) == 0
                                            ? XPlayerProfile::kDefaultJoinerName
                                            : name);
    }
    // Whether it joins or hosts decides the name, so it is told once the session stands.
    if ((network.IsHost() || network.IsClient()) && network.GetPlayerName()[0] &&
        m_strTracedPlayerName != network.GetPlayerName()) {
        m_strTracedPlayerName = network.GetPlayerName();
        TraceMessage("net session: playing as \"%s\"", network.GetPlayerName());
    }
}

void XEngineWin32::TraceLocalPlayer() const
{
    // Where the local player stands, and its health, when the area starts and when the engine ends.
    const XHumanoid* player = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    if (!player)
        return;
    const Vec3 at = player->GetPosition();
    TraceMessage("local player %s at %.3f %.3f %.3f", player->GetName(), double(at.x), double(at.y), double(at.z));
    TraceMessage("player %s health %.3f of %.3f", player->GetName(), double(player->GetHealth()),
                 double(player->GetMaxHealth()));
    // Where the view looks in the ground plane, in degrees from the x axis (90 is +y).
    if (const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr) {
        const Vec3 front = camera->GetView().front;
        TraceMessage("view of the local player toward %.1f", double(std::atan2(front.y, front.x) * 180.0f / kPi));
    }
}

void XEngineWin32::TraceNetworkPlayers() const
{
    // Where each peer's networked copy stands when the engine ends.
    if (!g_pParty)
        return;
    for (XHumanoid* player : g_pParty->GetPlayers()) {
        if (!XCast<XPlayerNet>(player))
            continue;
        const Vec3 at = player->GetPosition();
        TraceMessage("network player %s at %.3f %.3f %.3f", player->GetName(), double(at.x), double(at.y),
                     double(at.z));
    }
}

void XEngineWin32::TraceCombatants() const
{
    // Where each living member of the party that no player plays stands when the engine ends.
    if (!g_pParty)
        return;
    const TArray<XHumanoid*>& players = g_pParty->GetPlayers();
    for (const XCombatant* member : g_pParty->GetMembers()) {
        const bool played = std::any_of(players.begin(), players.end(),
                                         [member](const XHumanoid* player) { return player == member; });
        if (played || !member->IsAlive())
            continue;
        const Vec3 at = member->GetPosition();
        TraceMessage("combatant %s at %.3f %.3f %.3f", member->GetName(), double(at.x), double(at.y), double(at.z));
    }
}

void XEngineWin32::RunLoadingFrame()
{
    if (g_pScene)
        g_pScene->RunInterfaceFrame();
    StepTime();
    ++m_Clocks.m_nTickCount;
    if (m_bTraceFrameState)
        TraceFrameState();
}

void XEngineWin32::LoadingScreenTick()
{
    if (m_bLoaded && Graphics() && Graphics()->IsLoadingScreenActive()) {
        RunLoadingFrame();
        return;
    }
    const int previous = m_nLoadingScreenTicks++;
    if (previous % 5 != 0 || !g_pGraphics)
        return;
    ++m_nLoadingScreenDraws;
    XGraphics& graphics = *g_pGraphics;
    graphics.BeginScene(XColorFloat(0.0f, 0.0f, 0.0f, 1.0f));
    graphics.SetRenderStateBlock(0);
    graphics.SetBlendMode(0, false);
    graphics.SetRenderState(XRS_ZENABLE, 0);
    graphics.SetRenderState(XRS_FOGENABLE, 0);
    for (int stage = 0; stage < 2; ++stage)
        graphics.SetSamplerState(stage, GFX_SAMP_MIPFILTER - 1, GFX_TEXF_NONE);
    // The loading texture is drawn here as a white screen quad over the back buffer once the
    // screen-space drawing exists; until then the screen shows the clear colour.
    graphics.SetRenderStateBlock(0);
    graphics.SetRenderState(XRS_ZENABLE, 1);
    for (int stage = 0; stage < 2; ++stage)
        graphics.SetSamplerState(stage, GFX_SAMP_MIPFILTER - 1, GFX_TEXF_LINEAR);
    graphics.ClearBindings();
    graphics.EndScene();
    graphics.Present();
    if (g_pGfxDevice)
        g_pGfxDevice->SetTexture(0, nullptr);
}

void XEngineWin32::LoadNextLoadingImage()
{
    // The image keeps its own size, one level, 32 bits; a missing file leaves no texture.
    m_pLoadingTexture.Reset(LoadInterfaceTextureFile(GetLoadingImageName()));
}

const char* XEngineWin32::GetLoadingImageName() const
{
    return m_nLoadingImage >= 0 && m_nLoadingImage < 2 ? kLoadingImages[m_nLoadingImage] : "";
}

namespace {

// The puzzle script: "database\\MarquilPuzzles.sql" loose, the raw entry of that name archived.
constexpr const char* kPuzzleScriptName = "MarquilPuzzles";
constexpr const char* kPuzzleScriptPath = "\\media\\PC\\database\\MarquilPuzzles.sql";

}  // namespace

void XEngineWin32::LoadQuestionDatabase()
{
    // The puzzles' questions: the loose script, or in archive mode the archive's copy of it
    // (the database's own archive read runs an empty script). A script that does not run
    // leaves the game without puzzles, not without a start.
    PublishManager(g_pQuestionDatabase, new QuestionDatabase(), "QuestionDatabase");
    try {
        if (IsArchiveMode()) {
            g_pQuestionDatabase->LoadScript("", false, true);
            auto* raw = static_cast<XRawResource*>(
                XResourceMgr::GetInstance().LoadResource(RESOURCE_RAW, kPuzzleScriptName, RESOURCE_PATH_EFFECTS));
            if (raw && raw->data && !std::memchr(raw->data, 0, raw->size)) {
                const XString script(reinterpret_cast<const char*>(raw->data), static_cast<int>(raw->size));
                g_pQuestionDatabase->AddSource(script.GetText(), "0");
            }
        } else {
            XPath script;
            if (script.Set(m_PathState.m_strRootPath.GetText()) && script.Append(kPuzzleScriptPath))
                g_pQuestionDatabase->LoadScript(script.GetText(), true, false);
        }
    } catch (...) {
        TraceMessage("the puzzle questions cannot be loaded");
        DeleteManager(g_pQuestionDatabase, "QuestionDatabase");
    }
}

void XEngineWin32::LoadProfiles()
{
    XPath folder;
    if (!folder.Set(m_PathState.m_strRootPath.GetText()) || !folder.Append("\\design\\profiles\\"))
        return;
    XPath mask = folder;
    if (!mask.Append("*.*"))
        return;
    XFindFile find;
    for (bool found = find.FindFirst(mask); found; found = find.FindNext()) {
        if (find.IsDirectory())
            continue;
        XString name(find.GetFileName());
        const int keep = name.GetLength() > 4 ? name.GetLength() - 4 : 0;
        XString stem(name.GetText(), keep);
        // Names are UTF-8 on disk; one that is not was written in the code page before they were.
        XWString wide = MultiByteToWideString(stem.GetText(), CP_UTF8);
        for (const char16_t* c = wide.GetText(); *c; ++c)
            if (*c == 0xFFFD) {
                wide = MultiByteToWideString(stem.GetText(), CP_THREAD_ACP);
                break;
            }
        auto* profile = new XProfileSavedGamePC(wide, XString(folder.GetText()));
        profile->SetHost(this);
        m_Profiles.AddTail(TAutoPtr<XProfileSavedGamePC>(profile));
    }
}

void XEngineWin32::SetAreaName(const char* name)
{
    m_strPreviousAreaName = m_strAreaName;
    m_strAreaName = name ? name : "";
}

void UserDataWaitCallback()
{
    if (g_pControlMgr)
        g_pControlMgr->Update();
    if (!g_pGraphics)
        return;
    g_pGraphics->BeginScene(XColorFloat(128.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f));
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->DoDraw();
    g_pGraphics->EndScene();
    g_pGraphics->Present();
}

#pragma once
// XEngine, the root of everything that runs on the game thread: clocks, field of view, clip
// planes, language and the state the resource paths are built from. XEngineGame adds the
// managers, the frame clock and the engine settings; XEngineWin32 the start-up with the render
// window, the load and the frame. One engine exists at a time, published in g_pEngine; its
// clocks are installed in g_pEngineClocks for its lifetime. Game thread only (a project reload
// re-creates it; see CPCApp).

#include "core/XFieldOfView.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XString.h"
#include "objects/XObjectRegistry.h"

#include <cstdint>

class XProfileSavedGamePC;

class XEngine {
public:
    XEngine();
    XEngine(const XEngine&) = delete;
    XEngine& operator=(const XEngine&) = delete;

    // Virtual operations, in slot order.
    virtual ~XEngine();
    virtual void CreateCoreManagers() {}
    virtual void CreateGameManagers() {}
    // Advances the clocks; answers whether the world advances this frame.
    virtual bool StepTime() { return true; }
    virtual const char* GetLanguageName() const;
    virtual const char* GetLanguageCode() const;
    virtual void ReportMediaError() { m_bMediaError = true; }
    virtual void UnloadLevel() {}
    virtual void CreatePhysics() {}
    virtual bool IsProfileNameFree(const XWString& name, const XProfileSavedGamePC* profile) const;
    virtual void LoadProfiles() {}

    // Reports a caught engine exception to the user; it only reports, the caller decides what
    // happens next. 'fileName' names the file of a file error (kind 1).
    static void ReportException(int kind, const char* fileName);

    // The aspect ratio of the graphics device becomes 16/9, or 4/3 without the flag.
    void SetWideScreen(bool wide);
    bool IsWideScreen() const { return m_bWideScreen; }

    // resource paths (see core/XResourcePaths.h)
    bool GetResourcePath(XPath& out, int kind, const char* name, int subFolder) const;
    XResourcePathState& GetPathState() { return m_PathState; }
    const XResourcePathState& GetPathState() const { return m_PathState; }

    XEngineClocks& GetClocks() { return m_Clocks; }
    // The scene objects' registry (handles, queued events), published in g_pObjectRegistry
    // from the engine's construction to its end; it outlives every manager the engine deletes.
    XObjectRegistry& GetObjectRegistry() { return m_ObjectRegistry; }
    // The frame-state hash, published in g_pFrameStateHash for the engine's lifetime; the
    // engine adds its clocks, the shared generators and every scene object.
    XFrameStateHash& GetFrameStateHash() { return m_FrameStateHash; }
    // With the flag, each frame ends by tracing "frame N state H" (N the frame number from 1).
    void SetTraceFrameState(bool trace) { m_bTraceFrameState = trace; }
    void TraceFrameState() const;

    XFieldOfView m_FieldOfView;
    float m_fNearPlane = 0.05f;
    float m_fFarPlane = 3000.0f;
    float m_fTimeScale = 1.0f;
    XString m_strAreaName;
    // The difficulty the menus chose (0 easy, 1 medium, 2 hard); the engine keeps it for the
    // local player, whom the game rules ask.
    int m_nPlayerDifficulty = 0;

    // The frame clock: the clocks record, and the performance counter behind it.
    XEngineClocks m_Clocks;
    int64_t m_nCounterNow = 0;
    int64_t m_nCounterLast = 0;
    int64_t m_nCounterDelta = 0;
    int64_t m_nCounterTotal = 0;
    float m_fSecondsPerCount = 0.0f;

    bool m_bWideScreen = true;
    bool m_bVSync = true;
    bool m_bMediaError = false;
    // The input devices read nothing while it is set.
    bool m_bInputDisabled = false;

protected:
    XObjectRegistry m_ObjectRegistry;
    XFrameStateHash m_FrameStateHash;
    bool m_bTraceFrameState = false;
    // Root folder, archive mode, language index and texture extension.
    XResourcePathState m_PathState;
};

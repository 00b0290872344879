/*
 * Sets up the state that the rest of the engine shares and takes it down again. The constructor
 * publishes the clocks, the object registry and the frame-state hash through globals, then
 * registers four sources with the hash; TraceFrameState later computes it over them. The
 * destructor withdraws the globals.
 */
#include "app/XEngine.h"

#include "anim/XAnimWorld.h"
#include "core/XExceptionReport.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "platform/os/PerformanceCounter.h"
#include "render/XGraphics.h"

XEngine::XEngine()
{
    m_FieldOfView.SetHorizontal(kDefaultHorizontalFieldOfView);
    const int64_t frequency = os::QueryPerformanceFrequency();
    // Divided as doubles and then narrowed: a frequency of 10000000 gives 0.0000001 seconds per
    // count. A frequency of 0 gives 0 instead of a division by zero.
    m_fSecondsPerCount = frequency > 0 ? static_cast<float>(1.0 / static_cast<double>(frequency)) : 0.0f;
    g_pEngineClocks = &m_Clocks;
    g_pObjectRegistry = &m_ObjectRegistry;
    g_pFrameStateHash = &m_FrameStateHash;
    // The lambda captures nothing; the clocks reach it as the context pointer given last, which is
    // a member of this same engine.
    m_FrameStateHash.Register("clocks", [](XFrameHasher& hasher, const void* context) {
        const auto& clocks = *static_cast<const XEngineClocks*>(context);
        hasher.AddFloat(clocks.m_fRealTime);
        hasher.AddFloat(clocks.m_fGameTime);
        hasher.AddFloat(clocks.m_fFrameStep);
        hasher.AddI32(clocks.m_nFrame30);
        hasher.AddI32(clocks.m_nTickCount);
    }, &m_Clocks);
    // The generator states are global, so no context is needed.
    m_FrameStateHash.Register("random", [](XFrameHasher& hasher, const void*) {
        hasher.AddU32(GetNextRandomState());
        hasher.AddU32(FastRandom::s_state);
    }, nullptr);
    m_FrameStateHash.Register("animation jitter", [](XFrameHasher& hasher, const void*) {
        hasher.AddU32(XAnimJitterRandom::GetState());
    }, nullptr);
    m_FrameStateHash.Register("objects", [](XFrameHasher& hasher, const void* context) {
        static_cast<const XObjectRegistry*>(context)->AddFrameState(hasher);
    }, &m_ObjectRegistry);
}

XEngine::~XEngine()
{
    // Each global is cleared only if it still points into this engine, so one installed by another
    // engine survives.
    if (g_pEngineClocks == &m_Clocks)
        g_pEngineClocks = nullptr;
    if (g_pObjectRegistry == &m_ObjectRegistry)
        g_pObjectRegistry = nullptr;
    if (g_pFrameStateHash == &m_FrameStateHash)
        g_pFrameStateHash = nullptr;
}

const char* XEngine::GetLanguageName() const
{
    return GetLanguageNameOf(m_PathState.m_nLanguage);
}

const char* XEngine::GetLanguageCode() const
{
    return GetLanguageCodeOf(m_PathState.m_nLanguage);
}

bool XEngine::IsProfileNameFree(const XWString&, const XProfileSavedGamePC*) const
{
    // The base engine accepts every name and looks at neither argument.
    return true;
}

void XEngine::SetWideScreen(bool wide)
{
    m_bWideScreen = wide;
    // Without graphics only the flag is kept.
    if (g_pGraphics)
        g_pGraphics->m_fAspectRatio = wide ? 16.0f / 9.0f : 4.0f / 3.0f;
}

bool XEngine::GetResourcePath(XPath& out, int kind, const char* name, int subFolder) const
{
    // The leading :: selects the free function; the plain name would find this member.
    return ::GetResourcePath(m_PathState, out, kind, name, subFolder);
}

void XEngine::TraceFrameState() const
{
    // The cast matches the format, which prints 16 hex digits padded with zeros.
    TraceMessage("frame %d state %016llx", m_Clocks.m_nTickCount,
                 static_cast<unsigned long long>(m_FrameStateHash.Compute()));
}

void XEngine::ReportException(int kind, const char* fileName)
{
    ReportEngineException(kind, fileName);
}

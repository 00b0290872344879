/*
 * Turns a play request into an opened movie. Play resolves the name to a file in the movies
 * folder, stores the request and the path, makes a render target when one is asked for, and only
 * then calls the virtual Open, so an override finds all of it in place. The base Close resets
 * flags and frame information but leaves the pause flag, the path, the request and the render
 * target as they are.
 */
#include "movie/XMovieMgr.h"

#include "core/XFileSystem.h"
#include "core/XResourcePaths.h"
#include "movie/XMovieRenderer.h"
#include "render/XTextureResources.h"
#include "resources/XResourceMgr.h"

#include <cstring>

// Each row is multiplied with (Y, cR, cB, 1) and gives red, green and blue in turn. With Y =
// 16/255 and cR = cB = 0.5 the red row gives 0.0730 + 0.7979 - 0.8707, about 0, and the other two
// rows do the same.
const float kMovieColourRows[3][4] = {
    {1.1641235f, 1.5957947f, 0.0f, -0.87065506f},
    {1.1641235f, -0.8134766f, -0.39144897f, 0.52970505f},
    {1.1641235f, 0.0f, 2.0178223f, -1.0816689f},
};

XMovieMgr::~XMovieMgr() = default;

bool XMovieMgr::Initialize()
{
    Close();
    // Close does not touch m_bPaused, so it is cleared here.
    m_bOpen = m_bPlaying = m_bPaused = false;
    return true;
}

void XMovieMgr::Shutdown()
{
    Close();
    // The target outlives Close, so it goes here, or in the next Play that asks for one.
    if (m_bRenderTarget && m_pRenderer)
        m_pRenderer->ReleaseRenderTarget();
    m_bRenderTarget = false;
}

void XMovieMgr::ClearFrameInfo()
{
    m_nCurrentFrame = 0;
    m_nFrameCount = 0;
    m_fLength = 0.0f;
    m_fFrameRate = 0.0f;
}

bool XMovieMgr::ResolveMoviePath(const char* name, XPath& enginePath) const
{
    // Emptied first and assigned only at the end, so a refused name leaves an empty path.
    enginePath.Set("");
    if (!name || !*name)
        return false;
    // The extension goes: ".bik" names from data play their WebM or Matroska file.
    XString stem(name);
    const char* text = stem.GetText();
    const char* dot = std::strrchr(text, '.');
    const char* separator = std::strrchr(text, '\\');
    if (const char* slash = std::strrchr(text, '/'); slash && (!separator || slash > separator))
        separator = slash;
    // A dot counts only after the last separator: "clips.v2/logo" stays whole, "clips/logo.bik"
    // becomes "clips/logo". The name ".bik" leaves nothing and is refused.
    if (dot && (!separator || dot > separator))
        stem = XString(text, static_cast<int>(dot - text));
    if (stem.IsEmpty())
        return false;

    const XResourcePathState& paths = m_pPaths ? *m_pPaths : PathStateOf(XResourceMgr::GetInstance());
    XPath path;
    if (!GetResourcePath(paths, path, RESOURCE_PATH_MOVIE, stem.GetText(), RESOURCE_SUBFOLDER_NONE))
        return false;
    // The movies folder's own extension (".bik") gives way to the container's.
    char* buffer = path.GetBuffer();
    if (char* extension = std::strrchr(buffer, '.'))
        *extension = 0;
    XPath webm(buffer);
    XPath mkv(buffer);
    if (!webm.Append(".webm") || !mkv.Append(".mkv"))
        return false;
    // With neither file present the answer is still the ".webm" path, so true does not mean that
    // the file exists.
    enginePath = FileExists(webm) || !FileExists(mkv) ? webm : mkv;
    return true;
}

bool XMovieMgr::Play(const XMovieParams& params)
{
    // The previous movie closes while m_params and m_moviePath still describe it.
    Close();
    XPath path;
    const bool named = ResolveMoviePath(params.name.GetText(), path);
    m_moviePath = path;
    m_params = params;
    m_bOpen = false;
    m_bPlaying = true;
    m_bPaused = false;
    ClearFrameInfo();
    if (!named) {
        m_bPlaying = false;
        return false;
    }
    if (params.renderToTexture) {
        // Sizes come from data: a target of no size or of an absurd one is refused.
        const bool sized = params.textureWidth > 0 && params.textureHeight > 0
            && params.textureWidth <= kMaxMovieTextureSize && params.textureHeight <= kMaxMovieTextureSize;
        // The old target goes even when the new size is refused.
        if (m_bRenderTarget && m_pRenderer)
            m_pRenderer->ReleaseRenderTarget();
        m_bRenderTarget = sized && m_pRenderer && m_pRenderer->CreateRenderTarget(params.textureWidth, params.textureHeight);
        if (!m_bRenderTarget) {
            m_bPlaying = false;
            return false;
        }
    }
    if (!Open()) {
        m_bPlaying = false;
        return false;
    }
    // Pausing comes after Open, so an override of SetPaused acts on an opened movie.
    if (params.startPaused)
        SetPaused(true);
    return true;
}

void XMovieMgr::Stop()
{
    if (m_bPlaying)
        Close();
}

void XMovieMgr::Close()
{
    m_bOpen = false;
    m_bPlaying = false;
    ClearFrameInfo();
}

bool XMovieMgr::GetMovieInfo(const XMovieParams&, XMovieInfo&)
{
    return false;
}

void XMovieMgr::SetPaused(bool paused)
{
    m_bPaused = paused;
}

bool XMovieMgr::SetVolume(float)
{
    return false;
}

void XMovieMgr::SetCallback(FinishedCallback callback, void* user)
{
    m_callback = callback;
    m_pCallbackUser = user;
}

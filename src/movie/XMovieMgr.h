#pragma once
// XMovieMgr, the movie manager's interface and its common part: the play request, the state
// (open, playing, paused), the movie's path and frame information, the finished callback and
// the render target. XBinkMovieMgrWin32 plays the movies. Game thread.
//
// States: closed -> open and playing (Play) -> paused or playing (SetPaused) -> finished
// (Update answers false and closes) or closed (Stop, Close, another Play). Movie names come
// from data and scripts: they resolve inside the movies folder only, and a name that climbs
// out of it or is absolute plays nothing.

#include "core/XPath.h"
#include "movie/XMovieParams.h"

struct XResourcePathState;
class XMovieRenderer;

class XMovieMgr {
public:
    // Answers false to keep a finished movie open on its last frame.
    using FinishedCallback = bool (*)(const XMovieParams& params, void* user);

    virtual ~XMovieMgr();
    XMovieMgr(const XMovieMgr&) = delete;
    XMovieMgr& operator=(const XMovieMgr&) = delete;

    virtual bool Initialize();
    virtual void Shutdown();
    virtual bool Play(const XMovieParams& params);
    virtual void Stop();
    // True while the movie goes on; once a frame.
    virtual bool Update() = 0;
    virtual void Close();
    virtual bool GetMovieInfo(const XMovieParams& params, XMovieInfo& out);
    virtual void SetPaused(bool paused);
    virtual bool SetVolume(float volume);
    virtual bool Open() { return true; }

    void SetCallback(FinishedCallback callback, void* user);
    // Whose callback is installed, so that an owner going away can take only its own off.
    void* GetCallbackUser() const { return m_pCallbackUser; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsOpen() const { return m_bOpen; }
    bool IsPaused() const { return m_bPaused; }
    const XMovieParams& GetParams() const { return m_params; }
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    int GetFrameCount() const { return m_nFrameCount; }
    float GetLength() const { return m_fLength; }
    float GetFrameRate() const { return m_fFrameRate; }
    const char* GetMoviePath() const { return m_moviePath.GetText(); }

    // collaborators; both stay the caller's
    void SetRenderer(XMovieRenderer* renderer) { m_pRenderer = renderer; }
    XMovieRenderer* GetRenderer() const { return m_pRenderer; }
    // Null means the resource manager's paths.
    void SetPathState(const XResourcePathState* paths) { m_pPaths = paths; }

    // The movie file a name stands for: the name without its extension in the movies folder
    // with ".webm", else ".mkv" when only that exists; false for a refused name.
    bool ResolveMoviePath(const char* name, XPath& enginePath) const;

protected:
    XMovieMgr() = default;

    void ClearFrameInfo();

    XMovieParams m_params;
    bool m_bOpen = false;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    XPath m_moviePath;
    int m_nCurrentFrame = 0;
    int m_nFrameCount = 0;
    float m_fLength = 0.0f;
    float m_fFrameRate = 0.0f;
    FinishedCallback m_callback = nullptr;
    void* m_pCallbackUser = nullptr;
    bool m_bRenderTarget = false;
    XMovieRenderer* m_pRenderer = nullptr;

private:
    const XResourcePathState* m_pPaths = nullptr;
};

// The largest render target a movie may ask for, each way.
constexpr int kMaxMovieTextureSize = 4096;

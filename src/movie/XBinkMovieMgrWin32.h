#pragma once
// XBinkMovieMgrWin32, the movie manager (g_pMovieMgr): created and initialised by the
// engine's load, deleted at teardown. The frame tick pauses and resumes it with the window's
// minimised state. Playback comes with the movie subsystem. Game thread only.

class XBinkMovieMgrWin32 {
public:
    XBinkMovieMgrWin32();
    virtual ~XBinkMovieMgrWin32();
    XBinkMovieMgrWin32(const XBinkMovieMgrWin32&) = delete;
    XBinkMovieMgrWin32& operator=(const XBinkMovieMgrWin32&) = delete;

    virtual bool Initialize();
    void SetPaused(bool paused) { m_bPaused = paused; }
    bool IsPaused() const { return m_bPaused; }
    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen = false;
    bool m_bPaused = false;
};

#pragma once
// XBinkMovieMgrWin32, the movie manager (g_pMovieMgr): created and initialised by the engine's
// load after the scene, deleted at teardown; the frame tick pauses and resumes it with the
// window's minimised state. It plays one movie at a time through the movie layer (FFmpeg, or
// the synthetic movie clock of the headless form): the layer decodes each due frame into its
// planes, the manager copies the changed part, clipped to each texture, into its plane
// textures (L8, one a plane, owned while the movie is open) and asks the renderer to draw them
// on screen or into the render target. Frames fall due by real time from the first Update;
// paused time does not count. A movie with sound plays it through a PCM stream of the game
// sound's system: the sound decoded with each frame is queued as the frame is shown, so sound
// and pictures keep to the one movie clock; pausing pauses both, and the movie's volume is the
// stream's. Without a sound system the movie plays silent. Game thread.

#include "audio/XPcmStream.h"
#include "core/TAutoPtr.h"
#include "core/XTimer.h"
#include "movie/XMovieMgr.h"
#include "platform/movie/MovieSource.h"
#include "render/XTexture.h"

#include <vector>

class XFrameHasher;
class XSoundSystem;
class XFrameStateHash;

class XBinkMovieMgrWin32 : public XMovieMgr {
public:
    // Over FFmpeg, which needs no display; the headless form is asked for by name.
    XBinkMovieMgrWin32();
    explicit XBinkMovieMgrWin32(movie::MovieBackend backend);
    ~XBinkMovieMgrWin32() override;

    bool Initialize() override;
    void Shutdown() override;
    bool Update() override;
    void Close() override;
    bool GetMovieInfo(const XMovieParams& params, XMovieInfo& out) override;
    void SetPaused(bool paused) override;
    bool SetVolume(float volume) override;
    bool Open() override;
    virtual bool OpenFile();

    // The plane textures of the open movie (Y, cR, cB, alpha); null when closed or absent.
    XTexture* GetPlaneTexture(int plane) const;
    const movie::MovieSource* GetSource() const { return m_source.Get(); }
    // The sound system movies play their sound through; the game sound's when none is set.
    void SetSoundSystem(XSoundSystem* system) { m_soundSystem = system; }
    // The open movie's sound stream; null for a silent movie or without a sound system.
    const XPcmStream* GetSoundStream() const { return m_sound.Get(); }

private:
    // Open, playing, paused, the frame and the path go into the frame hash.
    static void AddFrameState(XFrameHasher& hasher, const void* context);
    bool CreateTextureSet();
    void ReleaseTextureSet();
    // The decoded frame into the plane textures.
    void CopyFrame();
    // The sound decoded since the last frame into the stream.
    void QueueSound();
    void Draw();
    int FramesDue() const;

    movie::MovieBackend m_backend;
    TAutoPtr<movie::MovieSource> m_source;
    TAutoPtr<XPcmStream> m_sound;
    XSoundSystem* m_soundSystem = nullptr;
    std::vector<int16_t> m_soundBuffer;
    XTexture m_planes[4];
    XRealTimer m_clock;
    bool m_bClockStarted = false;
    bool m_bHasFrame = false;
    bool m_bAtEnd = false;
    XFrameStateHash* m_pFrameStateHash;   // the one it added its state to
};

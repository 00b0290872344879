/*
 * Drives one movie from opening to closing on top of a decoding source. OpenFile builds the
 * source, one texture a plane and an optional sound stream. Update then turns clock time into a
 * due frame number, decodes up to it, passes on sound and changed pixels, and draws. The open,
 * playing and paused flags are shared with the base class, and Close drops the textures, stream
 * and source together. The clock starts in Update rather than in OpenFile, so time spent between
 * the two never makes frames late.
 */
#include "movie/XBinkMovieMgrWin32.h"

#include "audio/XGameSound.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystem.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "movie/XMovieRenderer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/os/PathResolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A frame late by more than this many frames is dropped at once instead of decoded.
constexpr int kMaxFramesPerUpdate = 30;
// Track levels are integers with 32768 as full volume, so a volume of 0.5 becomes 16384.
constexpr float kMovieVolumeScale = 32768.0f;

} // namespace

// Static because the hash registers a plain function with a context pointer; the context is the
// manager that the constructor registered.
void XBinkMovieMgrWin32::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const auto* manager = static_cast<const XBinkMovieMgrWin32*>(context);
    hasher.AddBool(manager->m_bOpen);
    hasher.AddBool(manager->m_bPlaying);
    hasher.AddBool(manager->m_bPaused);
    hasher.AddI32(manager->m_nCurrentFrame);
    hasher.AddI32(manager->m_nFrameCount);
    hasher.AddText(manager->m_moviePath.GetText());
}

XBinkMovieMgrWin32::XBinkMovieMgrWin32() : XBinkMovieMgrWin32(movie::MovieBackend::FFmpeg) {}

XBinkMovieMgrWin32::XBinkMovieMgrWin32(movie::MovieBackend backend)
    : m_backend(backend), m_pFrameStateHash(g_pFrameStateHash)
{
    // The global is copied at construction, so the destructor unregisters from the same hash even
    // if the global has changed or been cleared by then.
    if (m_pFrameStateHash)
        m_pFrameStateHash->Register("movie", &XBinkMovieMgrWin32::AddFrameState, this);
}

XBinkMovieMgrWin32::~XBinkMovieMgrWin32()
{
    // Unregistering comes first, so the hash can no longer call back into a manager that is being
    // torn down.
    if (m_pFrameStateHash)
        m_pFrameStateHash->Unregister(&XBinkMovieMgrWin32::AddFrameState, this);
    Shutdown();
}

bool XBinkMovieMgrWin32::Initialize()
{
    // The shaders and their declaration belong to the renderer's movie quad.
    return XMovieMgr::Initialize();
}

void XBinkMovieMgrWin32::Shutdown()
{
    // When reached from the destructor, this class's part of the object still exists, so virtual
    // calls made by the base still arrive at the overrides here.
    XMovieMgr::Shutdown();
}

XTexture* XBinkMovieMgrWin32::GetPlaneTexture(int plane) const
{
    if (plane < 0 || plane > 3 || !m_planes[plane].GetTexture())
        return nullptr;
    // The cast lets a const query hand out a texture that the renderer takes as non-const; the
    // manager keeps ownership, and the texture inside goes when the movie closes.
    return const_cast<XTexture*>(&m_planes[plane]);
}

bool XBinkMovieMgrWin32::Open()
{
    return OpenFile();
}

bool XBinkMovieMgrWin32::OpenFile()
{
    // Only one movie is held at a time, so opening a second one first releases the planes, stream
    // and source of the first.
    if (m_bOpen)
        Close();
    const std::string path = os::ToPosixPath(m_moviePath.GetText());
    // The release passes ownership to m_source; a null result means the source could not be opened
    // and leaves nothing else to undo.
    m_source.Reset(movie::MovieSource::Open(m_backend, path).release());
    if (!m_source)
        return false;
    if (!CreateTextureSet()) {
        m_source.Reset();
        return false;
    }
    const movie::MovieInfo& info = m_source->GetInfo();
    // A system set through SetSoundSystem wins over the game's own. With neither, or with no audio
    // channels, m_sound stays null and each later use checks for that.
    XSoundSystem* system = m_soundSystem;
    if (!system && g_pGameSound && g_pGameSound->GetSoundMgr())
        system = g_pGameSound->GetSoundMgr()->GetSystem();
    if (info.audioChannels > 0 && system)
        m_sound.Reset(system->CreatePcmStream(info.audioChannels, info.audioRate));
    // A movie may be opened while the manager is already paused; its stream must then start
    // paused, just as Update pauses the clock right after starting it.
    if (m_sound && m_bPaused)
        m_sound->SetPaused(true);
    m_bOpen = true;
    // Must follow both the stream's creation and m_bOpen being set: SetVolume returns early on a
    // closed movie, and the stored volume would reach neither the tracks nor the stream.
    SetVolume(m_params.volume);
    m_nCurrentFrame = 0;
    m_nFrameCount = info.frameCount;
    m_fFrameRate = info.FrameRate();
    m_fLength = info.Length();
    m_bClockStarted = false;
    m_bHasFrame = false;
    m_bAtEnd = false;
    return true;
}

// Makes one single-channel texture for each plane at that plane's own size, since chroma planes
// may be smaller than luma. It succeeds with planes 0 to 2 in place; any failure releases those
// already made, so no partial set remains.
bool XBinkMovieMgrWin32::CreateTextureSet()
{
    if (!g_pGfxDevice)
        return false;
    const movie::MovieInfo& info = m_source->GetInfo();
    for (int plane = 0; plane < 4; ++plane) {
        const movie::MoviePlane source = m_source->GetPlane(plane);
        if (!source.data) {
            // Planes 0 to 2 carry the picture and are required; plane 3 is alpha, and a movie
            // without it simply leaves that texture null.
            if (plane < 3) {
                ReleaseTextureSet();
                return false;
            }
            continue;
        }
        GfxTexture* texture = nullptr;
        if (!GfxSucceeded(g_pGfxDevice->CreateTexture(static_cast<uint32_t>(source.width),
                                                      static_cast<uint32_t>(source.height), 1, GFX_USAGE_DYNAMIC,
                                                      GFX_FMT_L8, GFX_POOL_DEFAULT, &texture))
            || !texture) {
            ReleaseTextureSet();
            return false;
        }
        m_planes[plane].SetTexture(texture);
    }
    m_planes[0].SetHasAlpha(info.hasAlpha);
    return true;
}

void XBinkMovieMgrWin32::ReleaseTextureSet()
{
    for (XTexture& plane : m_planes)
        plane.SetTexture(nullptr);
}

void XBinkMovieMgrWin32::Close()
{
    // Testing the source as well as the flag also cleans up when a source exists but the movie was
    // never marked open.
    if (m_bOpen || m_source) {
        ReleaseTextureSet();
        m_sound.Reset();
        m_source.Reset();
    }
    m_bHasFrame = false;
    m_bAtEnd = false;
    XMovieMgr::Close();
}

bool XBinkMovieMgrWin32::GetMovieInfo(const XMovieParams& params, XMovieInfo& out)
{
    XPath path;
    movie::MovieInfo info;
    // Probes the file separately from m_source, so asking about one movie does not disturb another
    // that is playing. The output is written only on success.
    if (!ResolveMoviePath(params.name.GetText(), path) || !movie::MovieSource::Probe(os::ToPosixPath(path), info))
        return false;
    out.width = info.width;
    out.height = info.height;
    out.frameCount = info.frameCount;
    out.frameRate = info.FrameRate();
    out.length = info.Length();
    return true;
}

void XBinkMovieMgrWin32::SetPaused(bool paused)
{
    XMovieMgr::SetPaused(paused);
    if (m_source)
        m_source->SetPaused(paused);
    if (m_sound)
        m_sound->SetPaused(paused);
    // A clock that has not started is left alone, because Update pauses it when it starts. The
    // IsPaused tests keep repeated calls with the same value from pausing or resuming it twice.
    if (paused && m_bClockStarted && !m_clock.IsPaused())
        m_clock.Pause();
    else if (!paused && m_clock.IsPaused())
        m_clock.Resume();
}

bool XBinkMovieMgrWin32::SetVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Stored before the open check, so a volume set while closed is kept and applied by OpenFile,
    // even though this call returns false.
    m_params.volume = volume;
    if (!m_bOpen || !m_source)
        return false;
    const int level = static_cast<int>(volume * kMovieVolumeScale);
    // Without multichannel only track 0 is set; with it, every track up to kMaxTracks gets the
    // same level.
    const int tracks = m_params.multichannel ? movie::kMaxTracks : 1;
    for (int track = 0; track < tracks; ++track)
        m_source->SetTrackVolume(track, level);
    if (m_sound)
        m_sound->SetVolume(volume);
    return true;
}

// Returns how many frames should have been shown by now, counting from 1, so the first frame is
// due at time zero. At 30 frames a second, 0.1 s gives floor(3.001) + 1 = 4. The result is capped
// at the frame count, or at 1 when that count is not positive.
int XBinkMovieMgrWin32::FramesDue() const
{
    if (!m_bClockStarted)
        return 1;
    const float elapsed = std::max(0.0f, m_clock.GetElapsed());
    // The real clock is a float: a frame whose time has come within a thousandth of a frame
    // is due, so that steps of exactly one frame are not read as a hair short.
    const double due = std::floor(static_cast<double>(elapsed) * m_fFrameRate + 1e-3) + 1.0;
    return static_cast<int>(std::min(due, static_cast<double>(m_nFrameCount > 0 ? m_nFrameCount : 1)));
}

void XBinkMovieMgrWin32::QueueSound()
{
    m_soundBuffer.clear();
    // Taken even when there is no stream, so that a silent movie's decoded sound is drained from
    // the source and discarded.
    const size_t frames = m_source->TakeAudio(m_soundBuffer);
    if (m_sound && frames > 0)
        m_sound->Queue(m_soundBuffer.data(), static_cast<uint32_t>(frames));
}

// Returns true while the movie should go on, and false once it has stopped or was not playing. The
// order matters: decode, draw, then handle the end, because Close releases the planes and source
// that Draw reads.
bool XBinkMovieMgrWin32::Update()
{
    if (!m_bPlaying || !m_bOpen || !m_source)
        return false;
    if (!m_bClockStarted) {
        m_clock.Start();
        m_bClockStarted = true;
        if (m_bPaused)
            m_clock.Pause();
    }

    // A movie held on its last frame counts as ended on each call, so the callback is asked again
    // every update until it returns true.
    bool ended = m_bAtEnd;
    if (!m_bAtEnd && !m_bPaused) {
        const int due = FramesDue();
        bool decoded = false;
        // Catches up when late: with frame 3 decoded and 6 due, three frames are decoded and only
        // the last is shown. Whatever exceeds the per-update limit is left for later calls, since
        // the due count comes from the clock.
        for (int step = 0; m_source->GetFrameNumber() < due && step < kMaxFramesPerUpdate; ++step) {
            if (!m_source->DecodeNext()) {
                ended = true;
                break;
            }
            decoded = true;
        }
        // Frames decoded before a failure in the same pass are still shown. Sound is queued once
        // for the whole pass, covering the skipped pictures too.
        if (decoded) {
            QueueSound();
            CopyFrame();
            m_bHasFrame = true;
            m_nCurrentFrame = m_source->GetFrameNumber();
        }
        if (m_nCurrentFrame >= m_nFrameCount)
            ended = true;
    }
    // Redraws even when nothing new was decoded, so the picture stays up while paused, between
    // frames and when held at the end.
    if (m_bHasFrame)
        Draw();

    if (!ended)
        return true;
    if (m_params.loop) {
        // A movie that ends before its first frame would loop for ever: it stops instead.
        if (m_nCurrentFrame > 0 && m_source->Rewind()) {
            // The clock restarts with the source; otherwise the old elapsed time would make the
            // whole movie due at once. The last picture keeps being drawn until a new frame is
            // decoded.
            m_clock.Start();
            m_nCurrentFrame = 0;
            return true;
        }
    } else if (m_callback && !m_callback(m_params, m_pCallbackUser)) {
        m_bAtEnd = true;   // the last frame stays on screen
        return true;
    }
    // Reached when a movie that does not loop has no callback or its callback returned true, or
    // when a looping one could not be restarted.
    m_bPlaying = false;
    Close();
    return false;
}

void XBinkMovieMgrWin32::CopyFrame()
{
    int x = 0, y = 0, width = 0, height = 0;
    m_source->GetChangedRect(x, y, width, height);
    for (int plane = 0; plane < 4; ++plane) {
        GfxTexture* texture = m_planes[plane].GetTexture();
        const movie::MoviePlane source = m_source->GetPlane(plane);
        if (!texture || !source.data)
            continue;
        GfxSurfaceDesc desc;
        if (!GfxSucceeded(texture->GetLevelDesc(0, desc)))
            continue;
        // Chroma rectangles are halved; every rectangle is clipped to the plane and the texture.
        const bool chroma = plane == 1 || plane == 2;
        // Halving rounds the near edge down and the far edge up, so odd rectangles lose no chroma.
        // With x = 5 and width = 10, luma covers 5 to 14 and chroma columns 2 to 7, which span
        // luma 4 to 15.
        int left = chroma ? x / 2 : x;
        int top = chroma ? y / 2 : y;
        int right = chroma ? (x + width + 1) / 2 : x + width;
        int bottom = chroma ? (y + height + 1) / 2 : y + height;
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min({right, source.width, static_cast<int>(desc.width)});
        bottom = std::min({bottom, source.height, static_cast<int>(desc.height)});
        if (left >= right || top >= bottom)
            continue;
        GfxRect rect{left, top, right, bottom};
        GfxLockedRect locked;
        if (!GfxSucceeded(texture->LockRect(0, locked, &rect, 0)) || !locked.bits)
            continue;
        for (int row = top; row < bottom; ++row) {
            // The locked pointer starts at the rectangle's corner, so destination rows count from
            // top, while the source pointer starts at the plane's corner and needs the full row
            // and left offset. The two pitches may differ, hence a copy for each row.
            std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(row - top) * locked.pitch,
                        source.data + static_cast<size_t>(row) * source.pitch + left, static_cast<size_t>(right - left));
        }
        texture->UnlockRect(0);
    }
}

void XBinkMovieMgrWin32::Draw()
{
    if (!m_pRenderer)
        return;
    const movie::MovieInfo& info = m_source->GetInfo();
    XMovieQuad quad;
    for (int plane = 0; plane < 4; ++plane)
        quad.planes[plane] = GetPlaneTexture(plane);
    for (int row = 0; row < 3; ++row)
        std::copy(kMovieColourRows[row], kMovieColourRows[row] + 4, quad.constants[row]);
    const float alpha = 1.0f;
    quad.constants[3][0] = 1.0f;
    quad.constants[3][3] = alpha;
    // The alpha path needs both the movie's flag and an actual plane 3 texture. As the overall
    // alpha is fixed at 1, blending follows this choice alone.
    quad.alphaShader = info.hasAlpha && quad.planes[3];
    quad.blend = quad.alphaShader || alpha < 0.999f;

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (m_params.renderToTexture) {
        if (!m_bRenderTarget || !m_pRenderer->BeginRenderTarget())
            return;
        width = static_cast<float>(m_params.textureWidth);
        height = static_cast<float>(m_params.textureHeight);
        // Set only after BeginRenderTarget succeeded, so the EndRenderTarget at the bottom is
        // always paired with it.
        quad.intoRenderTarget = true;
    } else if (m_params.letterbox) {
        const int backWidth = m_pRenderer->GetBackBufferWidth();
        const int backHeight = m_pRenderer->GetBackBufferHeight();
        // Fits a 16:9 box to the full width and centres it vertically over black: a 1280 by 1024
        // back buffer gives a height of 720 and a y of 152.
        const int boxHeight = backWidth * 9 / 16;
        m_pRenderer->FillScreen(0xFF000000u);
        width = static_cast<float>(backWidth);
        height = static_cast<float>(boxHeight);
        y = static_cast<float>((backHeight - boxHeight) / 2);
    } else {
        x = static_cast<float>(m_params.x) * m_pRenderer->GetScreenScaleX();
        y = static_cast<float>(m_params.y) * m_pRenderer->GetScreenScaleY();
        width = static_cast<float>(m_params.width) * m_pRenderer->GetScreenScaleX();
        height = static_cast<float>(m_params.height) * m_pRenderer->GetScreenScaleY();
        // These offsets are added after scaling, so they are in back buffer pixels rather than in
        // the movie's layout units.
        if (!m_pRenderer->IsWidescreen()) {
            x += static_cast<float>(m_params.offsets[0]);
            y += static_cast<float>(m_params.offsets[1]);
            width += static_cast<float>(m_params.offsets[2]);
            height += static_cast<float>(m_params.offsets[3]);
        }
    }
    // The movie's size times the scale to the destination: the destination itself.
    const float scaleX = width / static_cast<float>(info.width);
    const float scaleY = height / static_cast<float>(info.height);
    quad.x = x - 0.5f;
    quad.y = y - 0.5f;
    quad.width = static_cast<float>(info.width) * scaleX;
    quad.height = static_cast<float>(info.height) * scaleY;
    m_pRenderer->DrawQuad(quad);
    if (quad.intoRenderTarget)
        m_pRenderer->EndRenderTarget();
}

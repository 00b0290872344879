/*
 * Starts movies on the shared movie manager in two steps: Activate, SetMovie and RequestPlay
 * merely set m_playRequested, and the next Update or Pause does the real start in StartRequested.
 * That start applies the sound rules, installs the completion callback and calls the virtual Play,
 * where the two classes differ in the parameters they send. While both flags are set, the plain
 * movie advances the player as it renders; the projected one advances it in DoUpdate and uses its
 * render call to hand the texture to a mesh. The end comes back through MovieFinished to
 * OnMovieFinished, which tells the interface and undoes the sound rules.
 */
#include "hud/XMovieObject.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XProjectedObjects.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "movie/XMovieRendererGraphics.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"

#include <algorithm>

// Shared by all movie objects: set when a start pauses the music category, cleared when a movie
// reports its end.
bool XMovieObject::s_musicPausedByMovie = false;

namespace {

bool MovieFinished(const XMovieParams&, void* user)
{
    // The user pointer was stored from an XMovieObject*, so it must be cast back to exactly that
    // type; a projected movie has a second base class, and its own pointer type must not be
    // assumed here.
    return static_cast<XMovieObject*>(user)->OnMovieFinished();
}

} // namespace

XMovieObject::XMovieObject()
{
    SetTraitDefaults();
}

XMovieObject::~XMovieObject()
{
    RemoveCallback();
}

const XTraitAttributeLink& XMovieObject::ClassTraits()
{
    using C = XMovieObject;
    static const TTraitTable traits{XMenuObject::ClassTraits(),
        TDefaultTraitAttributes{"Movie.Filename", &C::m_fileName, ""},
        XboolTraitAttribute{"Movie.Loop", &C::m_loop, false},
        XboolTraitAttribute{"Movie.Play on Load", &C::m_playOnLoad, false},
        XboolTraitAttribute{"Movie.Pause at End", &C::m_pauseAtEnd, false},
        XboolTraitAttribute{"Movie.Pause Music", &C::m_pauseMusic, true},
        XboolTraitAttribute{"Movie.Stop Music After", &C::m_stopMusicAfter, false},
        XboolTraitAttribute{"Movie.Stop Music Before", &C::m_stopMusicBefore, false},
        XboolTraitAttribute{"Movie.Pause SFX", &C::m_pauseSfx, false},
        XboolTraitAttribute{"Movie.Pause Xbox 360 User Playlist", &C::m_pausePlaylist, false},
        XboolTraitAttribute{"Movie.Letterbox", &C::m_letterbox, false},
        XboolTraitAttribute{"Movie.Use SFX Volume", &C::m_useSfxVolume, false},
    };
    return traits.Link();
}

void XMovieObject::RemoveCallback()
{
    // Another movie object may have installed its callback since, and that one has to stay.
    if (g_pMovieMgr && g_pMovieMgr->GetCallbackUser() == this)
        g_pMovieMgr->SetCallback(nullptr, nullptr);
}

void XMovieObject::StopMovie()
{
    // The callback comes off before the stop, so nothing the player does while stopping can reach
    // OnMovieFinished.
    RemoveCallback();
    if (g_pMovieMgr)
        g_pMovieMgr->Stop();
    m_playRequested = false;
    m_playing = false;
}

void XMovieObject::SetMovie(const char* name, bool play)
{
    // A null name is stored as an empty one. The new movie does not start here: clearing m_playing
    // lets the next Update start it if 'play' left a request.
    m_fileName = name ? name : "";
    if (g_pMovieMgr)
        g_pMovieMgr->Stop();
    m_playing = false;
    m_playRequested = play;
}

void XMovieObject::RequestPlay()
{
    if (!m_fileName.Get().IsEmpty())
        m_playRequested = true;
}

void XMovieObject::Activate()
{
    m_playing = false;
    // Clearing m_playing and setting the request from the trait makes a "Play on Load" movie start
    // again at each activation.
    m_playRequested = m_playOnLoad.Get();
    XMenuObject::Activate();
}

void XMovieObject::Deactivate()
{
    StopMovie();
    XMenuObject::Deactivate();
}

void XMovieObject::StopMedia()
{
    StopMovie();
}

void XMovieObject::StartRequested()
{
    // The request stays set after the start, so m_playing is what prevents a second start on the
    // next Update. Reaching the end clears neither flag, so a finished movie does not restart by
    // itself.
    if (!m_playRequested || m_playing)
        return;
    if (g_pGameSound) {
        if (m_pauseMusic.Get()) {
            g_pGameSound->PauseCategory(SOUND_CATEGORY_MUSIC);
            s_musicPausedByMovie = true;
        }
        if (m_pauseSfx.Get()) {
            g_pGameSound->PauseCategory(SOUND_CATEGORY_SFX);
            g_pGameSound->PauseCategory(SOUND_CATEGORY_UI);
        }
        if (m_pausePlaylist.Get())
            g_pGameSound->SuspendForMovie();
    }
    // Installed before Play, so that even an end reported during the call finds its object.
    if (g_pMovieMgr)
        g_pMovieMgr->SetCallback(&MovieFinished, this);
    // Cleared for the new run; left set from an earlier held movie, it would make OnMovieFinished
    // swallow this movie's end.
    m_heldAtEnd = false;
    Play();
    m_playing = true;
}

void XMovieObject::Update()
{
    StartRequested();
}

void XMovieObject::FillParams(XMovieParams& params) const
{
    // The name is borrowed from m_fileName, so the parameters must not outlive a change of that
    // trait.
    params.name = m_fileName.Get().GetText();
    const XScreenRect rect = GetScreenRect();
    params.x = rect.x;
    params.y = rect.y;
    params.width = rect.width;
    params.height = rect.height;
    const RECTEX& offset = m_placementStandardDefOffset.Get();
    params.offsets[0] = offset.left;
    params.offsets[1] = offset.top;
    params.offsets[2] = offset.width;
    params.offsets[3] = offset.height;
    params.loop = m_loop.Get();
    params.letterbox = m_letterbox.Get();
    params.reserved = m_resultsFlag;
    params.volume = 1.0f;
    if (m_useSfxVolume.Get() && g_pInterfaceMgr && g_pInterfaceMgr->GetHost()) {
        const int volume = g_pInterfaceMgr->GetHost()->GetLocalPlayerEffectsVolume();
        // A negative volume leaves the full 1.0 in place. Others are percentages capped at 100: 40
        // gives 0.4, and 130 gives 1.0.
        if (volume >= 0)
            params.volume = static_cast<float>(volume > 100 ? 100 : volume) / 100.0f;
    }
}

void XMovieObject::Play()
{
    XMovieParams params;
    FillParams(params);
    if (m_stopMusicBefore.Get() && g_pGameSound)
        g_pGameSound->StopCategory(SOUND_CATEGORY_MUSIC, false);
    if (g_pMovieMgr)
        g_pMovieMgr->Play(params);
}

bool XMovieObject::OnMovieFinished()
{
    // A movie kept on its last frame is asked again every frame; its end is reported once.
    if (m_heldAtEnd)
        return false;
    // The return value is the inverse of this flag: with "Pause at End" the player is paused and
    // false is returned, otherwise true lets the movie close.
    const bool keepOpen = m_pauseAtEnd.Get();
    m_heldAtEnd = keepOpen;
    if (keepOpen && g_pMovieMgr)
        g_pMovieMgr->SetPaused(true);
    if (g_pInterfaceMgr) {
        if (g_pInterfaceMgr->IsMenuMode())
            g_pInterfaceMgr->NotifyMediaComplete();
        else
            g_pInterfaceMgr->PostHudEvent(HUD_EVENT_END_OF_MEDIA_CLIP, 0);
    }
    if (g_pGameSound) {
        // "Stop Music After" wins over resuming: music that was paused for the movie is then
        // stopped and does not come back.
        if (m_stopMusicAfter.Get())
            g_pGameSound->StopCategory(SOUND_CATEGORY_MUSIC, false);
        else if (m_pauseMusic.Get())
            g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
        if (m_pauseSfx.Get()) {
            g_pGameSound->ResumeCategory(SOUND_CATEGORY_SFX);
            g_pGameSound->ResumeCategory(SOUND_CATEGORY_UI);
        }
        if (m_pausePlaylist.Get())
            g_pGameSound->ResumeAfterMovie();
    }
    s_musicPausedByMovie = false;
    return !keepOpen;
}

void XMovieObject::RenderHudObj()
{
    // The player draws the frame that is due as it updates.
    if (m_playRequested && m_playing && g_pMovieMgr && g_pMovieMgr->IsPlaying())
        g_pMovieMgr->Update();
}

void XMovieObject::Pause(bool pause)
{
    // A movie requested but not yet begun is started first, so the pause state lands on it and not
    // on whatever the player held before.
    StartRequested();
    if (g_pMovieMgr)
        g_pMovieMgr->SetPaused(pause);
}

int XMovieObject::GetCurrentFrame() const
{
    return m_playing && g_pMovieMgr ? g_pMovieMgr->GetCurrentFrame() : 0;
}

int XMovieObject::GetFrameCount() const
{
    if (!g_pMovieMgr)
        return 0;
    // While playing, the open movie gives the count. Otherwise the manager is asked about the file
    // by name, so the length is known before the start; a failed query gives 0.
    if (m_playing)
        return g_pMovieMgr->GetFrameCount();
    if (m_fileName.Get().IsEmpty())
        return 0;
    XMovieParams params;
    params.name = m_fileName.Get().GetText();
    XMovieInfo info;
    return g_pMovieMgr->GetMovieInfo(params, info) ? info.frameCount : 0;
}

// ---- the projected movie ------------------------------------------------------------------------

XProjectedMovieObject::XProjectedMovieObject()
{
    // While the base constructor runs, the object is still an XMovieObject and its virtual calls
    // resolve there, so the defaults are set again here, now with this class's traits.
    SetTraitDefaults();
}

const XTraitAttributeLink& XProjectedMovieObject::ClassTraits()
{
    using C = XProjectedMovieObject;
    static const TTraitTable traits{XMovieObject::ClassTraits(),
        TDefaultTraitAttributes{"Projected Movie.Placed Object Name", &C::m_placedObjectName, ""},
        TDefaultTraitAttributes{"Projected Movie.Material Name", &C::m_materialName, ""},
        TDefaultTraitAttributes{"Projected Movie.Texture Width", &C::m_textureWidth, 512u},
        TDefaultTraitAttributes{"Projected Movie.Texture Height", &C::m_textureHeight, 512u},
        XEnumTraitAttribute{"Projected Movie.Mesh Type", &C::m_meshType, MESH_TYPE_NORMAL},
    };
    return traits.Link();
}

XMeshObject* XProjectedMovieObject::FindTargetMesh() const
{
    return FindProjectionMesh(*this, m_meshType.Get(), m_placedObjectName.Get().GetText());
}

void XProjectedMovieObject::Play()
{
    // Replaces the base Play without calling it, so a change to the music rule there must be
    // repeated here. Clamping to one past the maximum keeps an oversized texture refused instead
    // of quietly shrinking it to a legal size.
    XMovieParams params;
    FillParams(params);
    params.renderToTexture = true;
    // The movie manager refuses sizes outside 1..4096; the clamp only keeps them in an int.
    params.textureWidth = static_cast<int32_t>(std::min(m_textureWidth.Get(), kMaxProjectionTextureSize + 1));
    params.textureHeight = static_cast<int32_t>(std::min(m_textureHeight.Get(), kMaxProjectionTextureSize + 1));
    if (m_stopMusicBefore.Get() && g_pGameSound)
        g_pGameSound->StopCategory(SOUND_CATEGORY_MUSIC, false);
    if (g_pMovieMgr)
        g_pMovieMgr->Play(params);
}

void XProjectedMovieObject::DoUpdate()
{
    XMovieObject::DoUpdate();
    // The player is advanced here because this class's RenderHudObj does not do it; calling the
    // base version there as well would update the player twice a frame.
    if (m_playRequested && m_playing && g_pMovieMgr && g_pMovieMgr->IsPlaying())
        g_pMovieMgr->Update();
}

void XProjectedMovieObject::RenderHudObj()
{
    if (!m_playRequested || !m_playing || !IsVisible() || !g_pMovieMgr)
        return;
    // The cast gives null for any other kind of renderer, and the target may have no texture yet;
    // in both cases the material is left as it is.
    auto* renderer = dynamic_cast<XMovieRendererGraphics*>(g_pMovieMgr->GetRenderer());
    XMeshObject* mesh = FindTargetMesh();
    if (!renderer || !mesh || !renderer->GetRenderTarget().GetTexture())
        return;
    mesh->SetMaterialTexture(m_materialName.Get().GetText(), renderer->GetRenderTarget().GetTexture(), 0);
}

bool XProjectedMovieObject::SetVisible(bool visible)
{
    XSceneObject::SetVisible(visible);
    if (!visible) {
        // Hiding makes the material reload its textures, since RenderHudObj, which skips hidden
        // objects, would otherwise leave the last movie frame on the mesh.
        if (XMaterial* material = FindProjectionMaterial(FindTargetMesh(), m_materialName.Get().GetText()))
            material->ReloadTextures();
    }
    return true;
}

void XProjectedMovieObject::StopMedia()
{
    // The base call clears the flags first, so RenderHudObj cannot put the movie texture back into
    // slot 0 after it is emptied below.
    XMovieObject::StopMedia();
    if (XMaterial* material = FindProjectionMaterial(FindTargetMesh(), m_materialName.Get().GetText()))
        material->SetTexture(nullptr, 0);
}

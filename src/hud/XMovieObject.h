#pragma once
// XMovieObject plays a movie in its placement through the movie manager: music and effect
// categories paused or stopped around it as its traits say, and on completion the screen (in
// menus) or the HUD ("End of Media Clip") told. XProjectedMovieObject plays it into a texture
// instead and hands that to a mesh material, as projected text does.
//
// The movie manager has one completion callback. An object installs itself when it starts a
// movie and takes itself off when it stops, deactivates or is destroyed, so the callback never
// reaches an object that is gone. Movie names resolve inside the movies folder only. Game
// thread only.

#include "hud/XMenuObject.h"
#include "hud/XInterfaceScreens.h"

struct XMovieParams;
class XMeshObject;

class XMovieObject : public XMenuObject {
    QDV_DECLARE_TYPE(XMovieObject, TypeId::XMovieObject)

public:
    XMovieObject();
    ~XMovieObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void SetMovie(const char* name, bool play);
    void RequestPlay();
    virtual void Play();
    void Pause(bool pause);
    int GetCurrentFrame() const;
    int GetFrameCount() const;
    // The completion as the movie manager reports it; false keeps the last frame on screen.
    bool OnMovieFinished();

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void RenderHudObj() override;
    void StopMedia() override;

    const char* GetMovieName() const { return m_fileName.Get().GetText(); }
    bool IsPlayRequested() const { return m_playRequested; }
    bool IsPlaying() const { return m_playing; }
    void SetResultsFlag(bool flag) { m_resultsFlag = flag; }
    // The music category was paused for a movie and not yet resumed.
    static bool IsMusicPausedByMovie() { return s_musicPausedByMovie; }

protected:
    // Starts a requested movie once: the sound rules, the callback, Play.
    void StartRequested();
    void FillParams(XMovieParams& params) const;
    // Stops the player, takes the callback off when it is this object's, clears the flags.
    void StopMovie();
    void RemoveCallback();

    XTraitString m_fileName;
    XTraitbool m_loop;
    XTraitbool m_playOnLoad;
    XTraitbool m_pauseAtEnd;
    XTraitbool m_pauseMusic;
    XTraitbool m_stopMusicAfter;
    XTraitbool m_stopMusicBefore;
    XTraitbool m_pauseSfx;
    XTraitbool m_pausePlaylist;
    XTraitbool m_letterbox;
    XTraitbool m_useSfxVolume;

    bool m_playRequested = false;
    bool m_playing = false;
    bool m_resultsFlag = false;
    bool m_heldAtEnd = false;   // finished with "Pause at End", its end reported
    static bool s_musicPausedByMovie;
};

class XProjectedMovieObject : public XMovieObject, public XInterfaceProjectedMovie {
    QDV_DECLARE_TYPE(XProjectedMovieObject, TypeId::XProjectedMovieObject)

public:
    XProjectedMovieObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Play() override;
    void DoUpdate() override;
    void RenderHudObj() override;
    bool SetVisible(bool visible) override;
    void StopMedia() override;
    // The pause stops projected movies without touching the player.
    void StopPlaying() override { m_playing = false; }

private:
    XMeshObject* FindTargetMesh() const;

    XTraitString m_placedObjectName;
    XTraitString m_materialName;
    XTraitUInt m_textureWidth;
    XTraitUInt m_textureHeight;
    XTraitEnum<MESH_TYPE> m_meshType;
};

#pragma once
// XGameSound, the game's sound front end, reached through g_pGameSound. It starts the sound system
// through the sound manager, owns four banks by index ("UI", "VO", "Music", "SFX"), seven
// categories with pause flags and volumes, tracks the current music cue, keeps the 3D listener on
// the current camera, runs the per-frame sound update, hands finished cues back to the objects that
// started them, and carries what the sound script functions do.
//
// Bank indices 0..3 and category indices 0..6; any other index does nothing and answers false
// (or -1 for a cue index). The engine creates it in its second creation step and deletes it at
// teardown; while it lives it is published in g_pSceneSound for the world's objects.
// Game thread only.

#include "audio/XSoundTypes.h"
#include "core/TAutoPtr.h"
#include "scene/XSceneSound.h"

#include <cstdint>

class XCamera;
class XSoundBank;
class XSoundEmitter;
class XSoundMgr;

enum XSoundBankIndex : int { SOUND_BANK_UI = 0, SOUND_BANK_VO = 1, SOUND_BANK_MUSIC = 2, SOUND_BANK_SFX = 3,
                             SOUND_BANK_COUNT = 4 };

enum XSoundCategoryIndex : int {
    SOUND_CATEGORY_DEFAULT = 0,
    SOUND_CATEGORY_MUSIC = 1,
    SOUND_CATEGORY_SFX = 2,
    SOUND_CATEGORY_MENU = 3,
    SOUND_CATEGORY_UI = 4,
    SOUND_CATEGORY_VO = 5,
    SOUND_CATEGORY_AMBIENCE = 6,
    SOUND_CATEGORY_COUNT = 7,
};

// The player's sound options, as percentages.
struct XSoundVolumeOptions {
    uint32_t m_effectsVolume = 100;
    uint32_t m_musicVolume = 100;
    uint32_t m_voiceVolume = 100;
};

// Whoever started a cue with a key, told when it ends.
class XCueOwner {
public:
    virtual ~XCueOwner() = default;
    virtual void OnOwnCueFinished(int cueIndex) = 0;
};

class XGameSound : public XCueCompletionListener, public XSceneSound {
public:
    // 'params' chooses the output and where the banks are; the start-up record's own fields take
    // the front end's values.
    explicit XGameSound(const XSoundStartupParams& params = {});
    // Over a sound manager made elsewhere (tests).
    explicit XGameSound(XSoundMgr* manager);
    ~XGameSound() override;
    XGameSound(const XGameSound&) = delete;
    XGameSound& operator=(const XGameSound&) = delete;

    static constexpr int kMenuMoveCue = 81;
    static constexpr int kMenuScrollCue = 4;
    static constexpr int kMenuSelectCue = 88;
    static constexpr int kMenuBackCue = 89;

    // banks
    XSoundBank* GetBank(int bank) const;
    int GetCueIndex(int bank, const char* cueName) const;
    bool PlayCue(int bank, int cueIndex, XSoundKey key);
    bool PlayCue3D(int bank, int cueIndex, XSoundEmitter* emitter, XSoundKey key);
    bool QueueCue(int bank, int cueIndex, float delay, XSoundKey key);
    bool QueueCue3D(int bank, int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key);
    bool StopCue(int bank, int cueIndex);
    bool StopBank(int bank);
    bool IsBankPlaying(int bank) const;
    bool StopEmitterCues(XSoundEmitter* emitter) override;
    void StopCuesByKey(XSoundKey key) override;
    bool PlayEmitterCue(int bank, const char* cueName, XSoundEmitter* emitter) override;
    void StopAllBanks();
    void PlayMusic(int cueIndex);
    int GetCurrentMusicCue() const { return m_currentMusicCue; }
    void PlayMenuMoveSound() { PlayCue(SOUND_BANK_UI, kMenuMoveCue, {}); }
    void PlayMenuScrollSound() { PlayCue(SOUND_BANK_UI, kMenuScrollCue, {}); }
    void PlayMenuSelectSound() { PlayCue(SOUND_BANK_UI, kMenuSelectCue, {}); }
    void PlayMenuBackSound() { PlayCue(SOUND_BANK_UI, kMenuBackCue, {}); }

    // categories
    bool PauseCategory(int category);
    bool ResumeCategory(int category);
    bool StopCategory(int category, bool immediate);
    bool IsCategoryPaused(int category) const;
    void StopAllCategories(bool immediate);
    bool SetCategoryVolume(int category, float percent);
    void ApplyVolumeSettings(const XSoundVolumeOptions& options);
    bool SetGlobalVariable(uint16_t index, float value);
    bool SuspendForMovie();
    bool ResumeAfterMovie();

    // names: "UI", "VO", "Music", "SFX" without regard to case, else 4; null above 3
    static int BankIndexByName(const char* name);
    static const char* BankName(int bank);

    // The last step of every engine frame: the listener, every bank in index order, then the
    // sound manager. Nothing while the graphics object shows its loading screen.
    void Update();
    // Where the listener stands; each update puts it at the current camera.
    void SetListener(const XSoundListener& listener);
    // The camera's eye, velocity, view direction (front) and up vector (top).
    static XSoundListener ListenerAt(const XCamera& camera);

    // What the sound script functions do, once their arguments are read.
    // PlaySound: 3D on 'emitter' when one is given; nothing for an unknown bank.
    void PlaySoundByName(const char* cue, const char* bank, XSoundEmitter* emitter);
    void QueueSoundByName(const char* cue, const char* bank, float delay);
    void StopSoundByName(const char* cue, const char* bank);
    void StopSoundsByName(const char* bank);
    // -1 for an unknown bank (the script function then returns nothing), else 0 or 1.
    int IsSoundPlayingByName(const char* bank) const;
    void PlayMusicByName(const char* cue);
    // PauseMusic, PauseSFX, PauseUI, PauseVO.
    void PauseCategoryByScript(int category, bool pause);
    // Music := percent x the player's music volume / 100; nothing without a player's options.
    void SetMusicVolumeByScript(float percent, const XSoundVolumeOptions* playerOptions);
    void SetXactVar(const char* name, float value);

    void OnCueFinished(int cueIndex, XSoundKey key) override;

    XSoundMgr* GetSoundMgr() const { return m_pSoundMgr.Get(); }
    uint16_t GetCategoryId(int category) const;

private:
    void Start();
    static bool ValidBank(int bank) { return bank >= 0 && bank < SOUND_BANK_COUNT; }
    static bool ValidCategory(int category) { return category >= 0 && category < SOUND_CATEGORY_COUNT; }

    TAutoPtr<XSoundMgr> m_pSoundMgr;
    XSoundBank* m_banks[SOUND_BANK_COUNT] = {};
    uint16_t m_categories[SOUND_CATEGORY_COUNT] = {};
    bool m_paused[SOUND_CATEGORY_COUNT] = {};
    int m_currentMusicCue = -1;
};

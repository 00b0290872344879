/*
 * Gives the game one front end for sound over a sound manager, with banks and volume categories
 * addressed by index. Both constructors run Start, which claims g_pSceneSound, listens for
 * finished cues and fills the bank and category arrays the other methods rely on. The calls by
 * name turn names into indexes and go through the calls by index. Update moves the listener to the
 * current camera and then runs the banks and the manager, and OnCueFinished passes a finished cue
 * to the object behind its key.
 */
#include "audio/XGameSound.h"

#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystem.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "core/XString.h"
#include "objects/XSceneObject.h"
#include "render/XGraphics.h"

namespace {

struct BankInfo {
    const char* name;
    bool resident;
};
// The position in this table is the bank index, so the order must match the SOUND_BANK_ constants.
constexpr BankInfo kBanks[SOUND_BANK_COUNT] = {{"UI", true}, {"VO", false}, {"Music", false}, {"SFX", true}};
// Ordered by the SOUND_CATEGORY_ constants in the same way; Start asks the sound system for each
// id by these names.
constexpr const char* kCategoryNames[SOUND_CATEGORY_COUNT] = {"Default", "Music", "SFX", "Menu",
                                                              "UI",      "VO",    "Ambience"};
constexpr int kSoundPathKind = 13;

XSoundStartupParams FrontEndParams(const XSoundStartupParams& given)
{
    // Works on a copy, so the caller's parameters stay as given and the fields not set here pass
    // through.
    XSoundStartupParams params = given;
    params.m_lookAheadMs = 300;
    // A distance of 10 metres is about 32.8 world units.
    params.m_worldUnitsPerMetre = 1.0f * 3.2808399f;
    params.m_speakerLayout = 0;
    params.m_projectName = "Quennar";
    params.m_pathKind = kSoundPathKind;
    return params;
}

}  // namespace

XGameSound::XGameSound(const XSoundStartupParams& params) : m_pSoundMgr(new XSoundMgr(FrontEndParams(params)))
{
    Start();
}

// Takes the manager as it was set up, without FrontEndParams. Start uses it at once, so it must
// not be null.
XGameSound::XGameSound(XSoundMgr* manager) : m_pSoundMgr(manager) { Start(); }

XGameSound::~XGameSound()
{
    // A front end created later has put itself in the global, so the pointer is cleared only when
    // it is still this one.
    if (g_pSceneSound == this)
        g_pSceneSound = nullptr;
    // The system must not report finished cues to an object that is gone.
    if (m_pSoundMgr)
        m_pSoundMgr->GetSystem()->SetCompletionListener(nullptr);
}

void XGameSound::Start()
{
    g_pSceneSound = this;
    m_pSoundMgr->GetSystem()->SetCompletionListener(this);
    for (int i = 0; i < SOUND_BANK_COUNT; ++i) {
        m_pSoundMgr->AcquireWaveBank(kBanks[i].name, kSoundPathKind, kBanks[i].resident);
        m_banks[i] = m_pSoundMgr->AcquireSoundBank(kBanks[i].name, kSoundPathKind);
    }
    for (int i = 0; i < SOUND_CATEGORY_COUNT; ++i) {
        m_categories[i] = m_pSoundMgr->GetSystem()->GetCategory(kCategoryNames[i]);
        m_paused[i] = false;
    }
    // Needs the ids from the loop above. Every category starts at full volume, until
    // ApplyVolumeSettings brings in the player's options.
    for (int i = 0; i < SOUND_CATEGORY_COUNT; ++i)
        SetCategoryVolume(i, 100.0f);
}

// Gives null for an index out of range, including the SOUND_BANK_COUNT that stands for an unknown
// name, so the methods that go through here test the pointer and not the index.
XSoundBank* XGameSound::GetBank(int bank) const { return ValidBank(bank) ? m_banks[bank] : nullptr; }

int XGameSound::GetCueIndex(int bank, const char* cueName) const
{
    XSoundBank* b = GetBank(bank);
    return b ? b->GetCueIndex(cueName) : -1;
}

bool XGameSound::PlayCue(int bank, int cueIndex, XSoundKey key)
{
    XSoundBank* b = GetBank(bank);
    if (!b)
        return false;
    if (bank == SOUND_BANK_MUSIC) {
        // Asking for the music that is already playing succeeds without restarting it, and the new
        // key is not used. Any other cue first stops the whole bank, so that two pieces do not
        // overlap.
        if (b->IsPlaying() && cueIndex == m_currentMusicCue)
            return true;
        b->StopAll();
    }
    if (!b->PlayCue(cueIndex, key))
        return false;
    // Set only after a successful start. The old index may outlive its cue, which is why the test
    // above asks IsPlaying as well.
    if (bank == SOUND_BANK_MUSIC)
        m_currentMusicCue = cueIndex;
    return true;
}

bool XGameSound::PlayCue3D(int bank, int cueIndex, XSoundEmitter* emitter, XSoundKey key)
{
    XSoundBank* b = GetBank(bank);
    return b && b->PlayCue3D(cueIndex, emitter, key);
}

bool XGameSound::QueueCue(int bank, int cueIndex, float delay, XSoundKey key)
{
    XSoundBank* b = GetBank(bank);
    return b && b->QueueCue(cueIndex, delay, key);
}

bool XGameSound::QueueCue3D(int bank, int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key)
{
    XSoundBank* b = GetBank(bank);
    return b && b->QueueCue3D(cueIndex, delay, emitter, key);
}

bool XGameSound::StopCue(int bank, int cueIndex)
{
    XSoundBank* b = GetBank(bank);
    if (!b)
        return false;
    b->StopCue(cueIndex);
    return true;
}

bool XGameSound::StopBank(int bank)
{
    XSoundBank* b = GetBank(bank);
    return b && b->StopAll();
}

bool XGameSound::IsBankPlaying(int bank) const
{
    XSoundBank* b = GetBank(bank);
    return b && b->IsPlaying();
}

bool XGameSound::StopEmitterCues(XSoundEmitter* emitter)
{
    bool any = false;
    // Goes through all banks without an early return, since one emitter can have cues in several
    // of them.
    for (XSoundBank* b : m_banks)
        if (b && b->StopEmitterCues(emitter))
            any = true;
    return any;
}

bool XGameSound::PlayEmitterCue(int bank, const char* cueName, XSoundEmitter* emitter)
{
    // A null or empty name becomes -1 without a lookup; both -1 and 0xFFFF count as no cue below.
    const int cue = cueName && *cueName ? GetCueIndex(bank, cueName) : -1;
    return cue >= 0 && cue != 0xFFFF && PlayCue3D(bank, cue, emitter, {});
}

void XGameSound::StopCuesByKey(XSoundKey key)
{
    for (XSoundBank* b : m_banks)
        if (b)
            b->StopCuesByKey(key);
}

void XGameSound::StopAllBanks()
{
    for (XSoundBank* b : m_banks)
        if (b)
            b->StopAll();
}

void XGameSound::PlayMusic(int cueIndex)
{
    PlayCue(SOUND_BANK_MUSIC, cueIndex, {});
    // The flag only: a paused Music category stays paused until it is resumed.
    m_paused[SOUND_CATEGORY_MUSIC] = false;
}

uint16_t XGameSound::GetCategoryId(int category) const { return ValidCategory(category) ? m_categories[category] : 0; }

bool XGameSound::PauseCategory(int category)
{
    if (!ValidCategory(category))
        return false;
    m_pSoundMgr->GetSystem()->PauseCategory(m_categories[category]);
    // The flag is kept here so that IsCategoryPaused can answer without asking the sound system.
    m_paused[category] = true;
    return true;
}

bool XGameSound::ResumeCategory(int category)
{
    if (!ValidCategory(category))
        return false;
    m_pSoundMgr->GetSystem()->ResumeCategory(m_categories[category]);
    m_paused[category] = false;
    return true;
}

bool XGameSound::StopCategory(int category, bool immediate)
{
    if (!ValidCategory(category))
        return false;
    m_pSoundMgr->GetSystem()->StopCategory(m_categories[category], immediate);
    // A stopped category no longer counts as paused.
    m_paused[category] = false;
    return true;
}

bool XGameSound::IsCategoryPaused(int category) const { return ValidCategory(category) && m_paused[category]; }

void XGameSound::StopAllCategories(bool immediate)
{
    for (int i = 0; i < SOUND_CATEGORY_COUNT; ++i)
        m_pSoundMgr->GetSystem()->StopCategory(m_categories[i], immediate);
    if (immediate)
        StopAllBanks();
}

bool XGameSound::SetCategoryVolume(int category, float percent)
{
    if (!ValidCategory(category))
        return false;
    m_pSoundMgr->SetCategoryVolume(m_categories[category], percent);
    return true;
}

void XGameSound::ApplyVolumeSettings(const XSoundVolumeOptions& options)
{
    // The effects volume drives three categories: SFX, Menu and UI. Default and Ambience have no
    // option here and keep the volume they had.
    SetCategoryVolume(SOUND_CATEGORY_MUSIC, float(options.m_musicVolume));
    SetCategoryVolume(SOUND_CATEGORY_SFX, float(options.m_effectsVolume));
    SetCategoryVolume(SOUND_CATEGORY_MENU, float(options.m_effectsVolume));
    SetCategoryVolume(SOUND_CATEGORY_UI, float(options.m_effectsVolume));
    SetCategoryVolume(SOUND_CATEGORY_VO, float(options.m_voiceVolume));
}

bool XGameSound::SetGlobalVariable(uint16_t index, float value)
{
    return m_pSoundMgr->GetSystem()->SetGlobalVariable(index, value);
}

bool XGameSound::SuspendForMovie() { return m_pSoundMgr->GetSystem()->SuspendForMovie(); }

bool XGameSound::ResumeAfterMovie() { return m_pSoundMgr->GetSystem()->ResumeAfterMovie(); }

int XGameSound::BankIndexByName(const char* name)
{
    if (!name)
        return SOUND_BANK_COUNT;
    // The comparison ignores letter case, so "music" finds "Music" and returns 2.
    XString text(name);
    for (int i = 0; i < SOUND_BANK_COUNT; ++i)
        if (text.CompareNoCase(kBanks[i].name) == 0)
            return i;
    return SOUND_BANK_COUNT;
}

const char* XGameSound::BankName(int bank) { return ValidBank(bank) ? kBanks[bank].name : nullptr; }

XSoundListener XGameSound::ListenerAt(const XCamera& camera)
{
    XSoundListener listener;
    listener.m_position = camera.GetEyePosition();
    listener.m_velocity = camera.GetVelocity();
    listener.m_front = camera.GetView().front;
    listener.m_top = camera.GetView().up;
    return listener;
}

void XGameSound::SetListener(const XSoundListener& listener) { m_pSoundMgr->GetSystem()->GetListener() = listener; }

void XGameSound::Update()
{
    // During a loading screen the whole update is skipped: listener, banks and manager alike.
    if (g_pGraphics && g_pGraphics->IsLoadingScreenActive())
        return;
    // The listener is set first, so the banks update against this frame's camera. Without a camera
    // it keeps its last place and the banks still run.
    if (const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr)
        SetListener(ListenerAt(*camera));
    for (XSoundBank* b : m_banks)
        if (b)
            b->Update();
    m_pSoundMgr->Update();
}

void XGameSound::PlaySoundByName(const char* cue, const char* bank, XSoundEmitter* emitter)
{
    int b = BankIndexByName(bank);
    if (!ValidBank(b))
        return;
    int index = GetCueIndex(b, cue);
    if (emitter)
        PlayCue3D(b, index, emitter, {});
    else
        PlayCue(b, index, {});
}

void XGameSound::QueueSoundByName(const char* cue, const char* bank, float delay)
{
    int b = BankIndexByName(bank);
    if (ValidBank(b))
        QueueCue(b, GetCueIndex(b, cue), delay, {});
}

void XGameSound::StopSoundByName(const char* cue, const char* bank)
{
    int b = BankIndexByName(bank);
    if (ValidBank(b))
        StopCue(b, GetCueIndex(b, cue));
}

// Needs no test of its own: an unknown name gives SOUND_BANK_COUNT, for which StopBank finds no
// bank.
void XGameSound::StopSoundsByName(const char* bank) { StopBank(BankIndexByName(bank)); }

int XGameSound::IsSoundPlayingByName(const char* bank) const
{
    int b = BankIndexByName(bank);
    // Three answers: 1 for playing, 0 for silent and -1 for an unknown bank. As -1 is not zero,
    // the result must be compared and not used as a plain condition.
    return ValidBank(b) ? (IsBankPlaying(b) ? 1 : 0) : -1;
}

void XGameSound::PlayMusicByName(const char* cue) { PlayMusic(GetCueIndex(SOUND_BANK_MUSIC, cue)); }

void XGameSound::PauseCategoryByScript(int category, bool pause)
{
    if (pause)
        PauseCategory(category);
    else
        ResumeCategory(category);
}

void XGameSound::SetMusicVolumeByScript(float percent, const XSoundVolumeOptions* playerOptions)
{
    if (!playerOptions)
        return;
    // The script's percentage scales the player's setting and does not replace it: 50 with a music
    // volume of 80 gives 50 * 0.8 = 40. Without the player's options the volume stays as it is.
    SetCategoryVolume(SOUND_CATEGORY_MUSIC, percent * (float(playerOptions->m_musicVolume) / 100.0f));
}

void XGameSound::SetXactVar(const char* name, float value)
{
    SetGlobalVariable(m_pSoundMgr->GetSystem()->GetGlobalVariableIndex(name), value);
}

// The cast gives null both for a null object and for one that is not an XCueOwner, so in either
// case the finish is dropped quietly.
void XGameSound::OnCueFinished(int cueIndex, XSoundKey key)
{
    // A key whose object is gone resolves to nobody.
    if (auto* owner = dynamic_cast<XCueOwner*>(key.Resolve()))
        owner->OnOwnCueFinished(cueIndex);
}

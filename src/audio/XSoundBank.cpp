/*
 * Keeps a sound bank's cues in three lists. A cue that is started goes on the active list; Update
 * or StopCuesByKey moves it to the finished list, from which DrainFinished destroys it and reports
 * it to the listener. Delayed cues wait in a queue that Update serves from the head, at most one
 * per call, once nothing is active. An entry with an emitter holds one reference on it, and that
 * reference moves with the record from list to list.
 */
#include "audio/XSoundBank.h"

#include "audio/XSoundSystemXact.h"
#include "platform/audio/AudioEngine.h"
#include "scene/XSoundEmitter.h"

#include <algorithm>
#include <cstring>

XSoundBankXact::XSoundBankXact(XSoundSystemXact* system, const char* name, audio::AudioSoundBank* bank)
    : m_pSystem(system), m_name(name), m_pBank(bank)
{
}

XSoundBankXact::~XSoundBankXact()
{
    // Cues are destroyed while the sound bank they were made from still exists.
    for (CueRecord& record : m_active)
        DestroyRecord(record);
    m_active.RemoveAll();
    for (QueuedCue& queued : m_queued)
        if (queued.m_pEmitter)
            queued.m_pEmitter->Release();
    m_queued.RemoveAll();
    if (m_pBank && m_pSystem->GetEngine())
        m_pSystem->GetEngine()->DestroySoundBank(m_pBank);
}

// Clears both pointers after use, so a second call on the same record neither destroys the cue nor
// releases the emitter twice. The index and key stay readable for the completion callback.
void XSoundBankXact::DestroyRecord(CueRecord& record)
{
    if (record.m_pCue && m_pSystem->GetEngine())
        m_pSystem->GetEngine()->DestroyCue(record.m_pCue);
    record.m_pCue = nullptr;
    if (record.m_pEmitter)
        record.m_pEmitter->Release();
    record.m_pEmitter = nullptr;
}

// Destroys each finished record and tells the listener about those with a key. Records are taken
// off the list one at a time, so a listener that reaches this bank again finds a consistent list.
void XSoundBankXact::DrainFinished()
{
    // The head is read afresh each round because the callback may itself drain this list through
    // StopCuesByKey.
    while (auto* node = m_finished.GetHead()) {
        CueRecord record = node->value;
        m_finished.RemoveNode(node);
        DestroyRecord(record);
        if (record.m_cueIndex >= 0 && record.m_key && m_pSystem->GetCompletionListener())
            m_pSystem->GetCompletionListener()->OnCueFinished(record.m_cueIndex, record.m_key);
    }
}

bool XSoundBankXact::PlayCue(int cueIndex, XSoundKey key)
{
    audio::AudioEngine* engine = m_pSystem->GetEngine();
    if (!m_pBank || !engine)
        return false;
    // The index is not checked here; a null cue from the engine means nothing started, and no
    // record is made.
    audio::AudioCue* cue = engine->PlayCue(m_pBank, cueIndex);
    if (!cue)
        return false;
    CueRecord record;
    record.m_pCue = cue;
    record.m_cueIndex = cueIndex;
    record.m_key = key;
    m_active.AddTail(record);
    return true;
}

bool XSoundBankXact::PlayCue3D(int cueIndex, XSoundEmitter* emitter, XSoundKey key)
{
    audio::AudioEngine* engine = m_pSystem->GetEngine();
    if (!m_pBank || !engine || !emitter || cueIndex < 0)
        return false;
    // Prepared only: the first update after this positions it and starts it.
    audio::AudioCue* cue = engine->PrepareCue(m_pBank, cueIndex);
    if (!cue)
        return false;
    CueRecord record;
    record.m_is3D = true;
    record.m_pCue = cue;
    record.m_cueIndex = cueIndex;
    record.m_pEmitter = emitter;
    record.m_key = key;
    emitter->AddRef();
    m_active.AddTail(record);
    return true;
}

// Queued entries take their emitter reference here, so the emitter outlives the wait. The cue
// index is not tested until Update tries to play it.
bool XSoundBankXact::Enqueue(bool is3D, int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key)
{
    if (!m_pBank || (is3D && !emitter))
        return false;
    QueuedCue queued;
    queued.m_is3D = is3D;
    queued.m_cueIndex = cueIndex;
    queued.m_delay = delay;
    queued.m_pEmitter = emitter;
    queued.m_key = key;
    if (emitter)
        emitter->AddRef();
    m_queued.AddTail(queued);
    return true;
}

bool XSoundBankXact::QueueCue(int cueIndex, float delay, XSoundKey key)
{
    return Enqueue(false, cueIndex, delay, nullptr, key);
}

bool XSoundBankXact::QueueCue3D(int cueIndex, float delay, XSoundEmitter* emitter, XSoundKey key)
{
    return Enqueue(true, cueIndex, delay, emitter, key);
}

bool XSoundBankXact::StopEmitterCues(XSoundEmitter* emitter)
{
    bool any = false;
    // Only active cues are stopped, and their records stay listed, so a key's owner hears of the
    // end when a later Update finds the cue stopped.
    for (CueRecord& record : m_active)
        if (record.m_pEmitter == emitter && record.m_pCue) {
            record.m_pCue->Stop();
            any = true;
        }
    return any;
}

// Empties the active list and the queue without telling the completion listener, unlike
// StopCuesByKey.
bool XSoundBankXact::StopAll()
{
    while (auto* node = m_active.GetHead()) {
        StopCue(node->value.m_cueIndex);
        DestroyRecord(node->value);
        m_active.RemoveNode(node);
    }
    while (auto* node = m_queued.GetHead()) {
        if (node->value.m_pEmitter)
            node->value.m_pEmitter->Release();
        m_queued.RemoveNode(node);
    }
    return true;
}

void XSoundBankXact::StopCue(int cueIndex)
{
    if (m_pBank && m_pSystem->GetEngine())
        m_pSystem->GetEngine()->StopCue(m_pBank, cueIndex);
}

// Cues still waiting in the queue count as playing, and so does an ended cue until Update removes
// it.
bool XSoundBankXact::IsPlaying() const { return !m_active.IsEmpty() || !m_queued.IsEmpty(); }

int XSoundBankXact::GetCueCount() const { return m_pBank ? m_pBank->CueCount() : 0; }

bool XSoundBankXact::GetCueName(int index, char* buffer, size_t length) const
{
    const char* name = m_pBank ? m_pBank->CueName(index) : nullptr;
    // A zero length must be refused before the subtraction below, which would wrap around. With
    // length 4, the name "Explosion" gives min(9, 3, 255) = 3 and is copied as "Exp" plus the
    // terminator.
    if (!name || !buffer || length == 0)
        return false;
    size_t n = std::min({std::strlen(name), length - 1, size_t(255)});
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return true;
}

int XSoundBankXact::GetCueIndex(const char* name) const { return m_pBank ? m_pBank->FindCue(name) : -1; }

void XSoundBankXact::Update()
{
    // Finished cues are gathered first: the completion listener may start new cues on this bank.
    for (auto* node = m_active.GetHead(); node;) {
        // Taken before the node can be removed, since the loop may not read it afterwards.
        auto* next = node->next;
        CueRecord& record = node->value;
        bool stopped = false;
        if (record.m_is3D && record.m_pEmitter)
            m_pSystem->UpdateCue3D(record.m_pCue, *record.m_pEmitter, stopped);
        else
            m_pSystem->IsCueStopped(record.m_pCue, stopped);
        if (stopped) {
            m_finished.AddTail(record);
            m_active.RemoveNode(node);
        }
        node = next;
    }
    DrainFinished();

    // Tested after the drain, so a cue the listener has just started holds the queue back.
    if (!m_active.IsEmpty() || m_queued.IsEmpty())
        return;
    // A queued cue waits for the bank to fall silent; its delay counts from then, in game time.
    QueuedCue& head = m_queued.GetHead()->value;
    if (head.m_delay > 0.0f) {
        // With a delay of 2, the first update that finds the bank silent only starts the timer;
        // the cue plays on the first later update that finds the bank silent and 2 seconds
        // elapsed.
        if (!head.m_timer.IsRunning()) {
            head.m_timer.Start();
            return;
        }
        if (!head.m_timer.HasElapsed(head.m_delay))
            return;
        head.m_timer.Reset();
    }
    // Copied because the reference points into the node removed next.
    QueuedCue queued = head;
    m_queued.RemoveNode(m_queued.GetHead());
    if (queued.m_is3D)
        PlayCue3D(queued.m_cueIndex, queued.m_pEmitter, queued.m_key);
    else
        PlayCue(queued.m_cueIndex, queued.m_key);
    // The queue's reference is dropped only after PlayCue3D has taken its own, so the emitter
    // cannot vanish between the two.
    if (queued.m_pEmitter)
        queued.m_pEmitter->Release();
}

void XSoundBankXact::StopCuesByKey(XSoundKey key)
{
    // An empty key marks a cue nobody tracks, so it selects nothing.
    if (!key)
        return;
    // Gathered first, as in Update: the listener may touch this bank's lists.
    for (auto* node = m_active.GetHead(); node;) {
        auto* next = node->next;
        if (node->value.m_key == key) {
            m_finished.AddTail(node->value);
            m_active.RemoveNode(node);
        }
        node = next;
    }
    // The matching cues are destroyed and their owner is told before this call returns, without
    // waiting for an update.
    DrainFinished();
}

#pragma once
// The null backend's effect: every value is kept (GfxEffectCore), and each Begin, BeginPass,
// CommitChanges, EndPass and End is counted and, while recording is on, logged with the
// technique, the pass and, for BeginPass and commits, a copy of every value word, so a test
// can read what a draw had set. Every technique is valid.

#include "platform/gfx/GfxEffect.h"

#include <vector>

enum class GfxNullEffectCall { Begin, BeginPass, Commit, EndPass, End, Count };

struct GfxNullEffectEvent {
    GfxNullEffectCall call = GfxNullEffectCall::Begin;
    int technique = -1;
    int pass = -1;
    std::vector<uint32_t> words;  // BeginPass and Commit only
};

class GfxEffectNull final : public GfxEffectCore {
public:
    GfxEffectNull(GfxDevice* device, const GfxEffectDesc& desc) : GfxEffectCore(device, desc) {}

    uint32_t CallCount(GfxNullEffectCall call) const { return m_calls[static_cast<size_t>(call)]; }
    uint32_t ValueChangeCount() const { return m_valueChanges; }
    void ResetCounts();
    void EnableRecording(bool enable) { m_recording = enable; }
    const std::vector<GfxNullEffectEvent>& GetEvents() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    // The float or int at 'parameter' in an event's copy of the words (0 when out of range).
    float EventFloat(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word = 0) const;
    int32_t EventInt(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word = 0) const;

private:
    template <class T>
    T EventWord(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const;
    void Record(GfxNullEffectCall call, int technique, int pass, bool withWords);
    void OnBegin(int technique) override { Record(GfxNullEffectCall::Begin, technique, -1, false); }
    void OnBeginPass(int technique, int pass) override { Record(GfxNullEffectCall::BeginPass, technique, pass, true); }
    void OnCommit() override { Record(GfxNullEffectCall::Commit, GetActiveTechniqueIndex(), GetActivePass(), true); }
    void OnEndPass() override { Record(GfxNullEffectCall::EndPass, GetActiveTechniqueIndex(), GetActivePass(), false); }
    void OnEnd() override { Record(GfxNullEffectCall::End, -1, -1, false); }
    void OnValueChanged(GfxEffectHandle) override { ++m_valueChanges; }

    uint32_t m_calls[static_cast<size_t>(GfxNullEffectCall::Count)] = {};
    uint32_t m_valueChanges = 0;
    bool m_recording = false;
    std::vector<GfxNullEffectEvent> m_events;
};

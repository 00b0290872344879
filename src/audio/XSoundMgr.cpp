#include "audio/XSoundMgr.h"

#include "audio/XSoundBank.h"
#include "audio/XSoundSystemXact.h"
#include "audio/XWaveBank.h"

namespace {

template <class Entries, class Make>
auto* Acquire(Entries& entries, const char* name, Make make)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries[i].m_name == (name ? name : "")) {
            ++entries[i].m_refCount;
            return entries[i].m_pBank;
        }
    typename std::remove_reference_t<decltype(entries[0])> entry;
    entry.m_name.Assign(name);
    entry.m_pBank = make();
    entry.m_refCount = 1;
    entries.Add(entry);
    return entry.m_pBank;
}

// Nothing gives a bank back while the manager lives, so every bank goes once here whatever its
// count: dropping each count by one would leave every bank acquired twice alive for ever.
template <class Entries, class Destroy>
void ReleaseAll(Entries& entries, Destroy destroy)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        destroy(entries[i].m_pBank);
    entries.RemoveAll();
}

}  // namespace

XSoundMgr::XSoundMgr(const XSoundStartupParams& params) : m_pSystem(new XSoundSystemWin32(params)) {}

XSoundMgr::XSoundMgr(XSoundSystem* system) : m_pSystem(system) {}

XSoundMgr::~XSoundMgr()
{
    // Sound banks go before the wave banks their cues play.
    ReleaseAll(m_soundBanks, [&](XSoundBank* bank) { m_pSystem->DestroySoundBank(bank); });
    ReleaseAll(m_waveBanks, [&](XWaveBank* bank) { m_pSystem->DestroyWaveBank(bank); });
}

XWaveBank* XSoundMgr::AcquireWaveBank(const char* name, int pathKind, bool resident)
{
    return Acquire(m_waveBanks, name, [&] { return m_pSystem->CreateWaveBank(name, pathKind, resident); });
}

XSoundBank* XSoundMgr::AcquireSoundBank(const char* name, int pathKind)
{
    return Acquire(m_soundBanks, name, [&] { return m_pSystem->CreateSoundBank(name, pathKind); });
}

float XSoundMgr::PercentToVolume(float percent)
{
    float v = percent > 0.05f ? percent / 100.0f : 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void XSoundMgr::SetCategoryVolume(uint16_t category, float percent)
{
    m_pSystem->SetCategoryVolume(category, PercentToVolume(percent));
}

void XSoundMgr::Update() { m_pSystem->Update(); }

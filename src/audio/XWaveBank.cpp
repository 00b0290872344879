/*
 * Returns a bank's wave data to the engine, which must outlive the bank.
 */
#include "audio/XWaveBank.h"

#include "platform/audio/AudioEngine.h"

XWaveBankXact::~XWaveBankXact()
{
    if (m_pEngine && m_pBank)
        m_pEngine->DestroyWaveBank(m_pBank);
}

/*
 * Fixes a script timer's due time when it is made and, once fired, calls its handler through the
 * owner's script.
 */
#include "script/XScriptTimerCallback.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectScript.h"
#include "objects/XSceneObject.h"

namespace {
// Without engine clocks time counts as zero, so the due time is the bare delay.
float GameTime() { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }
}

XScriptTimerCallback::XScriptTimerCallback(float delay, const char* handler, bool igc)
    : XTimerCallback(GameTime() + delay), m_handler(handler), m_igc(igc)
{
}

void XScriptTimerCallback::Fire(XSceneObject* owner)
{
    if (owner && owner->GetScript())
        owner->GetScript()->CallHandler(m_handler.GetText());
}

/*
 * Links the distributed object manager to the party, the current area, the sound bank and the
 * match options. The manager deals in XDistributedObject parts, so methods here step from a part
 * to its actor and back: NetworkPlayerOf finds the player behind a part, and creation and
 * GetLocalPlayer hand out the part inside the player. CreateNetworkPlayer and DestroyNetworkPlayer
 * are a pair.
 */
#include "app/XEngineDistributedHost.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerNet.h"
#include "game/flow/XGameMgrWin32.h"
#include "net/NetworkMessages.h"
#include "scene/XArea.h"
#include "camera/XAreaPositions.h"
#include "scene/XSceneWin32.h"

namespace {

// Looked up on each call because the current area can change; callers must test the result for
// null.
XAreaPositions* CurrentPositions()
{
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    return XAreaPositions::Of(area);
}

// The networked player whose replicated part this is; null for any other.
XPlayerNet* NetworkPlayerOf(XDistributedObject* object)
{
    auto* part = dynamic_cast<XActorDistributed*>(object);
    return part ? XCast<XPlayerNet>(&part->GetActor()) : nullptr;
}

} // namespace

XDistributedObject* XEngineDistributedHost::GetLocalPlayer()
{
    XHumanoid* player = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    // This is the address of a part inside the player, which lets PlaceAtStartPosition recognise
    // the local player by comparing pointers.
    return player ? &player->GetDistributed() : nullptr;
}

int XEngineDistributedHost::GetStartPositionCount() const
{
    const XAreaPositions* positions = CurrentPositions();
    return positions ? positions->GetCount() : 0;
}

void XEngineDistributedHost::PlaceAtStartPosition(XDistributedObject& object, int index)
{
    XAreaPositions* positions = CurrentPositions();
    // Valid indices run from 0 to count - 1; any other leaves the object where it is.
    if (!positions || index < 0 || index >= positions->GetCount())
        return;
    // An object that is neither the local player nor an XPlayerNet is not moved.
    if (&object == GetLocalPlayer())
        positions->ApplyPosition(index);
    else if (XPlayerNet* copy = NetworkPlayerOf(&object))
        copy->Teleport(positions->GetEntry(index).position);
}

XDistributedObject* XEngineDistributedHost::CreateNetworkPlayer(const char* name)
{
    auto* player = new XPlayerNet();
    player->InitNetworkAvatar();
    player->Activate();
    // A null or empty name becomes "Nameless"; the pointer is tested before its first character is
    // read.
    player->SetName(name && name[0] ? name : "Nameless");
    player->AddNetworkVariables();
    TraceMessage("network player %s made", player->GetName());
    return &player->GetDistributed();
}

void XEngineDistributedHost::DestroyNetworkPlayer(XDistributedObject* object)
{
    // A null object, or one that is not the part of an XPlayerNet, ends the call here.
    XPlayerNet* player = NetworkPlayerOf(object);
    if (!player)
        return;
    // Exactly one branch runs: a party is handed the removal, and the direct delete serves only
    // when there is none.
    if (g_pParty)
        g_pParty->RemovePlayer(player);
    else
        delete player;
}

void XEngineDistributedHost::PlayActorHit()
{
    if (!g_pGameSound)
        return;
    // The cue is found by name at each play, and a negative index plays nothing.
    const int cue = g_pGameSound->GetCueIndex(SOUND_BANK_SFX, "ActorHit");
    if (cue >= 0)
        g_pGameSound->PlayCue(SOUND_BANK_SFX, cue, {});
}

void XEngineDistributedHost::SetMatchOptions(const NetworkMessage_GAME_OPTIONS& options)
{
    if (!g_pGameMgr)
        return;
    // The order the game manager sends them in.
    uint8_t* bytes = g_pGameMgr->GetGameOptions().bytes;
    // Bytes 0 to 7 are each written once, but not in message order: options 0 to 2 go to bytes 2
    // to 4, options 3 and 4 to bytes 0 and 1, and flag 2 to byte 5, before the other two. A change
    // here must be matched on the sending side. The casts keep eight bits, so 300 would be stored
    // as 44.
    bytes[2] = uint8_t(options.m_options[0]);
    bytes[3] = uint8_t(options.m_options[1]);
    bytes[4] = uint8_t(options.m_options[2]);
    bytes[0] = uint8_t(options.m_options[3]);
    bytes[1] = uint8_t(options.m_options[4]);
    bytes[6] = options.m_flags[0];
    bytes[7] = options.m_flags[1];
    bytes[5] = options.m_flags[2];
}

// The local player as a distributed object: its registration, the host's state message and the
// player events peers' copies act on.

#include "game/actors/XPlayerUser.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XActorMessages.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "net/XNetworkManager.h"

#include <cstring>

bool XPlayerUser::RegisterWithNetwork()
{
    XDistributedObject& object = GetDistributed();
    object.SetTypeId(kTypeIdPlayer);
    object.SetRemote(false);
    // Registering again (a second id assignment) keeps the variables it has.
    if (object.GetVariableCount() == 0)
        AddReplicatedVariables(nullptr);
    // The copies on the other peers take their name from this message: the session's name of
    // this player, not a placeholder every peer would show.
    auto* init = new XPlayerNetNetworkInitMessage();
    const char* sessionName = g_pNetworkMgr ? g_pNetworkMgr->GetPlayerName() : "";
    init->SetName(sessionName && sessionName[0] ? sessionName : GetDisplayName());
    object.SetInitMessage(init);
    return g_pDistributedObjectMgr && g_pDistributedObjectMgr->AddObject(&object);
}

void XPlayerUser::UnregisterFromNetwork()
{
    // Without a session the manager's removal refuses; the player leaves its list all the same.
    if (g_pDistributedObjectMgr && !g_pDistributedObjectMgr->RemoveObject(&GetDistributed()))
        g_pDistributedObjectMgr->ForgetObject(&GetDistributed());
}

bool XPlayerUser::SendState()
{
    if (!IsNetworkHost())
        return false;
    if (IsNetworkGame())
        SetTeleportPending(false);
    ChooseAreaRespawnPoint();
    uint8_t state[kObjectStateCapacity];
    const int length = GetDistributed().WriteState(state, int(sizeof(state)));
    const int32_t objectId = GetDistributed().GetObjectId();
    SendPooledToPeers<NetworkMessage_GAMEOBJECTSTATE>(NETWORK_MSG_TYPE_GAME_OBJECT_STATE, true,
                                                      [&](NetworkMessage_GAMEOBJECTSTATE& m) {
                                                          m.m_typeId = int32_t(TypeId::XPlayerUser);
                                                          m.m_objectId = objectId;
                                                          m.m_stateLength = uint32_t(length);
                                                          std::memcpy(m.m_state, state, size_t(length));
                                                      });
    return true;
}

void XPlayerUser::SendPlayerEvent(int type)
{
    // Death goes in every mode; the other events only in network games.
    if (type != NETWORK_MSG_TYPE_GAME_PLAYER_DEATH && !IsNetworkGame())
        return;
    const int32_t objectId = GetDistributed().GetObjectId();
    const auto fill = [objectId](auto& m) {
        m.m_typeId = kTypeIdPlayer;
        m.m_objectId = objectId;
    };
    switch (type) {
    case NETWORK_MSG_TYPE_GAME_SWITCHHANDS: SendPooledToPeers<NetworkMessage_GAME_SWITCHHANDS>(type, true, fill); break;
    case NETWORK_MSG_TYPE_GAME_ANIMDROP: SendPooledToPeers<NetworkMessage_GAME_ANIMDROP>(type, true, fill); break;
    case NETWORK_MSG_TYPE_GAME_ANIMRAISE: SendPooledToPeers<NetworkMessage_GAME_ANIMRAISE>(type, true, fill); break;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND:
        SendPooledToPeers<NetworkMessage_GAME_ANIMJUMPLAND>(type, true, fill);
        break;
    case NETWORK_MSG_TYPE_GAME_PLAYER_DEATH:
        SendPooledToPeers<NetworkMessage_GAME_PLAYER_DEATH>(type, true, fill);
        break;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMP: {
        const uint32_t count = uint32_t(GetReJumpCount());
        SendPooledToPeers<NetworkMessage_GAME_ANIMJUMP>(type, true, [&](NetworkMessage_GAME_ANIMJUMP& m) {
            fill(m);
            m.m_jumpKind = count;
        });
        break;
    }
    default: break;
    }
}

void XPlayerUser::SendSwitchHands() { SendPlayerEvent(NETWORK_MSG_TYPE_GAME_SWITCHHANDS); }
void XPlayerUser::SendAnimDrop() { SendPlayerEvent(NETWORK_MSG_TYPE_GAME_ANIMDROP); }
void XPlayerUser::SendAnimRaise() { SendPlayerEvent(NETWORK_MSG_TYPE_GAME_ANIMRAISE); }
void XPlayerUser::SendAnimJump() { SendPlayerEvent(NETWORK_MSG_TYPE_GAME_ANIMJUMP); }
void XPlayerUser::SendAnimJumpLand() { SendPlayerEvent(NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND); }

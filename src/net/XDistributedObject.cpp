#include "net/XDistributedObject.h"

#include "net/XDistributedObjectManager.h"

#include <cstring>
#include <type_traits>

// ---- creation data

int XDistributedObjectInitMessage::Write(uint8_t* buffer, int capacity) const
{
    const int size = GetSize();
    if (size < kSkippedBytes || size > capacity)
        return 0;
    std::memset(buffer, 0, kSkippedBytes);
    WriteFields(buffer + kSkippedBytes);
    return size;
}

void XDistributedObjectInitMessage::Release(XDistributedObjectInitMessage* message)
{
    if (message && message->DropRef() <= 0)
        delete message;
}

void XPlayerNetNetworkInitMessage::SetName(const char* name)
{
    std::memset(m_name, 0, sizeof(m_name));
    if (name)
        std::strncpy(m_name, name, kNameSize - 1);
}

void XPlayerNetNetworkInitMessage::WriteFields(uint8_t* out) const
{
    std::memcpy(out, m_name, kNameSize);
}

bool XPlayerNetNetworkInitMessage::ReadName(const uint8_t* data, uint32_t length, char (&out)[kNameSize])
{
    std::memset(out, 0, sizeof(out));
    if (!data || length < uint32_t(kSkippedBytes + kNameSize))
        return false;
    std::memcpy(out, data + kSkippedBytes, kNameSize - 1);
    return true;
}

// ---- the object

XDistributedObject::XDistributedObject(const XDistributedObject& other)
    : m_typeId(other.m_typeId),
      m_objectId(other.m_objectId),
      m_ownerId(other.m_ownerId),
      m_bRemote(other.m_bRemote),
      m_replicationMode(other.m_replicationMode),
      m_nextStateTime(other.m_nextStateTime),
      m_pPlayer(other.m_pPlayer)
{
    SetInitMessage(other.m_pInitMessage);
    // Each kind clones into its own class, so a plain one stays plain.
    for (int i = 0; i < other.m_variables.GetCount(); ++i) {
        m_variables.Add(other.m_variables[i]->Clone());
        m_plainKinds.Add(other.m_plainKinds[i]);
    }
    m_stateSize = other.m_stateSize;
}

XDistributedObject::~XDistributedObject()
{
    if (m_pManager)
        m_pManager->ForgetObject(this);
    for (int i = 0; i < m_variables.GetCount(); ++i)
        delete m_variables[i];
    m_variables.RemoveAll();
    XDistributedObjectInitMessage::Release(m_pInitMessage);
}

XDistributedVariable* XDistributedObject::Append(XDistributedVariable* variable, PlainKind plain)
{
    m_variables.Add(variable);
    m_plainKinds.Add(plain);
    // A variable's size never changes: the state's is kept as they are added.
    m_stateSize += variable->GetSize();
    return variable;
}

XDistributedVariable* XDistributedObject::AddBoolVariable(bool* member)
{
    return Append(new XDistributedVariable_Bool(member), PLAIN_BOOL);
}

XDistributedVariable* XDistributedObject::AddIntegerVariable(int32_t* member)
{
    return Append(new XDistributedVariable_Integer(member), PLAIN_INTEGER);
}

XDistributedVariable* XDistributedObject::AddFloatVariable(float* member)
{
    if (m_replicationMode == REPLICATION_INTERPOLATED)
        return Append(new XDistributedVariable_Float_Interpolated(member), PLAIN_NONE);
    return Append(new XDistributedVariable_Float(member), PLAIN_FLOAT);
}

XDistributedVariable* XDistributedObject::AddPlacementVariable(XPlacement* member)
{
    if (m_replicationMode == REPLICATION_INTERPOLATED)
        return Append(new XDistributedVariable_Placement_Interpolated(member), PLAIN_NONE);
    return Append(new XDistributedVariable_Placement(member), PLAIN_PLACEMENT);
}

void XDistributedObject::UpdateVariables(float dt)
{
    for (int i = 0; i < m_variables.GetCount(); ++i)
        m_variables[i]->Update(dt);
}

bool XDistributedObject::IsDirty() const
{
    for (int i = 0; i < m_variables.GetCount(); ++i)
        if (m_variables[i]->IsDirty())
            return true;
    return false;
}

int XDistributedObject::GetStateSize() const
{
    return m_stateSize;
}

template <class Use>
int XDistributedObject::UseVariable(int index, Use&& use)
{
    XDistributedVariable* variable = m_variables[index];
    switch (m_plainKinds[index]) {
    case PLAIN_BOOL:
        return use(*static_cast<XDistributedVariable_Bool*>(variable));
    case PLAIN_INTEGER:
        return use(*static_cast<XDistributedVariable_Integer*>(variable));
    case PLAIN_FLOAT:
        return use(*static_cast<XDistributedVariable_Float*>(variable));
    case PLAIN_PLACEMENT:
        return use(*static_cast<XDistributedVariable_Placement*>(variable));
    default:
        return use(*variable);
    }
}

int XDistributedObject::WriteState(uint8_t* buffer, int capacity)
{
    if (GetStateSize() > capacity)
        return 0;
    int written = 0;
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        written += UseVariable(i, [&]<class V>(V& variable) {
            // A plain kind's own Write, called directly; any other through its class.
            if constexpr (std::is_same_v<V, XDistributedVariable>)
                return variable.Write(buffer + written, capacity - written);
            else
                return variable.V::Write(buffer + written, capacity - written);
        });
    }
    return written;
}

int XDistributedObject::ReadState(const uint8_t* buffer, int length)
{
    if (length < GetStateSize())
        return 0;
    int consumed = 0;
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        consumed += UseVariable(i, [&]<class V>(V& variable) {
            if constexpr (std::is_same_v<V, XDistributedVariable>)
                return variable.Read(buffer + consumed, length - consumed);
            else
                return variable.V::Read(buffer + consumed, length - consumed);
        });
    }
    return consumed;
}

void XDistributedObject::SetInitMessage(XDistributedObjectInitMessage* message)
{
    if (message)
        message->AddRef();
    XDistributedObjectInitMessage::Release(m_pInitMessage);
    m_pInitMessage = message;
}

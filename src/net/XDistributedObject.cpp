/*
 * Turns an object's added member variables into one run of bytes and back, and carries the
 * reference-counted data sent when the object is announced. Variables take their bytes in the
 * order they were added, so both ends have to add the same kinds in the same order. Writing and
 * reading share one walk that hands out the offsets. A copy clones the variables and shares the
 * creation data, but starts outside the manager's list.
 */
#include "net/XDistributedObject.h"

#include "net/XDistributedObjectManager.h"

#include <cstring>
#include <type_traits>

// ---- creation data

int XDistributedObjectInitMessage::Write(uint8_t* buffer, int capacity) const
{
    const int size = GetSize();
    // A player's message needs 8 + 16 = 24 bytes, so a capacity of 23 writes nothing; the base
    // class reports size 0 and is turned away by the first test.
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
    // The whole field is cleared first: it goes out as 16 raw bytes, and the last one stays zero
    // because at most 15 characters are copied over it.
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
    // The field's 16th byte is not copied, so out ends in the zero set above even when the sender
    // filled the field.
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
    for (XDistributedVariable* variable : other.m_variables)
        Append(variable->Clone());
}

XDistributedObject::~XDistributedObject()
{
    // Leaving the manager comes first, while the id its views look the object up by is still
    // there; a copy has no manager and skips this.
    if (m_pManager)
        m_pManager->ForgetObject(this);
    for (XDistributedVariable* variable : m_variables)
        delete variable;
    m_variables.RemoveAll();
    XDistributedObjectInitMessage::Release(m_pInitMessage);
}

XDistributedVariable* XDistributedObject::Append(XDistributedVariable* variable)
{
    m_variables.Add(variable);
    // A variable's size never changes: the state's is kept as they are added.
    m_stateSize += variable->GetSize();
    return variable;
}

XDistributedVariable* XDistributedObject::AddBoolVariable(bool* member)
{
    return Append(new XDistributedVariable_Bool(member));
}

XDistributedVariable* XDistributedObject::AddIntegerVariable(int32_t* member, const XIntegerRange& range)
{
    return Append(new XDistributedVariable_Integer(member, range));
}

XDistributedVariable* XDistributedObject::AddFloatVariable(float* member, const XFloatRange& range)
{
    // The mode is looked at once, here; a later SetReplicationMode does not change variables
    // already added.
    if (m_replicationMode == REPLICATION_INTERPOLATED)
        return Append(new XDistributedVariable_Float_Interpolated(member, range));
    return Append(new XDistributedVariable_Float(member, range));
}

XDistributedVariable* XDistributedObject::AddPlacementVariable(XPlacement* member)
{
    if (m_replicationMode == REPLICATION_INTERPOLATED)
        return Append(new XDistributedVariable_Placement_Interpolated(member));
    return Append(new XDistributedVariable_Placement(member));
}

void XDistributedObject::UpdateVariables(float dt)
{
    for (XDistributedVariable* variable : m_variables)
        variable->Update(dt);
}

bool XDistributedObject::IsDirty() const
{
    for (XDistributedVariable* variable : m_variables)
        if (variable->IsDirty())
            return true;
    return false;
}

int XDistributedObject::GetStateSize() const
{
    return m_stateSize;
}

template <class Use>
int XDistributedObject::ForEachVariable(Use&& use)
{
    // Each call's result moves the offset: if the first variable gives 4, the second starts at 4.
    // Kinds without a case here, such as the interpolated placement, are passed on as the base
    // class.
    int offset = 0;
    for (XDistributedVariable* variable : m_variables) {
        switch (variable->GetKind()) {
        case XDistributedVariable::KIND_BOOL:
            offset += use(*static_cast<XDistributedVariable_Bool*>(variable), offset);
            break;
        case XDistributedVariable::KIND_INTEGER:
            offset += use(*static_cast<XDistributedVariable_Integer*>(variable), offset);
            break;
        case XDistributedVariable::KIND_FLOAT:
            offset += use(*static_cast<XDistributedVariable_Float*>(variable), offset);
            break;
        case XDistributedVariable::KIND_PLACEMENT:
            offset += use(*static_cast<XDistributedVariable_Placement*>(variable), offset);
            break;
        default:
            offset += use(*variable, offset);
            break;
        }
    }
    return offset;
}

// The room is checked once for the whole state; a plain kind then takes its bytes unchecked.
int XDistributedObject::WriteState(uint8_t* buffer, int capacity)
{
    if (GetStateSize() > capacity)
        return 0;
    return ForEachVariable([&]<class V>(V& variable, int offset) {
        if constexpr (std::is_same_v<V, XDistributedVariable>) {
            return variable.Write(buffer + offset, capacity - offset);
        } else {
            variable.WriteBytes(buffer + offset);
            return variable.V::GetSize();
        }
    });
}

int XDistributedObject::ReadState(const uint8_t* buffer, int length)
{
    // Checked before the first variable reads, so a short state cannot change some members and
    // leave the rest; bytes past the state's size are ignored.
    if (length < GetStateSize())
        return 0;
    return ForEachVariable([&]<class V>(V& variable, int offset) {
        if constexpr (std::is_same_v<V, XDistributedVariable>) {
            return variable.Read(buffer + offset, length - offset);
        } else {
            variable.ReadBytes(buffer + offset);
            return variable.V::GetSize();
        }
    });
}

void XDistributedObject::SetInitMessage(XDistributedObjectInitMessage* message)
{
    // The new reference is taken before the old one is dropped; setting the message already held
    // could otherwise delete it.
    if (message)
        message->AddRef();
    XDistributedObjectInitMessage::Release(m_pInitMessage);
    m_pInitMessage = message;
}

/*
 * Holds what the device types share: finding and acquiring the layer's device, giving it up on
 * destruction, trying again after a failed read, and adding movement to the manager's global
 * state.
 */
#include "input/XInputDevice.h"

#include "input/XControlMgrWin32.h"

XInputDevice::XInputDevice(XControlMgrWin32& manager, input::InputSystem& system, uint32_t deviceId)
    : m_manager(manager), m_system(system), m_deviceId(deviceId)
{
}

XInputDevice::~XInputDevice()
{
    if (m_bHasDevice)
        m_system.Unacquire(m_deviceId);
}

bool XInputDevice::Create()
{
    input::DeviceInfo info;
    // Stays true when only Acquire fails, so the destructor still unacquires.
    m_bHasDevice = m_system.GetDeviceInfo(m_deviceId, info);
    return m_bHasDevice && m_system.Acquire(m_deviceId);
}

bool XInputDevice::IsEnabled() const
{
    return m_manager.IsDeviceEnabled(*this);
}

void XInputDevice::Reacquire()
{
    m_system.Acquire(m_deviceId);
}

// Opposite directions cancel, and the steps add to what the state already holds without a clamp
// here.
void XInputDevice::AddMovement(bool left, bool right, bool forward, bool back) const
{
    XControllerState& state = m_manager.GetGlobalState();
    if (left)
        state.moveX -= 1.0f;
    if (right)
        state.moveX += 1.0f;
    if (forward)
        state.moveY += 1.0f;
    if (back)
        state.moveY -= 1.0f;
}

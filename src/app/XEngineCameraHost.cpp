#include "app/XEngineCameraHost.h"

#include "app/CPCApp.h"
#include "core/XGlobalManagers.h"
#include "platform/app/ThreadMessages.h"

void XEngineCameraHost::NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera)
{
    if (!g_pApp)
        return;
    app::PostThreadMessage(g_pApp->GetThreadId(), kMessageCameraChanged, static_cast<uintptr_t>(PackHandle(newCamera)),
                           static_cast<intptr_t>(PackHandle(oldCamera)));
}

uint64_t XEngineCameraHost::PackHandle(XObjectHandle handle)
{
    return static_cast<uint64_t>(handle.GetId()) << 32 | handle.GetGeneration();
}

XObjectHandle XEngineCameraHost::UnpackHandle(uint64_t packed)
{
    return XObjectHandle(static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed));
}

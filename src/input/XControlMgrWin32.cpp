#include "input/XControlMgrWin32.h"

#include "core/XGlobalManagers.h"
#include "input/XKeyboardState.h"

XControlMgrWin32* XControlMgrWin32::Create()
{
    return g_pControlMgr ? g_pControlMgr : new XControlMgrWin32();
}

XControlMgrWin32::XControlMgrWin32() = default;

XControlMgrWin32::~XControlMgrWin32()
{
    if (g_pControlMgr == this)
        g_pControlMgr = nullptr;
}

void XControlMgrWin32::Update()
{
}

void XControlMgrWin32::SetTypedKey(int virtualKey)
{
    if (virtualKey == 0x08) {
        m_nTypedKey = kTypedKeyBackspace;
    } else if (virtualKey == 0x0D) {
        m_nTypedKey = kTypedKeyEnter;
    } else if (virtualKey >= 32 && virtualKey <= 126) {
        const bool upper = IsShiftKeyDown() != IsCapsLockOn();
        int c = virtualKey;
        if (upper && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (!upper && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        m_nTypedKey = c;
    }
}

#include "input/XControlMgrWin32.h"

#include "input/XKeyboardState.h"

namespace {

XControlMgrWin32* g_instance = nullptr;

} // namespace

XControlMgrWin32* XControlMgrWin32::Create()
{
    if (!g_instance)
        g_instance = new XControlMgrWin32();
    return g_instance;
}

XControlMgrWin32::XControlMgrWin32() = default;

XControlMgrWin32::~XControlMgrWin32()
{
    if (g_instance == this)
        g_instance = nullptr;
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

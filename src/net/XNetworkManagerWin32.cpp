#include "net/XNetworkManagerWin32.h"

XNetworkManagerWin32::XNetworkManagerWin32() = default;

XNetworkManagerWin32::~XNetworkManagerWin32() = default;

void XNetworkManagerWin32::Update(float)
{
}

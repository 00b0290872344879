#include "scene/XSceneWin32.h"

XSceneWin32::XSceneWin32() = default;

XSceneWin32::~XSceneWin32() = default;

void XSceneWin32::Initialize()
{
}

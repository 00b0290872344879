/*
 * Opens the position's script first, then runs the placed object's activation.
 */
#include "scene/XPosition.h"

void XPosition::Activate()
{
    InitScript(false);
    XPlacedObject::Activate();
}

/*
 * Puts XAnimSequence into the runtime type table, its only entry here.
 */
#include "anim/XAnimTypes.h"

#include "anim/XAnimSequence.h"

void RegisterAnimTypes()
{
    XRuntimeType::Register<XAnimSequence>();
}

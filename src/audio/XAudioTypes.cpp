/*
 * Makes XSoundObjectGame known to the runtime type table.
 */
#include "audio/XAudioTypes.h"

#include "audio/XSoundObjectGame.h"
#include "objects/XRuntimeType.h"

void RegisterAudioTypes()
{
    XRuntimeType::Register<XSoundObjectGame>();
}

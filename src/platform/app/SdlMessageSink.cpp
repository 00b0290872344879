/*
 * Turns a message box style into SDL's icon flag and button list, shows the box, and returns the
 * identifier of the button pressed.
 */
#include "platform/app/SdlMessageSink.h"

#include <SDL.h>

namespace app {

int SdlMessageSink::Show(const char* text, unsigned style)
{
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // The icon is a value within the mask, not a single bit, so it is compared whole.
    if ((style & os::MB_ICONMASK) == os::MB_ICONSTOP)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((style & os::MB_ICONMASK) == os::MB_ICONEXCLAMATION)
        flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    switch (style & os::MB_TYPEMASK) {
    case os::MB_YESNOCANCEL:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, os::IDYES, "Yes"};
        buttons[count++] = {0, os::IDNO, "No"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, os::IDCANCEL, "Cancel"};
        break;
    case os::MB_YESNO:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, os::IDYES, "Yes"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, os::IDNO, "No"};
        break;
    default:
        // Any other style gets one OK button, which answers both Return and Escape.
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            os::IDOK, "OK"};
        break;
    }
    const SDL_MessageBoxData data{flags, nullptr, "Kelsu", text ? text : "", count, buttons, nullptr};
    int chosen = 0;
    // When SDL cannot show the box, the caller still gets an answer, the one DefaultButton picks
    // for the style.
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
        return os::DefaultButton(style);
    // Closing the box without a button is the escape answer.
    return chosen > 0 ? chosen : ((style & os::MB_TYPEMASK) == os::MB_OK ? os::IDOK : os::IDNO);
}

} // namespace app

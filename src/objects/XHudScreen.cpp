/*
 * Defines the HUD screen's virtual destructor out of line.
 */
#include "objects/XHudScreen.h"

XHudScreen::~XHudScreen() = default;

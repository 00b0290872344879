#include "render/XFontSystem.h"

XFontSystem::XFontSystem() = default;

XFontSystem::~XFontSystem() = default;

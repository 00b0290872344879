#pragma once
// The tests' do-nothing scene host: the scene's own host for a scene no engine owns, which
// the tests' hosts derive from to override what they look at.

#include "scene/XAbsentSceneHost.h"

using NullSceneHost = XAbsentSceneHost;

#include "audio/XGameSound.h"

XGameSound::XGameSound() = default;

XGameSound::~XGameSound() = default;

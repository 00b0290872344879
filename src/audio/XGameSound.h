#pragma once
// XGameSound, the game's sound object with its banks and categories. The engine creates it in its
// second creation step and deletes it at teardown.
// Game thread only; reached through g_pGameSound.

class XGameSound {
public:
    XGameSound();
    virtual ~XGameSound();
    XGameSound(const XGameSound&) = delete;
    XGameSound& operator=(const XGameSound&) = delete;
};

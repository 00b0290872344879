#pragma once
// XEngineHosts, the one place where the engine hands the hosts it makes to the layers that call
// upward through them: a table of rows, lowest layer first, each naming its host, installing it
// on its layer and taking it back. Install runs once the engine's managers exist (after the
// second creation step, before the scene loads or any frame runs); Uninstall runs at the end of
// the teardown in the reverse order and takes back only what is still this engine's, so no
// layer's global or static keeps a host of an engine that is gone and a second engine in the
// same process starts from the layers' absent hosts. The main HUD installs itself
// (XMainHudCalls). Game thread only.

class XEngineWin32;

class XEngineHosts {
public:
    static void Install(XEngineWin32& engine);
    static void Uninstall(XEngineWin32& engine);

private:
    struct Row {
        const char* name;
        void (*install)(XEngineWin32&);
        void (*uninstall)(XEngineWin32&);
    };
    // The table, lowest layer first.
    static const Row* Rows(int& count);
};

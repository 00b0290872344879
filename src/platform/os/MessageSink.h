#pragma once
// Where the engine's message boxes go. The default sink writes the text with its kind to
// standard error and answers with the default button (OK, or Yes for questions); the
// application installs a sink that shows a real box, tests install one that records texts
// and scripts answers. A sink may be called from any thread; installing one is not
// synchronised with calls in flight, so install it before threads start.

namespace os {

// Box styles and answers keep their Windows values: engine code and data compare them.
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_YESNOCANCEL = 3;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_ICONSTOP = 16;
constexpr unsigned MB_ICONQUESTION = 32;
constexpr unsigned MB_ICONEXCLAMATION = 48;
constexpr unsigned MB_ICONINFORMATION = 64;
constexpr unsigned MB_TYPEMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Shows 'text' with the given style; returns the button chosen.
    virtual int Show(const char* text, unsigned style) = 0;
};

// The button a box of this style answers with when nobody is there to choose.
int DefaultButton(unsigned style);

// Installs a sink; null restores the default. Returns the sink that was installed before.
IMessageSink* SetMessageSink(IMessageSink* sink);
IMessageSink& GetMessageSink();

} // namespace os

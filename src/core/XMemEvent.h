#pragma once
// A memory-tracking scope marker placed around object loading and updating. It carries the
// label of the object it brackets and does nothing else.

class XMemEvent {
public:
    explicit XMemEvent(const char* label) : m_label(label) {}
    virtual ~XMemEvent() = default;

    const char* GetLabel() const { return m_label; }

private:
    const char* m_label;
};

#pragma once
// A message sink for tests: records every box and answers from a script of buttons (the
// default button once the script runs out). Installs itself for its lifetime.

#include "platform/os/MessageSink.h"

#include <deque>
#include <string>
#include <vector>

class RecordingMessageSink final : public os::IMessageSink {
public:
    struct Shown {
        std::string text;
        unsigned style;
    };

    RecordingMessageSink() { m_previous = os::SetMessageSink(this); }
    ~RecordingMessageSink() override { os::SetMessageSink(m_previous); }

    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<Shown>& Boxes() const { return m_boxes; }

    int Show(const char* text, unsigned style) override
    {
        m_boxes.push_back({text, style});
        if (m_answers.empty())
            return os::DefaultButton(style);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    os::IMessageSink* m_previous = nullptr;
    std::vector<Shown> m_boxes;
    std::deque<int> m_answers;
};

#include "hud/XTriviaHud.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/flow/QuestionDatabase.h"
#include "hud/XClockTextObjects.h"
#include "hud/XTextObject.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XTriviaHud::XTriviaHud()
{
    SetTraitDefaults();
    SetPuzzleType(PUZZLE_TYPE_TRIVIA);
}

const XTraitAttributeLink& XTriviaHud::ClassTraits()
{
    using C = XTriviaHud;
    static const TTraitTable traits{XPuzzleHudBase::ClassTraits(),
        TDefaultTraitAttributes{"Trivia.Table", &C::m_table, "TriviaQuestion1"},
    };
    return traits.Link();
}

void XTriviaHud::PreparePuzzle()
{
    m_questionId.Assign("");
    m_correctAnswer = 0;
    QuestionRecord record;
    if (!g_pQuestionDatabase || !g_pQuestionDatabase->DrawQuestion(m_table.Get().GetText(), record))
        return;
    m_questionId = record.id;
    if (XTextObject* setup = GetSetupText())
        setup->SetText(record.setupText.GetText(), kTextColorUnset);
    if (XTextObject* title = GetNameText())
        title->SetText(record.textCount > 0 ? record.texts[0].GetText() : u"", kTextColorUnset);
    for (int i = 0; i < GetAnswerCount() && i < kQuestionAnswerCount; ++i) {
        if (XTextObject* answer = GetAnswerText(i))
            answer->SetText(record.answers[i].GetText(), kTextColorUnset);
    }
    SetCorrectAnswer(record.correctAnswer);
    TraceMessage("trivia %s: %s, answer %d", GetName(), m_questionId.GetText(), m_correctAnswer);
    g_pQuestionDatabase->MarkSeen(record.id.GetText());
    if (XTextObjectTimer* clock = GetClock())
        clock->SetValue(GetMaximumPoints());
}

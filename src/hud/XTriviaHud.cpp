/*
 * Turns one drawn question record into the texts and the clock value of a puzzle HUD. The
 * constructor applies the traits, among them the name of the question table, which PreparePuzzle
 * later hands to the database. PreparePuzzle writes into whichever text objects the HUD has, so a
 * layout may lack some of them.
 */
#include "hud/XTriviaHud.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/flow/QuestionDatabase.h"
#include "hud/XClockTextObjects.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <string>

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

// The answer led by the name of its control (A, B, X, Y by index) on the device in use.
XWString XTriviaHud::KeyedAnswer(int index, const char16_t* text)
{
    // Zeroed so that without a control manager the answer is shown alone, with no ": " in front.
    char16_t name[32] = {};
    if (g_pControlMgr)
        g_pControlMgr->GetMenuControlName(XGAMEPAD_CONTROL_A + index, name, 32);
    std::u16string keyed = name;
    if (!keyed.empty())
        keyed += u": ";
    keyed += text ? text : u"";
    return XWString(keyed.c_str());
}

void XTriviaHud::PreparePuzzle()
{
    // Cleared before the draw, since the early return below would otherwise leave the last
    // puzzle's id and answer standing.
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
    // Bounded by both the HUD's answer slots and the record's answers, so neither is read past its
    // end.
    for (int i = 0; i < GetAnswerCount() && i < kQuestionAnswerCount; ++i) {
        if (XTextObject* answer = GetAnswerText(i))
            answer->SetText(KeyedAnswer(i, record.answers[i].GetText()).GetText(), kTextColorUnset);
    }
    SetCorrectAnswer(record.correctAnswer);
    TraceMessage("trivia %s: %s, answer %d", GetName(), m_questionId.GetText(), m_correctAnswer);
    g_pQuestionDatabase->MarkSeen(record.id.GetText());
    if (XTextObjectTimer* clock = GetClock())
        clock->SetValue(GetMaximumPoints());
}

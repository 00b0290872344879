#pragma once
// XTriviaHud, the trivia puzzle HUD: each puzzle draws one question of its table from the
// question database (g_pQuestionDatabase), shows its setup, its question as the title and its
// four answers (each led by the name of its control on the device in use), names the right one, marks the question seen (so the next draw takes another)
// and gives the clock its value from "Puzzle.Maximum Points". Without a database or a question
// the texts stay empty and no answer is right. Game thread only.

#include "core/XString.h"
#include "hud/XPuzzleHudBase.h"
#include "objects/TTrait.h"

class XTriviaHud : public XPuzzleHudBase {
    QDV_DECLARE_TYPE(XTriviaHud, TypeId::XTriviaHud)

public:
    XTriviaHud();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    const char* GetQuestionId() const { return m_questionId.GetText(); }

protected:
    void PreparePuzzle() override;

private:
    static XWString KeyedAnswer(int index, const char16_t* text);

    XTraitString m_table;
    XString m_questionId;
};

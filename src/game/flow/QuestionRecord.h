#pragma once
// Question records: one row of a puzzle table read into what a puzzle shows. A choice question
// gets Choice0 and three of its wrong choices in shuffled order with the index of the right
// one; a Sequentials question gets its four dated items shuffled and their order by year.
// Shown texts are the row's UTF-8 converted to wide text; IDs stay 8-bit. Random numbers come
// from the generator passed in, taken modulo each range, so a seeded generator gives one order.

#include "core/XString.h"
#include "game/flow/QuestionTable.h"

#include <cstdint>

class SQLRow;

using QuestionRandom = uint32_t (*)();

constexpr int kQuestionGenreFlagCount = 5;
constexpr int kQuestionDecadeFlagCount = 6;    // before 1950, then the 1950s to the 1990s
constexpr int kQuestionCategoryFlagCount = kQuestionGenreFlagCount + kQuestionDecadeFlagCount;
constexpr int kQuestionFirstDecadeFlag = kQuestionGenreFlagCount;
constexpr int kQuestionAnswerCount = 4;
constexpr int kQuestionMaxMediaIds = 4;

struct QuestionCommon {
    uint8_t categoryFlags[kQuestionCategoryFlagCount] = {};
    XString id;
    XWString setupText;       // the joined setup's text, else the row's custom one
    XWString courtesyText;    // tables with a courtesy line only
    XString source;
    XWString spareText;       // always empty
};

struct QuestionRecord : QuestionCommon {
    XWString answers[kQuestionAnswerCount];
    int correctAnswer = 0;    // the index in 'answers' of Choice0
    // The table's own fields: the media IDs and the texts, each in the table's order.
    XString mediaIds[kQuestionMaxMediaIds];
    int mediaIdCount = 0;
    XWString texts[kQuestionMaxFields];
    int textCount = 0;
};

struct SequentialsRecord : QuestionCommon {
    XWString items[kQuestionAnswerCount];   // shuffled, each with its year
    int years[kQuestionAnswerCount] = {};
    int order[kQuestionAnswerCount] = {};   // indices of 'items', earliest year first
};

// Clears all eleven flags and sets those of the years and genres as 'kind' stores them.
// Years from 2000 on set no decade flag.
void SetQuestionCategoryFlags(uint8_t (&flags)[kQuestionCategoryFlagCount], QUESTION_YEAR_KIND kind,
                              int firstYear, int lastYear, uint32_t genres);

// 'row' was read with the table's column list. False (and the record unchanged in part) for a
// row of fewer than three non-empty wrong choices, or for the Sequentials table.
bool ReadQuestion(const QuestionTable& table, const SQLRow& row, QuestionRandom random, QuestionRecord& record);
bool ReadSequentials(const SQLRow& row, QuestionRandom random, SequentialsRecord& record);

#pragma once
// The puzzle tables of the question database, described once: each table's name, its columns,
// how its years and genres are stored, what its reader fills in, and the pieces of SQL that a
// query on it is built from. The SQL pieces name the table "t", its setup row "s" and its
// courtesy row "c"; the caller writes the FROM clause with the table's quoted name.

#include "core/XString.h"

class SQLRow;

// Which year and genre columns a table carries.
enum QUESTION_YEAR_KIND : int {
    QUESTION_YEARS_AND_GENRES = 0,    // FirstYear, LastYear, Genres
    QUESTION_YEAR_AND_GENRES = 1,     // Year, Genres
    QUESTION_YEARS_ONLY = 2,          // FirstYear, LastYear
    QUESTION_GENRES_ONLY = 3,         // Genres (Sequentials: the years are the items')
    QUESTION_TRIVIA_YEARS_AND_GENRES = 4,   // as 0
};

// One media or text field of a question record, in the order the reader fills them.
enum QUESTION_FIELD_KIND : int {
    QUESTION_FIELD_NONE,             // ends a shorter list
    QUESTION_FIELD_TEXT,             // the column 'argument' as wide text
    QUESTION_FIELD_MEDIA_ID,         // the question ID
    QUESTION_FIELD_MEDIA_SUFFIXED,   // the question ID followed by 'argument'
    QUESTION_FIELD_MEDIA_CLIP,       // the ID less its last three characters
    QUESTION_FIELD_MEDIA_FINAL_CUT,  // the same, with every "FCA" made "MCB"
};

struct QuestionField {
    QUESTION_FIELD_KIND kind;
    const char* argument;
};

// The extra term of a table's same-setup condition.
enum QUESTION_SAME_SETUP : int {
    QUESTION_SAME_SETUP_ONLY,
    QUESTION_SAME_SETUP_ID_PREFIX_3,     // IDs that begin as the given one less three characters
    QUESTION_SAME_SETUP_ID_PREFIX_2,     // ... less two characters
    QUESTION_SAME_SETUP_OTHER_TITLE,     // a different movie title
};

constexpr int kQuestionMaxChoices = 8;
constexpr int kQuestionMaxOwnColumns = 12;
constexpr int kQuestionMaxFields = 12;

// "Choice0" to "Choice7"; Choice0 is the right answer.
extern const char* const kQuestionChoiceColumns[kQuestionMaxChoices];

struct QuestionTable {
    const char* name;
    bool hasCourtesy;
    int choiceCount;                 // Choice0 to Choice(n - 1); 0 for Sequentials
    const char* ownColumns[kQuestionMaxOwnColumns];   // null-terminated when shorter
    QUESTION_YEAR_KIND yearKind;
    QuestionField fields[kQuestionMaxFields];
    QUESTION_SAME_SETUP sameSetup;

    bool IsSequentials() const { return choiceCount == 0; }
    int GetOwnColumnCount() const;
    int GetFieldCount() const;

    // " t.ID, s.SetupText AS SetupText, ..." and the number of columns in it.
    XString GetColumnList() const;
    int GetColumnCount() const;
    // " LEFT JOIN Setup AS s ON t.SetupID == s.ID", and the courtesy join where there is one.
    XString GetJoins() const;
    // The condition met by the rows that share 'given''s setup; 'given' is a row read with
    // this table's column list.
    XString GetSameSetupCondition(const SQLRow& given) const;
    // The condition met by rows that a reader accepts (at least three wrong choices), or
    // empty text when every row is accepted.
    XString GetUsableCondition() const;
};

// Every puzzle table, in name order.
int GetQuestionTableCount();
const QuestionTable& GetQuestionTable(int index);
// By exact (case-sensitive) name; null for a name that is not a puzzle table.
const QuestionTable* FindQuestionTable(const char* name);

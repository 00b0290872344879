/*
 * Turns one database row into a record ready to show: text becomes wide, answers are shuffled and
 * category flags are worked out from years and genres. ReadQuestion and ReadSequentials share
 * ReadCommon, ShuffleFour and SetFlagsFromRow, and the table description decides which columns are
 * read. All chance comes from the passed generator, so the number and order of its calls determine
 * the result.
 */
#include "game/flow/QuestionRecord.h"

#include "core/XTextConvert.h"
#include "game/flow/QuestionIds.h"
#include "game/flow/SQLDatabase.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// The genre flags, each set by any of its bits of the Genres mask.
constexpr uint32_t kGenreBits[kQuestionGenreFlagCount] = {
    1u << 12, 1u << 4, (1u << 10) | (1u << 17), 1u << 16, 1u << 7,
};
constexpr int kFirstDecade = 1950;

XWString WideOf(const XString& utf8) { return MultiByteToWideString(utf8.GetText(), CP_UTF8); }

// Text to number as the data holds it: leading digits, 0 when empty or not a number.
long long NumberOf(const XString& text)
{
    // strtoll sets errno only on failure, so a stale ERANGE from an earlier call would turn a good
    // number into 0.
    errno = 0;
    const long long value = std::strtoll(text.GetText(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

int YearOf(const SQLRow& row, const char* column)
{
    const long long year = NumberOf(row.GetValueByName(column));
    // Clamped, not cut: 3000000000 becomes INT_MAX instead of wrapping to a negative year.
    return year < INT_MIN ? INT_MIN : year > INT_MAX ? INT_MAX : static_cast<int>(year);
}

uint32_t GenresOf(const SQLRow& row) { return static_cast<uint32_t>(NumberOf(row.GetValueByName("Genres"))); }

XString FirstNotEmpty(const SQLRow& row, const char* column, const char* fallback)
{
    XString value = row.GetValueByName(column);
    return value.IsEmpty() ? row.GetValueByName(fallback) : value;
}

void ReadCommon(const QuestionTable& table, const SQLRow& row, QuestionCommon& record)
{
    record.id = row.GetValueByName("ID");
    record.setupText = WideOf(FirstNotEmpty(row, "SetupText", "CustomSetupText"));
    record.courtesyText = table.hasCourtesy ? WideOf(FirstNotEmpty(row, "CourtesyText", "CustomCourtesy")) : XWString();
    record.source = row.GetValueByName("SourceID");
    record.spareText.Clear();
}

// Shuffles four entries: positions 2 and 3 each swap with one of the positions from 1 on
// before them, then position 0 swaps with a random position. Returns that position.
template <class T>
int ShuffleFour(T (&entries)[kQuestionAnswerCount], QuestionRandom random)
{
    // The partner runs from 1 to j, so an entry may stay where it is: for j = 3 it is position 1,
    // 2 or 3. Position 0 is left out, which keeps the right answer there for the next step.
    for (uint32_t j = 2; j <= 3; ++j)
        std::swap(entries[j], entries[1 + random() % j]);
    const int r = static_cast<int>(random() % kQuestionAnswerCount);
    if (r > 0)
        std::swap(entries[0], entries[r]);
    // This is where the entry that began at position 0 now stands; ReadQuestion stores it as the
    // correct answer.
    return r;
}

void ReadOwnFields(const QuestionTable& table, const SQLRow& row, QuestionRecord& record)
{
    // Only the counts are reset. In a reused record, entries beyond them may be left from an
    // earlier question, so readers have to go by the counts.
    record.mediaIdCount = 0;
    record.textCount = 0;
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        const QuestionField& field = table.fields[i];
        switch (field.kind) {
        case QUESTION_FIELD_NONE:
            break;
        case QUESTION_FIELD_TEXT:
            record.texts[record.textCount++] = WideOf(row.GetValueByName(field.argument));
            break;
        case QUESTION_FIELD_MEDIA_ID:
            record.mediaIds[record.mediaIdCount++] = record.id;
            break;
        case QUESTION_FIELD_MEDIA_SUFFIXED: {
            XString media(record.id);
            media += field.argument;
            record.mediaIds[record.mediaIdCount++] = media;
            break;
        }
        case QUESTION_FIELD_MEDIA_CLIP:
            // The last three characters are a clip suffix such as "_01"; the stem without it is
            // the media ID.
            record.mediaIds[record.mediaIdCount++] = WithoutLastCharacters(record.id, 3);
            break;
        case QUESTION_FIELD_MEDIA_FINAL_CUT:
            // Cuts first and then swaps the stem: "FCA7_03" becomes "MCB7".
            record.mediaIds[record.mediaIdCount++] = ReplaceAll(WithoutLastCharacters(record.id, 3), "FCA", "MCB");
            break;
        }
    }
}

void SetFlagsFromRow(const QuestionTable& table, const SQLRow& row, QuestionCommon& record)
{
    int first = 0, last = 0;
    switch (table.yearKind) {
    case QUESTION_YEARS_AND_GENRES:
    case QUESTION_TRIVIA_YEARS_AND_GENRES:
    case QUESTION_YEARS_ONLY:
        first = YearOf(row, "FirstYear");
        last = YearOf(row, "LastYear");
        break;
    case QUESTION_YEAR_AND_GENRES:
        first = last = YearOf(row, "Year");
        break;
    case QUESTION_GENRES_ONLY:
        // This kind gets decade flags as well as genres; its span runs from Year0 to Year3 as
        // stored.
        first = YearOf(row, "Year0");
        last = YearOf(row, "Year3");
        break;
    }
    SetQuestionCategoryFlags(record.categoryFlags, table.yearKind, first, last, GenresOf(row));
}

} // namespace

void SetQuestionCategoryFlags(uint8_t (&flags)[kQuestionCategoryFlagCount], QUESTION_YEAR_KIND kind,
                              int firstYear, int lastYear, uint32_t genres)
{
    for (uint8_t& flag : flags)
        flag = 0;
    if (kind == QUESTION_YEAR_AND_GENRES) {
        // A single year sets at most one decade flag: 1963 gives 1 + 13 / 10 = 2, the flag of the
        // 1960s. Years past the last decade flag set none.
        if (firstYear < kFirstDecade)
            flags[kQuestionFirstDecadeFlag] = 1;
        else if (firstYear < kFirstDecade + 10 * (kQuestionDecadeFlagCount - 1))
            flags[kQuestionFirstDecadeFlag + 1 + (firstYear - kFirstDecade) / 10] = 1;
    } else {
        if (firstYear < kFirstDecade)
            flags[kQuestionFirstDecadeFlag] = 1;
        // Sets each decade that the span touches: 1958 to 1971 meets the 1950s, 1960s and 1970s. A
        // span that starts before 1950 gets the first flag and these as well.
        for (int i = 1; i < kQuestionDecadeFlagCount; ++i) {
            const int decade = kFirstDecade + 10 * (i - 1);
            if (firstYear < decade + 10 && lastYear >= decade)
                flags[kQuestionFirstDecadeFlag + i] = 1;
        }
    }
    // Genre flags start at index 0 and are written last, so the decade flags have to begin after
    // them or they would be overwritten.
    if (kind != QUESTION_YEARS_ONLY) {
        for (int i = 0; i < kQuestionGenreFlagCount; ++i)
            flags[i] = (genres & kGenreBits[i]) ? 1 : 0;
    }
}

bool ReadQuestion(const QuestionTable& table, const SQLRow& row, QuestionRandom random, QuestionRecord& record)
{
    if (table.IsSequentials())
        return false;
    XString wrong[kQuestionMaxChoices - 1];
    int wrongCount = 0;
    // Column 0 holds the right answer, so wrong choices start at 1. Empty ones are skipped and the
    // rest close up without gaps.
    for (int i = 1; i < table.choiceCount && i < kQuestionMaxChoices; ++i) {
        XString choice = row.GetValueByName(kQuestionChoiceColumns[i]);
        if (!choice.IsEmpty())
            wrong[wrongCount++] = std::move(choice);
    }
    // Checked before anything is written, so a rejected row leaves the record as it was.
    if (wrongCount < kQuestionAnswerCount - 1)
        return false;

    ReadCommon(table, row, record);
    int picks[kQuestionMaxChoices - 1];
    for (int i = 0; i < wrongCount; ++i)
        picks[i] = i;
    // Shuffles the indexes of all wrong choices, so that the first three are a random selection:
    // with five wrong choices, any three can appear.
    for (int i = 1; i < wrongCount; ++i)
        std::swap(picks[i], picks[random() % static_cast<uint32_t>(i + 1)]);
    record.answers[0] = WideOf(row.GetValueByName(kQuestionChoiceColumns[0]));
    for (int i = 1; i < kQuestionAnswerCount; ++i)
        record.answers[i] = WideOf(wrong[picks[i - 1]]);
    // Relies on the right answer still being at position 0.
    record.correctAnswer = ShuffleFour(record.answers, random);

    // Needs record.id, which ReadCommon has set, to build the media IDs.
    ReadOwnFields(table, row, record);
    SetFlagsFromRow(table, row, record);
    return true;
}

bool ReadSequentials(const SQLRow& row, QuestionRandom random, SequentialsRecord& record)
{
    const QuestionTable* table = FindQuestionTable("Sequentials");
    ReadCommon(*table, row, record);
    static const char* const kItems[kQuestionAnswerCount] = {"Item0", "Item1", "Item2", "Item3"};
    static const char* const kYears[kQuestionAnswerCount] = {"Year0", "Year1", "Year2", "Year3"};
    struct Pair {
        XWString item;
        int year;
    } pairs[kQuestionAnswerCount];
    for (int i = 0; i < kQuestionAnswerCount; ++i)
        pairs[i] = {WideOf(row.GetValueByName(kItems[i])), YearOf(row, kYears[i])};
    // Item and year move as one pair, so each item keeps its own year.
    ShuffleFour(pairs, random);
    for (int i = 0; i < kQuestionAnswerCount; ++i) {
        record.items[i] = std::move(pairs[i].item);
        record.years[i] = pairs[i].year;
    }
    // Insertion sort: an entry moves only past strictly later years, so equal years keep
    // their shuffled order.
    for (int i = 0; i < kQuestionAnswerCount; ++i) {
        // order lists positions in items from earliest to latest: years 1980, 1960, 1970, 1990
        // give 1, 2, 0, 3. Only slots filled in earlier rounds are read, so order needs no initial
        // values.
        int j = i;
        for (; j > 0 && record.years[record.order[j - 1]] > record.years[i]; --j)
            record.order[j] = record.order[j - 1];
        record.order[j] = i;
    }
    SetFlagsFromRow(*table, row, record);
    return true;
}

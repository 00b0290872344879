#pragma once
// QuestionDatabase keeps the film-trivia questions in a private in-memory SQLite database. It
// runs puzzle scripts (the game's own and any added source), tags every question with the
// source it came from, remembers when each question was last seen, and draws questions into
// ready-to-show records. Scripts cannot reach any file: the database refuses ATTACH and
// extensions. Their work is bounded: a statement that runs far longer than a script of its
// size could need is interrupted, and no text or blob value may exceed kMaxValueBytes. A
// script with a NUL byte is refused. SQL failures pass to the caller as SQLException; a failed
// operation leaves what it had changed, and the database stays usable. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XRandom.h"
#include "core/XString.h"
#include "game/flow/QuestionRecord.h"

#include <cstddef>
#include <cstdint>

class SQLDatabase;
class SQLiteDatabase;
class SQLResult;
class SQLRow;

class QuestionDatabase {
public:
    // Shuffles and draws take their numbers from 'random', the engine's shared generator unless
    // told otherwise.
    explicit QuestionDatabase(QuestionRandom random = &NextRandom);
    ~QuestionDatabase();
    QuestionDatabase(const QuestionDatabase&) = delete;
    QuestionDatabase& operator=(const QuestionDatabase&) = delete;

    // sources
    // Runs the game's script at 'scriptPath' when reading from disk or not from the DVD
    // archive (else an empty script) as source "0", then makes the seen-history table. A
    // script file that cannot be read throws the engine exception of kind 1.
    bool LoadScript(const char* scriptPath, bool readDatabaseFromDisk, bool dvd);
    // Runs 'script'; the rows it added to the puzzle tables carry 'sourceId', and the
    // excluded IDs are deleted from every puzzle table, as are the rows of fewer than three
    // wrong choices, which no puzzle could show. A table without a SourceID column is no
    // puzzle table: it is left alone, with a message, here and by RemoveSource.
    bool AddSource(const char* script, const char* sourceId);
    bool RemoveSource(const char* sourceId);
    // Every table of the database, by name.
    TArray<XString> ListTables();
    // The IDs that AddSource deletes from every source; the owner of the question databases
    // keeps one list and gives it to each (null: none). The list must outlive the database.
    void SetExcludedIds(const TArray<XString>* ids) { m_excludedIds = ids; }

    // seen history
    void MarkSeen(const char* id);
    // Marks the clips of a question's family, stems "MCB" and "FCA", seen at one time.
    void MarkClipFamilySeen(const char* id);
    // Forgets about a third of the seen questions of a puzzle table, at least 'n' of them
    // (never more than are seen), oldest first. Returns how many; 0 for n <= 0.
    int ForgetOldest(const char* table, int n);
    // Reads a seen-history buffer: a 32-bit little-endian count, then records of 32 bytes
    // (ID text at offset 0, Time text at 21, each zero-terminated within its field). Only the
    // records that fit in 'size' bytes are read.
    void LoadSeenHistory(const void* buffer, size_t size);

    // drawing
    // The next question of a puzzle table: a random one among those never seen, else the one
    // seen longest ago; with 'sameSetupAs' (a row of an earlier draw of that table), only
    // among the rows that share its setup. The result has one row, read with the table's
    // column list, or none when the table is empty or nothing shares the setup;
    // the caller deletes it. Null for a name that is not a puzzle table of the database.
    SQLResult* DrawRow(const char* table, const SQLRow* sameSetupAs = nullptr);
    // The same, read into a record. False when nothing could be drawn.
    bool DrawQuestion(const char* table, QuestionRecord& record, const SQLRow* sameSetupAs = nullptr);
    bool DrawSequentials(SequentialsRecord& record, const SQLRow* sameSetupAs = nullptr);

    // The database, for statements of the caller's own.
    SQLDatabase& GetDatabase() { return *m_database; }

    // The seen-history record layout.
    static constexpr size_t kSeenRecordSize = 32;
    static constexpr size_t kSeenIdOffset = 0;
    static constexpr size_t kSeenIdField = 21;     // 20 characters and the terminator
    static constexpr size_t kSeenTimeOffset = 21;
    static constexpr size_t kSeenTimeField = 11;   // 10 digits and the terminator
    static constexpr int kMaxValueBytes = 1 << 20;

private:
    // The puzzle table of that name when the database has it, else null.
    const QuestionTable* FindTable(const char* table);
    // The puzzle tables that have a SourceID column; the others are named in a message.
    TArray<XString> ListQuestionTables();
    void MarkSeenAt(const char* id, const char* time);
    // An unseen row found by drawing random rows of the whole table, or null after a few
    // seen ones; cheap while most of the table is unseen.
    SQLResult* ProbeUnseenRow(const QuestionTable& table);
    // The row drawn from the whole candidate set: a random unseen one, else the oldest seen.
    SQLResult* ScanForRow(const QuestionTable& table, const SQLRow* sameSetupAs);
    XString SelectRows(const QuestionTable& table) const;
    // Deletes the rows of 'table' whose ID is one of 'ids', a bounded number per statement.
    void DeleteIds(const char* table, const TArray<XString>& ids);

    TAutoPtr<SQLDatabase> m_database;
    SQLiteDatabase* m_sqlite = nullptr;  // m_database, for its limits
    uint64_t m_scriptBytes = 0;          // of every script added: the work allowance grows with them
    QuestionRandom m_random;
    const TArray<XString>* m_excludedIds = nullptr;
};

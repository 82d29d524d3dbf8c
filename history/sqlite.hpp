// A thin wrapper over the SQLite C API: a connection and a prepared statement
// that close themselves, binding and reading by column index, a transaction
// that rolls back unless committed, and failures as exceptions that carry
// SQLite's own words ("database is locked", "file is not a database").
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace keylark::sqlite {

// A failure reported by SQLite: its extended result code and its message.
class Error : public std::runtime_error {
public:
    Error(int resultCode, const std::string& message) : std::runtime_error(message), code(resultCode) {}
    int code;
};

struct CloseConnection {
    void operator()(sqlite3* connection) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};

// An open database connection; closed when it goes.
struct Database {
    std::unique_ptr<sqlite3, CloseConnection> connection;
};

enum class OpenMode {
    ReadOnly,  // an existing file, never written
    ReadWrite,  // an existing file
    ReadWriteCreate,  // created when missing
};

// Opens the database file at path. Extended result codes are on, so that an
// Error tells a full disk from a locked file.
Database open(const std::string& path, OpenMode mode);
// How long a statement waits for another connection's lock before it fails
// with "database is locked", in milliseconds.
void setBusyTimeout(Database& database, int timeoutMs);
// Runs statements that return no rows we want, such as a schema script.
void execute(Database& database, std::string_view sql);
// The row id of the last row inserted through this connection.
std::int64_t lastInsertId(const Database& database);

// A prepared statement; finalized when it goes. Parameters and columns count
// as SQLite counts them: parameters from 1, columns from 0.
struct Statement {
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> handle;
    sqlite3* connection = nullptr;  // for the message of a failure
};

Statement prepare(Database& database, std::string_view sql);
void bindInteger(Statement& statement, int index, std::int64_t value);
void bindReal(Statement& statement, int index, double value);
void bindText(Statement& statement, int index, std::string_view text);
void bindNull(Statement& statement, int index);
// Bytes kept as they are, whatever they hold (a BLOB).
void bindBlob(Statement& statement, int index, std::string_view bytes);
// Runs the statement to its next row: true when a row is ready to read,
// false when the statement has finished.
bool step(Statement& statement);
// Makes the statement ready to run again, with its bindings cleared.
void reset(Statement& statement);

bool columnIsNull(const Statement& statement, int index);
std::int64_t columnInteger(const Statement& statement, int index);
double columnReal(const Statement& statement, int index);
std::string columnText(const Statement& statement, int index);
// The column's bytes as they are stored, of a BLOB or a text.
std::string columnBlob(const Statement& statement, int index);

// The first column of the first row of a query, as an integer or as text;
// an Error when the query gives no row.
std::int64_t queryInteger(Database& database, std::string_view sql);
std::string queryText(Database& database, std::string_view sql);

// A write transaction, begun IMMEDIATE: the write lock is taken (waiting up
// to the busy timeout) before anything is read, so two writers never meet
// halfway. Rolled back when it goes without a commit, so an exception between
// begin and commit leaves the database as it was.
struct Transaction {
    Transaction() = default;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    sqlite3* connection = nullptr;  // none once committed or rolled back
};

Transaction begin(Database& database);
void commit(Transaction& transaction);

}  // namespace keylark::sqlite

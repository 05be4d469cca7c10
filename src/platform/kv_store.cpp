#include "platform/kv_store.hpp"

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <system_error>

#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/not_saved.hpp"
#include "platform/save_flush.hpp"

namespace pellavo {

namespace {
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;

// Opens the file and checks it is a store we can use; returns null and a reason otherwise.
// `broken` says the file itself is bad (not a database, damaged, foreign layout), as opposed to
// being out of reach for now (locked, no permission), which must never get it moved aside.
sqlite3* try_open(const std::filesystem::path& file, std::string& reason, bool& broken) {
    broken = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        broken = rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    char* err = nullptr;
    // Reading the schema is what fails on a file that is not a database; the select checks the
    // table has the columns we use.
    const char* sql =
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT "
        "NULL);"
        "SELECT key, type, value FROM kv LIMIT 0;";
    rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        reason = err ? err : sqlite3_errmsg(db);
        int primary = rc & 0xff;
        broken = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
        sqlite3_free(err);
        sqlite3_close(db);
        return nullptr;
    }
    // A damaged page behind an intact header and schema shows only here (or at the first
    // statement that reads it): found now, the file is kept aside before anything is lost.
    sqlite3_stmt* check = nullptr;
    std::string verdict = "ok";
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(check, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
        verdict = sqlite3_errmsg(db);
        const int primary = rc & 0xff;
        if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) {
            // Out of reach for now (locked, no memory): not a verdict on the file.
            reason = "quick_check: " + verdict;
            sqlite3_finalize(check);
            sqlite3_close(db);
            return nullptr;
        }
    }
    sqlite3_finalize(check);
    for (char& c : verdict)
        if (c == '\n') c = ' ';  // one line in the log
    if (verdict != "ok") {
        reason = "quick_check: " + verdict;
        broken = true;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool is_corruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Why the store file, or a journal beside it, must not be opened: SQLite would write through a
// link into whatever it points to (another database gets our table). Empty when all is well.
std::string refuse_reason(const std::filesystem::path& file) {
    if (file == ":memory:") return {};
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::path p = file;
        p += suffix;
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(p, ec);
        if (st.type() == std::filesystem::file_type::not_found) continue;
        if (ec) return p.string() + " cannot be inspected: " + ec.message();
        if (st.type() == std::filesystem::file_type::symlink) return p.string() + " is a symbolic link";
        if (st.type() != std::filesystem::file_type::regular) return p.string() + " is not a regular file";
    }
    return {};
}

// First free "<file>.broken-N"; kept files are never replaced.
std::filesystem::path aside_name(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path p = file;
        p += ".broken-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
}
// Every store's generations come from one count, so no two stores share one.
std::uint64_t g_generations = 0;
}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    std::uint64_t generation = ++g_generations;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* del_all = nullptr;
    std::string name;
    std::filesystem::path file;
    int transaction_depth = 0;

    void exec(const char* sql) {
        if (!db) return;
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        const std::string error = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        if (rc == SQLITE_OK) return;
        if (is_corruption(rc) && recover(error)) return;
        log_error("key-value store " + name + ": " + sql + " failed: " + error);
    }

    ~Impl() { close(); }
    void close() {
        for (auto* s : {get, put, del, del_all}) sqlite3_finalize(s);
        get = put = del = del_all = nullptr;
        sqlite3_close(db);
        db = nullptr;
    }
    void prepare() {
        sqlite3_prepare_v2(db, "SELECT type, value FROM kv WHERE key = ?1", -1, &get, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &put,
                           nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM kv", -1, &del_all, nullptr);
    }

    // Opens the file; one that is not a usable store is kept aside and a fresh one made, one
    // that cannot be used at all leaves the values in memory. `why` starts the log line.
    void open(const std::string& why) {
        std::string reason;
        bool broken = false;
        const std::string refused = refuse_reason(file);
        db = refused.empty() ? try_open(file, reason, broken) : nullptr;
        if (!refused.empty()) {
            // Not ours to move aside or write through: it is left exactly as it is.
            log_error("key-value store refused: " + refused + "; values are kept in memory only");
            report_not_saved("settings, statistics and stage progress are not saved: " + refused);
            db = try_open(":memory:", reason, broken);
        } else if (!db) {
            std::error_code ec;
            if (broken && std::filesystem::exists(file, ec)) {
                std::filesystem::path aside = aside_name(file);
                std::filesystem::rename(file, aside, ec);
                if (ec) {
                    reason += "; cannot move it to " + aside.string() + ": " + ec.message();
                } else {
                    // A journal left by the broken file belongs with it, not with the fresh store.
                    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                        std::filesystem::path side = file;
                        side += suffix;
                        if (std::filesystem::exists(side, ec)) {
                            std::filesystem::path side_aside = aside;
                            side_aside += suffix;
                            std::filesystem::rename(side, side_aside, ec);
                        }
                    }
                    log_warning("key-value store " + file.string() + " " + why + " (" + reason +
                                "); kept it as " + aside.string() + " and started a fresh store");
                    db = try_open(file, reason, broken);
                }
            }
            if (!db) {
                log_error("cannot open key-value store " + file.string() + " (" + reason +
                          "); values are kept in memory only");
                report_not_saved("settings, statistics and stage progress are not saved: " + file.string() +
                                 " cannot be opened (" + reason + ")");
                db = try_open(":memory:", reason, broken);
            }
        }
        if (db) prepare();
    }

    // A statement found the file damaged after it opened well: it is kept aside as at open
    // and a fresh store takes its place; an open transaction goes on in the new one.
    bool recover(const std::string& error) {
        if (file == ":memory:") return false;
        close();
        generation = ++g_generations;
        std::string reason = error;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            const std::filesystem::path aside = aside_name(file);
            std::filesystem::rename(file, aside, ec);
            if (!ec) {
                for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                    std::filesystem::path side = file;
                    side += suffix;
                    std::filesystem::path side_aside = aside;
                    side_aside += suffix;
                    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, side_aside, ec);
                }
                log_warning("key-value store " + file.string() + " is damaged (" + reason + "); kept it as " +
                            aside.string() + " and started a fresh store");
            } else {
                log_error("key-value store " + file.string() + " is damaged (" + reason +
                          ") and cannot be moved to " + aside.string() + ": " + ec.message() +
                          "; values are kept in memory only");
                report_not_saved("settings, statistics and stage progress are not saved: " + file.string() +
                                 " is damaged and cannot be moved aside (" + ec.message() + ")");
                bool ignored = false;
                db = try_open(":memory:", reason, ignored);
                if (db) prepare();
                if (db && transaction_depth > 0) exec("BEGIN IMMEDIATE");
                return db != nullptr;
            }
        }
        bool broken = false;
        db = try_open(file, reason, broken);
        if (!db) {
            log_error("cannot open key-value store " + file.string() + " (" + reason +
                      "); values are kept in memory only");
            report_not_saved("settings, statistics and stage progress are not saved: " + file.string() +
                             " cannot be opened (" + reason + ")");
            db = try_open(":memory:", reason, broken);
        }
        if (!db) return false;
        prepare();
        if (transaction_depth > 0) exec("BEGIN IMMEDIATE");
        return true;
    }

    // Runs a write statement (`bind` fills it in); every write outside a transaction commits on
    // its own. A damaged file is replaced and the write made again on the fresh store.
    void run(sqlite3_stmt* Impl::*which, const std::function<void(sqlite3_stmt*)>& bind,
             const std::string& what) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            sqlite3_stmt* s = this->*which;
            if (!s) return;
            generation = ++g_generations;
            bind(s);
            const int rc = sqlite3_step(s);
            const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (rc == SQLITE_DONE) {
                if (transaction_depth == 0) flush_saves();
                return;
            }
            if (attempt == 0 && is_corruption(rc) && recover(error)) continue;
            log_error("key-value store " + name + ": cannot " + what + ": " + error);
            report_not_saved("settings, statistics and stage progress are not saved: " + name + ": " + error);
            return;
        }
    }
    // Type and statement positioned on the row, or false when the key is missing.
    bool find(const std::string& key, int& type) {
        if (!get) return false;
        sqlite3_bind_text(get, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(get);
        if (rc != SQLITE_ROW) {
            const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
            sqlite3_reset(get);
            sqlite3_clear_bindings(get);
            if (rc != SQLITE_DONE && is_corruption(rc)) recover(error);  // the fresh store holds no keys
            return false;
        }
        type = sqlite3_column_int(get, 0);
        return true;
    }
    void done_get() {
        sqlite3_reset(get);
        sqlite3_clear_bindings(get);
    }
};

KeyValueStore::KeyValueStore(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>()), file_(file) {
    impl_->name = file.string();
    impl_->file = file;
    impl_->open("is unreadable");
}

KeyValueStore::~KeyValueStore() = default;

int KeyValueStore::get_int(const std::string& key, int fallback) const {
    int type;
    if (!impl_->find(key, type)) return fallback;
    int v = type == kTypeInt ? sqlite3_column_int(impl_->get, 1) : fallback;
    impl_->done_get();
    return v;
}

float KeyValueStore::get_float(const std::string& key, float fallback) const {
    int type;
    if (!impl_->find(key, type)) return fallback;
    float v = type == kTypeFloat ? static_cast<float>(sqlite3_column_double(impl_->get, 1)) : fallback;
    impl_->done_get();
    return v;
}

bool KeyValueStore::has_key(const std::string& key) const {
    int type;
    if (!impl_->find(key, type)) return false;
    impl_->done_get();
    return true;
}

void KeyValueStore::set_int(const std::string& key, int value) {
    impl_->run(
        &Impl::put,
        [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, kTypeInt);
            sqlite3_bind_int(s, 3, value);
        },
        "write '" + key + "'");
}

void KeyValueStore::set_float(const std::string& key, float value) {
    if (std::isnan(value)) {
        // SQLite would store NaN as NULL; keep the old value rather than write nothing useful.
        log_warning("key-value store " + impl_->name + ": not a number for '" + key + "'; not written");
        return;
    }
    impl_->run(
        &Impl::put,
        [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, kTypeFloat);
            sqlite3_bind_double(s, 3, value);
        },
        "write '" + key + "'");
}

void KeyValueStore::delete_key(const std::string& key) {
    impl_->run(
        &Impl::del,
        [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        },
        "delete '" + key + "'");
}

void KeyValueStore::delete_all() {
    impl_->run(
        &Impl::del_all, [](sqlite3_stmt*) {}, "delete all keys");
}

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(&store) {
    if (store_->impl_->transaction_depth++ == 0) store_->impl_->exec("BEGIN IMMEDIATE");
}

KeyValueStore::Transaction::~Transaction() {
    if (--store_->impl_->transaction_depth == 0) {
        store_->impl_->exec("COMMIT");
        flush_saves();
    }
}

bool KeyValueStore::in_transaction() const { return impl_->transaction_depth > 0; }

std::uint64_t KeyValueStore::generation() const { return impl_->generation; }

namespace {
// Never destroyed: objects still alive at exit may write from their on_destroy, after every
// other static is gone. Each write is committed at once, so nothing is left to flush.
std::unique_ptr<KeyValueStore>& prefs_slot() {
    static auto* p = new std::unique_ptr<KeyValueStore>();
    return *p;
}
}  // namespace

void open_prefs(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / "prefs.sqlite";
    auto& slot = prefs_slot();
    slot.reset();  // reopened every time: the file may have been replaced since
    slot = std::make_unique<KeyValueStore>(file);
}

KeyValueStore& prefs() {
    auto& slot = prefs_slot();
    if (!slot) open_prefs(data_dir());
    return *slot;
}

}  // namespace pellavo

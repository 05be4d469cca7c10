#pragma once
// Durable integer and float values under string keys (SQLite). Missing keys read 0. Every write
// is committed at once, so nothing is lost when the game is closed; a Transaction groups writes
// that must land together (a stop mid-way keeps none of them).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pellavo {

class KeyValueStore {
  public:
    // Opens (creating) the store file. A file that is not a readable store is kept aside under a
    // new name and a fresh store is made; the reason is logged. A store file or journal that is a
    // symbolic link or not a regular file is refused and left alone: values then live in memory.
    explicit KeyValueStore(const std::filesystem::path& file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int get_int(const std::string& key, int fallback = 0) const;
    float get_float(const std::string& key, float fallback = 0) const;
    void set_int(const std::string& key, int value);
    void set_float(const std::string& key, float value);
    bool has_key(const std::string& key) const;
    void delete_key(const std::string& key);
    void delete_all();
    const std::filesystem::path& file() const { return file_; }
    // Changes with every write or delete through any store, and differs between stores: a value
    // read at one generation is still the stored one while it stays (for settings read every
    // frame; each read otherwise locks and checks the file).
    std::uint64_t generation() const;

    // Writes made while one is alive commit together when the outermost one ends. Nested ones
    // join the outer one.
    class Transaction {
      public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

      private:
        KeyValueStore* store_;
    };
    bool in_transaction() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
};

// The engine's store, in the data directory (opened at boot).
KeyValueStore& prefs();
void open_prefs(const std::filesystem::path& data_dir);

}  // namespace pellavo

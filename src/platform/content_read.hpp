#pragma once
// Checked reading of content JSON: every field is looked up by name, typed, range-checked, and
// unknown fields are refused, so a typo stops the load with a message that names it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

namespace pellavo::content {

using json = nlohmann::json;

// Result of a load: the value, or one message naming the file, the object and the field.
template <typename T>
struct loaded {
    std::shared_ptr<const T> value;
    std::string error;
    explicit operator bool() const { return value != nullptr; }
};

// Raised inside the loaders only; they turn it into the returned message.
struct bad_content {
    std::string message;
};

inline const char* type_name(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a number";
        default:
            return "something else";
    }
}

template <typename E>
struct enum_name {
    const char* name;
    E value;
};

// Parses a whole file; on failure `error` says what is wrong and where.
inline bool parse_json(const std::string& text, json& out, std::string& error) {
    try {
        out = json::parse(text);
        return true;
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
}

// Reads the fields of one JSON object; `where` leads every message ("file: card \"c_3\"").
class object_reader {
  public:
    object_reader(const json& obj, std::string where, std::string prefix = "")
        : obj_(obj), where_(std::move(where)), prefix_(std::move(prefix)) {
        if (!obj_.is_object()) fail_here(std::string("expected an object, got ") + type_name(obj_));
    }

    bool has(const char* key) const { return obj_.contains(key); }

    const json& raw(const char* key) {
        seen_.insert(key);
        auto it = obj_.find(key);
        if (it == obj_.end()) fail(key, "missing");
        return *it;
    }

    float number(const char* key, double lo = -1e9, double hi = 1e9) {
        const json& v = raw(key);
        if (!v.is_number()) fail(key, std::string("expected a number, got ") + type_name(v));
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) fail(key, range_text(d, lo, hi));
        return static_cast<float>(d);
    }

    int integer(const char* key, long long lo = -1000000, long long hi = 1000000) {
        const json& v = raw(key);
        if (!v.is_number_integer() && !v.is_number_unsigned())
            fail(key, std::string("expected a whole number, got ") +
                          (v.is_number() ? "a fraction" : type_name(v)));
        long long n = v.is_number_unsigned()
                          ? static_cast<long long>(std::min<unsigned long long>(
                                v.get<unsigned long long>(), std::numeric_limits<long long>::max()))
                          : v.get<long long>();
        if (n < lo || n > hi)
            fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                          std::to_string(n));
        return static_cast<int>(n);
    }

    bool boolean(const char* key) {
        const json& v = raw(key);
        if (!v.is_boolean()) fail(key, std::string("expected true or false, got ") + type_name(v));
        return v.get<bool>();
    }

    std::string string(const char* key) {
        const json& v = raw(key);
        if (!v.is_string()) fail(key, std::string("expected a string, got ") + type_name(v));
        return v.get<std::string>();
    }

    template <typename E>
    E enumeration(const char* key, std::initializer_list<enum_name<E>> names) {
        const json& v = raw(key);
        std::string known;
        for (auto& n : names) known += (known.empty() ? "" : ", ") + std::string(n.name);
        if (!v.is_string())
            fail(key, std::string("expected one of ") + known + " (a string), got " + type_name(v));
        const std::string s = v.get<std::string>();
        for (auto& n : names)
            if (s == n.name) return n.value;
        fail(key, "unknown value \"" + s + "\" (known: " + known + ")");
        return names.begin()->value;
    }

    // The same for a field with a designed default: `fallback` when the field is not given.
    float number_or(const char* key, float fallback, double lo = -1e9, double hi = 1e9) {
        return has(key) ? number(key, lo, hi) : fallback;
    }
    int integer_or(const char* key, int fallback, long long lo = -1000000, long long hi = 1000000) {
        return has(key) ? integer(key, lo, hi) : fallback;
    }
    bool boolean_or(const char* key, bool fallback) { return has(key) ? boolean(key) : fallback; }
    template <typename E>
    E enumeration_or(const char* key, E fallback, std::initializer_list<enum_name<E>> names) {
        return has(key) ? enumeration(key, names) : fallback;
    }

    // Refuses fields that were never asked for (usually a misspelt name).
    void finish() const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (!seen_.count(it.key())) fail(it.key(), "unknown field");
    }

    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw bad_content{where_ + ": field \"" + prefix_ + key + "\": " + what};
    }
    [[noreturn]] void fail_here(const std::string& what) const {
        throw bad_content{
            where_ + (prefix_.empty() ? "" : ": field \"" + prefix_.substr(0, prefix_.size() - 1) + "\"") +
            ": " + what};
    }
    const std::string& where() const { return where_; }
    const std::string& prefix() const { return prefix_; }

  private:
    static std::string range_text(double d, double lo, double hi) {
        auto fmt = [](double x) {
            std::string s = std::to_string(x);
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        if (!std::isfinite(d)) return "must be a finite number";
        return "must be from " + fmt(lo) + " to " + fmt(hi) + ", got " + fmt(d);
    }

    const json& obj_;
    std::string where_;
    std::string prefix_;
    mutable std::set<std::string> seen_;
};

// The frame every loader shares: `text` must be JSON, and `build` turns the document into the
// value or throws bad_content; the answer holds the value or one message naming the file.
template <typename T, typename Build>
loaded<T> read_document(const std::string& text, const std::string& file, Build&& build) {
    loaded<T> out;
    json doc;
    std::string why;
    if (!parse_json(text, doc, why)) {
        out.error = file + ": not valid JSON (" + why + ")";
        return out;
    }
    try {
        out.value = build(doc);
    } catch (const bad_content& e) {
        out.error = e.message;
    }
    return out;
}

// Far above any board or scene we make; a larger file is not content.
inline constexpr std::size_t max_content_bytes = 4 * 1024 * 1024;

// The whole file as text, or false with one message naming it. Only a regular file is read
// (opened without blocking, so a pipe or device named *.json cannot hang the start), and at
// most max_content_bytes of it.
inline bool read_text_file(const std::filesystem::path& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        error =
            path.string() + ": cannot be read (" + (e == ENOENT ? "no such file" : std::strerror(e)) + ")";
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        ::close(fd);
        error = path.string() + ": cannot be read (" +
                (S_ISDIR(st.st_mode) ? "a directory" : "not a regular file") + ")";
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path.string() + ": cannot be read (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > max_content_bytes) {
            ::close(fd);
            error =
                path.string() + ": larger than " + std::to_string(max_content_bytes) + " bytes, not content";
            return false;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace pellavo::content

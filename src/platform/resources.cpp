/*
 * Turns resource paths into sprite descriptions and file names under one assets directory. Sizes
 * come from a manifest read on first lookup, then from the PNG's own header, and a path found in
 * neither gets a placeholder with the default size. All functions share one lazily created state:
 * the directory, the manifest, the sprite cache and the list of paths found. Changing the
 * directory drops everything derived from the old one, so a host that wants another directory
 * should set it before sprites are loaded.
 */
#include "platform/resources.hpp"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/log.hpp"

namespace pellavo {

namespace {
struct Entry {
    int width = 0, height = 0;
    float pixels_per_unit = 100;
};
struct Resources {
    std::filesystem::path dir;
    bool dir_set = false;
    std::optional<std::unordered_map<std::string, Entry>> manifest;  // loaded on first use
    std::unordered_map<std::string, Sprite> cache;
    std::vector<std::string> loaded;  // paths with art, in the order first asked for
    std::unordered_set<std::string> warned;
};
// The first call picks the directory: PELLAVO_ASSETS_DIR if it is set and not empty, else "assets"
// relative to the working directory. Later changes to the environment have no effect.
Resources& res() {
    static Resources r;
    if (!r.dir_set) {
        const char* env = std::getenv("PELLAVO_ASSETS_DIR");
        r.dir = env && *env ? std::filesystem::path(env) : std::filesystem::path("assets");
        r.dir_set = true;
    }
    return r;
}

std::string strip_png(std::string path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
    return path;
}

// Resource paths are relative and stay inside the assets dir.
bool safe_path(const std::string& path) {
    if (path.empty()) return false;
    std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path components, so "a/../b" is refused while a name such as "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// Card-sized art is drawn at a finer pixel density than screen art (see docs/art.md).
bool uses_card_density(const std::string& path) {
    return path.rfind("Textures/Cards/", 0) == 0 || path.rfind("Textures/Obstacles/", 0) == 0 ||
           path == "Textures/UI/selection" || path == "Textures/UI/picked" || path == "Textures/UI/stock" ||
           path == "Textures/UI/pile_slot";
}

void load_manifest(Resources& r) {
    // Created before anything can fail: a missing or broken manifest then counts as loaded and
    // empty, and is not read again on every lookup.
    r.manifest.emplace();
    std::filesystem::path file = r.dir / "Textures" / "manifest.json";
    std::ifstream in(file);
    if (!in) return;  // no manifest: sizes come from the files themselves
    nlohmann::json j;
    try {
        in >> j;
    } catch (const std::exception& e) {
        log_warning("cannot read " + file.string() + ": " + e.what());
        return;
    }
    float card_ppu = 160;
    if (j.contains("pixels_per_unit_cards")) {
        if (!j["pixels_per_unit_cards"].is_number() || j["pixels_per_unit_cards"].get<float>() <= 0)
            log_warning(file.string() + ": field 'pixels_per_unit_cards' must be a positive number");
        else
            card_ppu = j["pixels_per_unit_cards"].get<float>();
    }
    if (!j.contains("images") || !j["images"].is_array()) {
        log_warning(file.string() + ": field 'images' must be an array");
        return;
    }
    std::size_t index = 0;
    // A bad entry is logged with its index and skipped; the rest still load. When a path is listed
    // twice, the later entry wins.
    for (const auto& img : j["images"]) {
        std::string where = file.string() + ": images[" + std::to_string(index++) + "]";
        if (!img.is_object() || !img.contains("path") || !img["path"].is_string()) {
            log_warning(where + ": field 'path' must be a string");
            continue;
        }
        if (!img.contains("width") || !img["width"].is_number_integer() || !img.contains("height") ||
            !img["height"].is_number_integer() || img["width"].get<int>() <= 0 ||
            img["height"].get<int>() <= 0) {
            log_warning(where + ": fields 'width' and 'height' must be positive whole numbers");
            continue;
        }
        std::string path = strip_png(img["path"].get<std::string>());
        Entry e{img["width"].get<int>(), img["height"].get<int>(),
                uses_card_density(path) ? card_ppu : 100.0f};
        // An entry's own density beats the one chosen by path. A 320 pixel wide card at 160 pixels
        // per unit is 2 world units wide; at 100 it would be 3.2.
        if (img.contains("pixels_per_unit") && img["pixels_per_unit"].is_number() &&
            img["pixels_per_unit"].get<float>() > 0)
            e.pixels_per_unit = img["pixels_per_unit"].get<float>();
        (*r.manifest)[path] = e;
    }
}

// Width and height from a PNG's header, for art without a manifest entry.
std::optional<Entry> png_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the size fields: 8 of signature, 8 of chunk length and type, then
    // width at offset 16 and height at 20, both big-endian.
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) return std::nullopt;
    auto be32 = [&](int o) {
        return static_cast<std::uint32_t>(h[o]) << 24 | static_cast<std::uint32_t>(h[o + 1]) << 16 |
               static_cast<std::uint32_t>(h[o + 2]) << 8 | h[o + 3];
    };
    std::uint32_t w = be32(16), hh = be32(20);
    // The upper bound also keeps the casts to int below in range.
    if (w == 0 || hh == 0 || w > 65535 || hh > 65535) return std::nullopt;
    return Entry{static_cast<int>(w), static_cast<int>(hh), 100};
}

std::optional<Entry> find_entry(const std::string& path) {
    auto& r = res();
    if (!safe_path(path)) return std::nullopt;
    if (!r.manifest) load_manifest(r);
    // The manifest wins without a look at the disk, so an entry counts as found even when its
    // image file is absent.
    if (auto it = r.manifest->find(path); it != r.manifest->end()) return it->second;
    if (auto e = png_size(r.dir / (path + ".png"))) {
        if (uses_card_density(path)) e->pixels_per_unit = 160;
        return e;
    }
    return std::nullopt;
}
}  // namespace

void set_assets_dir(const std::filesystem::path& dir) {
    auto& r = res();
    // Setting the same directory again keeps the cache once its manifest is loaded, so paths go on
    // giving the same sprite objects.
    if (r.dir == dir && r.manifest) return;
    r.dir = dir;
    r.manifest.reset();
    r.cache.clear();
    r.loaded.clear();
    r.warned.clear();
}

const std::filesystem::path& assets_dir() { return res().dir; }

// Placeholders are cached like real sprites, so art added later under the same path is not noticed
// until the directory changes. The cache key has no ".png", so "x" and "x.png" share one sprite.
Sprite load_sprite(const std::string& raw_path) {
    auto& r = res();
    std::string path = strip_png(raw_path);
    if (auto it = r.cache.find(path); it != r.cache.end()) return it->second;
    auto asset = std::make_shared<SpriteAsset>();
    asset->path = path;
    if (auto e = find_entry(path)) {
        asset->width = e->width;
        asset->height = e->height;
        asset->pixels_per_unit = e->pixels_per_unit;
        r.loaded.push_back(path);
    } else if (r.warned.insert(path).second) {
        // A debug line only: the desktop host warns (once) when it comes to draw it, and headless
        // runs draw nothing, so missing art is not their concern.
        log_debug("missing sprite '" + raw_path + "' in " + r.dir.string() + ": using a placeholder");
    }
    Sprite s = asset;
    r.cache.emplace(path, s);
    return s;
}

// A reference to the live list: later load_sprite calls may grow it and a change of directory
// empties it, so don't hold iterators across either.
const std::vector<std::string>& sprite_paths() { return res().loaded; }

// Caches and records nothing; for a path not in the manifest, each call opens the PNG again.
bool sprite_exists(const std::string& path) { return find_entry(strip_png(path)).has_value(); }

// Only builds the name and doesn't check that the file exists. A refused path gives an empty
// result. The extension may come with or without its dot: "ogg" and ".ogg" are the same.
std::filesystem::path resource_file(const std::string& path, const std::string& extension) {
    if (!safe_path(path)) {
        log_warning("resource path '" + path + "' leaves the assets directory; ignored");
        return {};
    }
    std::string ext = extension;
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    return res().dir / (path + ext);
}

}  // namespace pellavo

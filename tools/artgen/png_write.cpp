// PNG output: each image in the smallest exact form it allows (a palette when it has few
// colours, no alpha channel when it is opaque), with the strongest compression. The pixels that
// come back are the ones drawn.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "raster.hpp"

namespace art {

namespace {

// Rows from top to bottom without padding, as R, G, B, A with straight alpha, unlike Image, whose
// colours are premultiplied.
struct Rgba {
    std::vector<uint8_t> px;  // 4 bytes a pixel
    int w = 0, h = 0;
};

// Undoes the premultiplication, because PNG stores straight alpha, and rounds to 8 bits. For
// example, r = 0.25 with a = 0.5 gives 0.5, stored as 128.
Rgba to_rgba(const Image& img) {
    Rgba out;
    out.w = img.w;
    out.h = img.h;
    out.px.resize(size_t(img.w) * img.h * 4);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Col c = img.at(x, y);
            float a = clamp01(c.a);
            float r = 0, g = 0, b = 0;
            // Avoids dividing by zero. Pixels this faint become transparent black, which also
            // gives them a single palette entry.
            if (a > 1e-5f) {
                // Clamped because blurring and blending in floats can leave a channel slightly
                // above its alpha.
                r = clamp01(c.r / a);
                g = clamp01(c.g / a);
                b = clamp01(c.b / a);
            }
            uint8_t* p = &out.px[(size_t(y) * img.w + x) * 4];
            p[0] = uint8_t(std::lround(r * 255));
            p[1] = uint8_t(std::lround(g * 255));
            p[2] = uint8_t(std::lround(b * 255));
            p[3] = uint8_t(std::lround(a * 255));
        }
    return out;
}

// The palette when the image has at most 256 distinct pixels; empty otherwise.
std::vector<uint32_t> palette_of(const Rgba& img, std::vector<uint8_t>& indices) {
    // Maps a packed pixel to its place in colours, which is filled in order of first appearance.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint32_t> colours;
    indices.resize(size_t(img.w) * img.h);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = &img.px[i * 4];
        // Packed with shifts, red in the low byte and alpha in the high one, so the result does
        // not depend on byte order. save_png unpacks it the same way.
        uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        // With 256 colours already found the cast would wrap to 0, but a new key then leads to the
        // return below before its index is used.
        auto [it, fresh] = index.try_emplace(key, uint8_t(colours.size()));
        if (fresh) {
            // The 257th colour ends the search. indices is then only partly filled, and the caller
            // must go by the empty result and ignore it.
            if (colours.size() == 256) return {};
            colours.push_back(key);
        }
        indices[i] = it->second;
    }
    return colours;
}

// One encoding of the rows into memory; empty on failure.
std::vector<uint8_t> encode(int w, int h, int colour_type, const std::vector<png_bytep>& rows,
                            const std::vector<png_color>& plte, const std::vector<png_byte>& trns,
                            int filters, int strategy) {
    // Collects the whole file in memory so that save_png can compare sizes before anything reaches
    // the disk.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached when either structure could not be created; png may be null here, which the destroy
    // call accepts.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. The
    // partial bytes are dropped so that an empty result means failure. It must be set before the
    // calls below, since they can raise such errors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    // libpng hands over the output in pieces; each is appended to out, reached through the io
    // pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only palette images come with entries. Transparency refers to palette entries, so it is set
    // after them, and both must be set before png_write_info writes the header chunks.
    if (!plte.empty()) {
        png_set_PLTE(png, info, plte.data(), int(plte.size()));
        if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    }
    // Top level and top memory use: slower, but smaller. These settings and the filter choice have
    // to be in place before the first row is compressed.
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, strategy);
    png_set_filter(png, 0, filters);
    png_write_info(png, info);
    // The cast only satisfies libpng's non-const signature; the rows are read, not changed.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Converts to 8 bits, picks the smallest pixel layout, encodes it several ways and writes the best
// result through a temporary file. Returns false, with a message on stderr, if encoding or writing
// fails.
bool save_png(const Image& img, const std::string& path) {
    std::error_code ec;
    // The error code is not looked at here; a folder that could not be made shows up as a failing
    // fopen below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const Rgba rgba = to_rgba(img);
    bool opaque = true;
    // Stops at the first pixel that is not fully opaque.
    for (size_t i = 3; i < rgba.px.size() && opaque; i += 4) opaque = rgba.px[i] == 255;
    std::vector<uint8_t> indices;
    const std::vector<uint32_t> palette = palette_of(rgba, indices);

    std::vector<uint8_t> rows;
    int stride = 0, colour_type = 0;
    // A palette wins even for opaque images, at one byte a pixel against three or four. It can
    // carry alpha too, through trns.
    if (!palette.empty()) {
        colour_type = PNG_COLOR_TYPE_PALETTE;
        stride = rgba.w;
        rows = indices;
    } else if (opaque) {
        colour_type = PNG_COLOR_TYPE_RGB;
        stride = rgba.w * 3;
        rows.resize(size_t(stride) * rgba.h);
        // Copies three of every four bytes, leaving out an alpha known to be 255 throughout.
        for (size_t i = 0, n = size_t(rgba.w) * rgba.h; i < n; ++i)
            for (int c = 0; c < 3; ++c) rows[i * 3 + c] = rgba.px[i * 4 + c];
    } else {
        colour_type = PNG_COLOR_TYPE_RGBA;
        stride = rgba.w * 4;
        rows = rgba.px;
    }
    // These point into rows, so rows must not be resized or replaced from here until the last
    // encode.
    std::vector<png_bytep> row_ptrs(rgba.h);
    for (int y = 0; y < rgba.h; ++y) row_ptrs[y] = rows.data() + size_t(y) * stride;
    std::vector<png_color> plte(palette.size());
    std::vector<png_byte> trns(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
        // Unpacks the key built in palette_of: red, green and blue from the low bytes, alpha from
        // the top one.
        plte[i] = {png_byte(palette[i]), png_byte(palette[i] >> 8), png_byte(palette[i] >> 16)};
        trns[i] = png_byte(palette[i] >> 24);
    }

    bool has_alpha = false;
    for (png_byte t : trns) has_alpha = has_alpha || t != 255;
    // An opaque palette needs no transparency chunk, and encode leaves it out when this is empty.
    if (!has_alpha) trns.clear();
    // Try the filter choices and deflate strategies; keep the smallest (ties: the first).
    struct Try {
        int filters, strategy;
    };
    // Palette indices are labels, not amounts, so the differences that filters store often do not
    // help; plain rows are therefore tried first. Direct colour uses the strategy zlib has for
    // filtered data.
    std::vector<Try> tries;
    if (!palette.empty())
        tries = {{PNG_FILTER_NONE, Z_DEFAULT_STRATEGY}, {PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY}};
    else
        // Noisy art (the felt) does best with the left-neighbour filter, drawn art with a choice per row.
        for (int f : {PNG_ALL_FILTERS, PNG_FILTER_SUB}) tries.push_back({f, Z_FILTERED});
    std::vector<uint8_t> best;
    for (const Try& t : tries) {
        auto bytes = encode(rgba.w, rgba.h, colour_type, row_ptrs, plte, trns, t.filters, t.strategy);
        // A failed attempt is empty and is passed over, so the save fails only if all of them do.
        // The strict comparison keeps the earlier attempt on a tie.
        if (!bytes.empty() && (best.empty() || bytes.size() < best.size())) best = std::move(bytes);
    }
    if (best.empty()) {
        std::fprintf(stderr, "artgen: cannot encode %s\n", path.c_str());
        return false;
    }
    // Written beside the target and renamed once complete, so a failed write leaves an older file
    // at path as it was.
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(best.data(), 1, best.size(), f) == best.size();
    // fclose stands first in the condition so that it runs even after a short write. Its result
    // counts, because buffered data may reach the disk only then.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        // Clears away the partial file; the result is ignored, since the save has failed already.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace art

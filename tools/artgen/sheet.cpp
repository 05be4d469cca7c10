// Contact sheets for looking at the art: full size and at the size cards show at 1280x720.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "common.hpp"

namespace art {

// Reads finished PNGs back from the asset folder and arranges them in grids, one output image per
// group. The last function gathers relative file names, the middle one scales and places each
// picture in its cell, and this one decodes a picture into premultiplied colour. The art must
// already be on disk when this runs. A file that cannot be loaded comes back as an image of width
// 0, which leaves its cell blank.
static Image load(const std::string& path) {
    Image img;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    img = Image(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond 4 bytes per pixel.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            img.at(x, y) = rgbf(row[x * 4] / 255.f, row[x * 4 + 1] / 255.f, row[x * 4 + 2] / 255.f,
                                row[x * 4 + 3] / 255.f);
    }
    SDL_FreeSurface(s);
    return img;
}

static void sheet(const std::string& assets, const std::vector<std::string>& files, int cell_w, int cell_h,
                  int cols, const std::string& out, Col bg) {
    // Rounds up: 52 files in 13 columns give (52 + 12) / 13 = 4 rows.
    int rows = int((files.size() + cols - 1) / cols);
    const int pad = 8;
    Image img(cols * (cell_w + pad) + pad, rows * (cell_h + pad) + pad);
    img.fill_all(solid(bg));
    for (size_t i = 0; i < files.size(); ++i) {
        Image a = load(assets + "/" + files[i]);
        if (a.w == 0) continue;
        // The smaller ratio keeps the aspect and fits both sides; small pictures are enlarged too.
        // The minimum of 1 below stops a very thin picture from rounding to nothing.
        float k = std::min(float(cell_w) / a.w, float(cell_h) / a.h);
        int w = std::max(1, int(a.w * k + 0.5f)), h = std::max(1, int(a.h * k + 0.5f));
        Image r = (w == a.w && h == a.h) ? a : a.resized(w, h);
        // Position comes from the index, so skipped files don't shift later ones. With 100 px
        // cells and 13 columns, file 14 is in column 1, whose cell starts at 8 + 108 = 116.
        int x = pad + int(i % cols) * (cell_w + pad) + (cell_w - w) / 2;
        int y = pad + int(i / cols) * (cell_h + pad) + (cell_h - h) / 2;
        img.draw(r, x, y);
    }
    save_png(img, out);
}

void write_contact_sheets(const std::string& assets, const std::string& dir) {
    std::vector<std::string> faces, faces1, specials, ui, icons;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) {
            // Names are built by number rather than listed, because sorting would put _10 before
            // _2. With 13 columns, each value of s fills one row.
            faces.push_back("Textures/Cards/face_" + std::to_string(s) + "_" + std::to_string(r) + ".png");
            faces1.push_back("Textures/Cards/skin1/face_" + std::to_string(s) + "_" + std::to_string(r) +
                             ".png");
        }
    namespace fs = std::filesystem;
    auto list = [&](const std::string& sub) {
        std::vector<std::string> v;
        if (!fs::exists(assets + "/" + sub)) return v;
        for (auto& e : fs::directory_iterator(assets + "/" + sub))
            if (e.path().extension() == ".png") v.push_back(sub + "/" + e.path().filename().string());
        // Directory order is unspecified, so sorting keeps the sheets stable between runs.
        std::sort(v.begin(), v.end());
        return v;
    };
    for (auto& f : list("Textures/Cards"))
        if (f.find("/face_") == std::string::npos) specials.push_back(f);
    for (auto& f : list("Textures/Obstacles")) specials.push_back(f);
    for (auto& f : list("Textures/UI"))
        if (f.find("icon_") == std::string::npos)
            ui.push_back(f);
        else
            icons.push_back(f);
    for (auto& f : list("Textures/Icon")) icons.push_back(f);
    Col felt = hex(0x1D5A3A);
    sheet(assets, faces, 240, 336, 13, dir + "/faces_full.png", felt);
    sheet(assets, faces, 100, 140, 13, dir + "/faces_720.png", felt);
    sheet(assets, faces1, 100, 140, 13, dir + "/skin1_720.png", felt);
    sheet(assets, specials, 160, 224, 10, dir + "/specials.png", felt);
    sheet(assets, ui, 240, 200, 6, dir + "/ui.png", hex(0x404040));
    sheet(assets, icons, 96, 96, 10, dir + "/icons.png", hex(0x2F6FB0));
    std::printf("artgen: contact sheets in %s\n", dir.c_str());
}

}  // namespace art

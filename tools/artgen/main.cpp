// artgen: draws every image of the game into an assets directory.
//   artgen <assets_dir> [--sheet <dir>] [--only <substring>] [--timing]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "common.hpp"

namespace art {
void write_contact_sheets(const std::string& assets, const std::string& dir);
}

// Returns 2 for a bad command line, 1 if text setup or any file write fails, and 0 otherwise.
int main(int argc, char** argv) {
    using namespace art;
    std::string out, sheet, only;
    bool timing = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A value option matches only when another argument follows it. A trailing "--sheet"
        // therefore drops through to the unknown-argument branch, as does a second directory.
        if (a == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--timing")
            timing = true;
        else if (!a.empty() && a[0] != '-' && out.empty())
            out = a;
        else {
            std::fprintf(stderr,
                         "artgen: unknown argument '%s'\nusage: artgen <assets_dir> [--sheet <dir>] [--only "
                         "<text>] [--timing]\n",
                         a.c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: artgen <assets_dir> [--sheet <dir>] [--only <text>] [--timing]\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    IMG_Init(IMG_INIT_PNG);
    std::string err;
    // Has to succeed before the workers start, because jobs such as the how-to pictures render
    // text while they draw.
    if (!text_init(err)) {
        std::fprintf(stderr, "artgen: %s\n", err.c_str());
        return 1;
    }

    std::vector<Job> jobs;
    add_card_jobs(jobs);
    add_obstacle_jobs(jobs);
    add_ui_jobs(jobs);
    add_goal_jobs(jobs);
    add_menu_jobs(jobs);
    add_howto_jobs(jobs);
    add_tutorial_jobs(jobs);
    add_skin_jobs(jobs);
    // Plain, case-sensitive substring match on the path. If nothing matches, the list is empty and
    // the run still finishes, reporting 0 images.
    if (!only.empty())
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [&](const Job& j) { return j.path.find(only) == std::string::npos; }),
                   jobs.end());

    struct Done {
        std::string path;
        int w = 0, h = 0;
        bool ok = false;
    };
    // One slot per job, sized before the threads start. A worker writes only the slot of the job
    // it claimed, so the vector never reallocates under them and needs no lock.
    std::vector<Done> done(jobs.size());
    // Biggest images first so the pool does not end on one long job.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Only the path decides what counts as big. Jobs {a, table_1, b, table_2} give the order 1, 3,
    // 0, 2, since the stable partition keeps each group's sequence.
    std::stable_partition(order.begin(), order.end(),
                          [&](size_t i) { return jobs[i].path.find("table_") != std::string::npos; });
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    unsigned n_threads = std::max(1u, std::min(32u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n_threads; ++t)
        pool.emplace_back([&] {
            // fetch_add gives each k to exactly one worker. A worker ends on its first k past the
            // end, so an empty list ends them all at once.
            for (size_t k; (k = next.fetch_add(1)) < order.size();) {
                size_t i = order[k];
                auto j0 = std::chrono::steady_clock::now();
                Image img = jobs[i].draw();
                auto j1 = std::chrono::steady_clock::now();
                done[i] = {jobs[i].path, img.w, img.h, save_png(img, out + "/" + jobs[i].path)};
                if (timing) {
                    auto j2 = std::chrono::steady_clock::now();
                    std::fprintf(stderr, "%-44s draw %6.3f s  save %6.3f s\n", jobs[i].path.c_str(),
                                 std::chrono::duration<double>(j1 - j0).count(),
                                 std::chrono::duration<double>(j2 - j1).count());
                }
            }
        });
    // The results may be read only after every worker has been joined.
    for (auto& th : pool) th.join();

    int failed = 0;
    for (const Done& d : done)
        if (!d.ok) {
            std::fprintf(stderr, "artgen: cannot write %s/%s: %s\n", out.c_str(), d.path.c_str(),
                         SDL_GetError());
            ++failed;
        }
    // A filtered run knows only some of the images, so writing the manifest then would drop the
    // others from it.
    if (only.empty()) {
        std::sort(done.begin(), done.end(), [](const Done& a, const Done& b) { return a.path < b.path; });
        std::string mpath = out + "/Textures/manifest.json";
        std::ofstream m(mpath + ".tmp");
        m << "{\n  \"pixels_per_unit_cards\": 160,\n  \"images\": [\n";
        for (size_t i = 0; i < done.size(); ++i)
            m << "    {\"path\": \"" << done[i].path << "\", \"width\": " << done[i].w
              << ", \"height\": " << done[i].h << "}" << (i + 1 < done.size() ? "," : "") << "\n";
        m << "  ]\n}\n";
        // Closing flushes the stream, so a late write error shows in m before the rename. If
        // writing fails, the rename is skipped and an earlier manifest stays as it was.
        m.close();
        if (!m || std::rename((mpath + ".tmp").c_str(), mpath.c_str()) != 0) {
            std::fprintf(stderr, "artgen: cannot write %s\n", mpath.c_str());
            ++failed;
        }
    }
    if (!sheet.empty()) write_contact_sheets(out, sheet);
    text_quit();
    IMG_Quit();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("artgen: %zu images in %.2f s (%u threads)%s\n", jobs.size(), secs, n_threads,
                failed ? ", with errors" : "");
    return failed ? 1 : 0;
}

// soundgen OUT_DIR: writes every sound clip of the game into OUT_DIR (the assets' SoundOgg/
// folder) as 44.1 kHz Ogg Vorbis, plus clips.json with each clip's resource path and length.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "soundgen.hpp"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// One slot per clip. main sets name and music, the one worker that draws the slot fills in the
// rest, and main reads the results only after the joins, so no lock is needed.
struct Job {
    std::string name;
    bool music;
    std::size_t frames = 0;
    int channels = 0;
    bool ok = false;
    std::string error;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }

    // Music first: the loops are the long jobs.
    std::vector<Job> jobs;
    // The list must be complete before the threads start, because workers hold references into the
    // vector and growing it could move the elements.
    for (const auto& n : music_names()) jobs.push_back(Job{n, true, 0, 0, false, {}});
    for (const auto& n : effect_names()) jobs.push_back(Job{n, false, 0, 0, false, {}});

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // The atomic increment gives each index to one worker only. With 3 jobs and 2 threads, 0,
        // 1 and 2 are handed out, and each thread stops when it draws 3 or 4.
        for (std::size_t i; (i = next++) < jobs.size();) {
            Job& j = jobs[i];
            // An exception leaving a thread function would end the whole program, so it becomes
            // this job's error text and the worker goes on.
            try {
                const fs::path file = out / (j.name + ".ogg");
                if (j.music) {
                    Stereo s = make_music(j.name);
                    j.frames = s.size();
                    j.channels = 2;
                    j.ok = write_ogg(file, j.name, s);
                } else {
                    Mono m = make_effect(j.name);
                    j.frames = m.size();
                    j.channels = 1;
                    j.ok = write_ogg(file, j.name, m);
                }
                if (!j.ok) j.error = "cannot write " + file.string();
                // Builds before the move to Ogg left PCM copies behind; they would only take room.
                std::error_code gone;
                fs::remove(out / (j.name + ".wav"), gone);
            } catch (const std::exception& e) {
                j.error = e.what();
            }
        }
    };
    // hardware_concurrency may return 0, which the outer max raises to 1. With 64 cores and 30
    // jobs, 30 threads start.
    unsigned n = std::max(
        1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(jobs.size())));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();

    nlohmann::json clips = nlohmann::json::array();
    bool ok = true;
    // clips.json lists the clips in the order the game loads them: music, then effects.
    for (const auto& j : jobs) {
        // A failed clip is reported and left out of the manifest. The others are still listed, but
        // the exit code becomes 1.
        if (!j.ok) {
            std::fprintf(stderr, "soundgen: %s: %s\n", j.name.c_str(), j.error.c_str());
            ok = false;
            continue;
        }
        clips.push_back({{"path", "SoundOgg/" + j.name},
                         {"file", j.name + ".ogg"},
                         {"seconds", static_cast<double>(j.frames) / kRate},
                         {"frames", j.frames},
                         {"channels", j.channels},
                         {"loop", j.music}});
    }
    nlohmann::json doc = {{"sample_rate", kRate}, {"clips", clips}};
    const fs::path manifest = out / "clips.json";
    {
        // Writing to a temporary name keeps an existing clips.json intact until the rename. The
        // enclosing block closes the stream first, which flushes its buffer.
        std::ofstream f(out / "clips.json.tmp", std::ios::trunc);
        f << doc.dump(2) << "\n";
        if (!f) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", manifest.string().c_str());
            return 1;
        }
    }
    fs::rename(out / "clips.json.tmp", manifest, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", manifest.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    return ok ? 0 : 1;
}

// Runs the real pellavo binary under SDL's offscreen driver and reads its screenshots.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"

extern char** environ;

using namespace pellavo;
using namespace pellavo::sdl;
namespace fs = std::filesystem;

namespace {

constexpr int kRunLimitMs = 60 * 1000;

struct RunResult {
    int exit_code = -1;
    std::string err;
};

// Runs pellavo with these arguments and environment changes (a null value unsets the
// variable). Standard error is captured; standard input is empty.
RunResult run_pellavo(const std::vector<std::string>& args,
                      const std::map<std::string, const char*>& env_changes, const fs::path& workdir) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (auto& [k, v] : env_changes) {
        if (v)
            env[k] = v;
        else
            env.erase(k);
    }
    std::vector<std::string> env_strings;
    for (auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{PELLAVO_BINARY};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const fs::path err_file = workdir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult r;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.err = "cannot start " + std::string(PELLAVO_BINARY);
        return r;
    }
    // A run that should end but does not (a window opened where none should) is stopped, so a
    // failure cannot hang the suite.
    int status = 0;
    bool stopped = false;
    for (int waited_ms = 0;; waited_ms += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited_ms > kRunLimitMs && !stopped) {
            kill(pid, SIGKILL);
            stopped = true;
        }
        usleep(20 * 1000);
    }
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err_file);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

const std::map<std::string, const char*> kOffscreen{
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"}};

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// An RGBA copy of a PNG, with helpers to read regions of it.
class Picture {
  public:
    explicit Picture(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) return;
        s_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    const Uint8* at(int x, int y) const {
        return static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    }

    // Mean colour of the opaque pixels in a rectangle (pixels).
    Rgb mean(int x0, int y0, int x1, int y1) const {
        Rgb m;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Uint8* p = at(x, y);
                if (p[3] < 250) continue;
                m.r += p[0];
                m.g += p[1];
                m.b += p[2];
                ++n;
            }
        if (n) m = {m.r / n, m.g / n, m.b / n};
        return m;
    }
    template <typename Pred>
    double fraction(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0, hit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                if (pred(at(x, y))) ++hit;
        return n ? static_cast<double>(hit) / n : 0;
    }

  private:
    SDL_Surface* s_ = nullptr;
};

bool near_white(const Uint8* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool red_ink(const Uint8* p) { return p[0] > 140 && p[1] < 100 && p[2] < 100; }
bool black_ink(const Uint8* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }
bool magenta(const Uint8* p) { return p[0] > 180 && p[1] < 90 && p[2] > 140; }

double colour_distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The inner part of a card (a tenth in from each edge, clear of the rounded corners) centred at a
// world point, in pixels of a screenshot with this viewport.
struct Box {
    int x0, y0, x1, y1;
};
Box card_box(const Viewport& v, Vec3 world) {
    Camera cam;
    Vec2 lo = v.to_pixels(project(cam, world + Vec3{-0.75f * 0.8f, 1.05f * 0.8f, 0}));
    Vec2 hi = v.to_pixels(project(cam, world + Vec3{0.75f * 0.8f, -1.05f * 0.8f, 0}));
    return {static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x), static_cast<int>(hi.y)};
}

// Mean of the same inner part of the art itself.
Rgb art_mean(const std::string& path) {
    Picture p(fs::path(PELLAVO_ASSETS_DIR) / (path + ".png"));
    EXPECT_TRUE(p.ok()) << "art missing: " << path;
    if (!p.ok()) return {};
    return p.mean(p.w() / 10, p.h() / 10, p.w() * 9 / 10, p.h() * 9 / 10);
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string l; std::getline(ss, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pellavo_sdl_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Screenshot of the demo after `frames` frames, in a window of w x h.
    RunResult shoot(int frames, int w, int h, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--scene",      "demo",
                                      "--data-dir",   (dir / "data").string(),
                                      "--seed",       "7",
                                      "--window",     std::to_string(w) + "x" + std::to_string(h),
                                      "--screenshot", shot().string(),
                                      "--frames",     std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_pellavo(args, kOffscreen, dir);
    }
    fs::path shot() const { return dir / "shot.png"; }
    fs::path dir;
};

// The demo's layout (src/app/demo_scene.hpp).
constexpr Vec3 kStock{-6.6f, -0.2f, 0};
Vec3 dealt(int i) { return {-3.3f + 2.25f * i, -0.2f, 0}; }

}  // namespace

// After the deal every card lies face up in its row and the stock shows its back; the window is
// not 16:9, so the picture is letterboxed.
TEST_F(Desktop, DemoScreenshotShowsCardFacesAndACardBack) {
    RunResult r = shoot(150, 1280, 800);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture pic(shot());
    ASSERT_TRUE(pic.ok()) << "no PNG written: " << r.err;
    ASSERT_EQ(pic.w(), 1280);
    ASSERT_EQ(pic.h(), 800);
    const Viewport v = letterbox(1280, 800);

    // Bars above and below the 16:9 picture are black.
    EXPECT_EQ(pic.fraction(0, 0, 1280, 38, black_ink), 1.0);
    EXPECT_EQ(pic.fraction(0, 762, 1280, 800, black_ink), 1.0);

    // Faces: mostly paper white, with the suit's ink, and shown plainly (highlight 0 lays no
    // tint): the region's mean matches the art's.
    struct Face {
        int index;
        const char* art;
        bool red;
    };
    for (const Face& f :
         {Face{0, "Textures/Cards/face_3_0", true}, Face{1, "Textures/Cards/face_1_12", false},
          Face{2, "Textures/Cards/face_2_6", true}}) {
        SCOPED_TRACE(f.art);
        Box b = card_box(v, dealt(f.index));
        EXPECT_GT(pic.fraction(b.x0, b.y0, b.x1, b.y1, near_white), 0.35);
        EXPECT_GT(pic.fraction(b.x0, b.y0, b.x1, b.y1, f.red ? red_ink : black_ink), 0.005);
        EXPECT_LT(colour_distance(pic.mean(b.x0, b.y0, b.x1, b.y1), art_mean(f.art)), 24);
    }

    // The last card glows: its face alpha is a highlight laid over the opaque face, so the face
    // is still there, only lighter.
    {
        Box b = card_box(v, dealt(4));
        Rgb shown = pic.mean(b.x0, b.y0, b.x1, b.y1), art = art_mean("Textures/Cards/face_3_11");
        EXPECT_GT(shown.r + shown.g + shown.b, art.r + art.g + art.b + 24);
        EXPECT_GT(
            pic.fraction(b.x0, b.y0, b.x1, b.y1, [](const Uint8* p) { return p[0] > 150 && p[1] < 150; }),
            0.002)
            << "the face's red should still show through the glow";
    }

    // The stock's top card is face down: the back's colours, no paper white.
    Box s = card_box(v, kStock);
    EXPECT_LT(pic.fraction(s.x0, s.y0, s.x1, s.y1, near_white), 0.05);
    EXPECT_LT(colour_distance(pic.mean(s.x0, s.y0, s.x1, s.y1), art_mean("Textures/Cards/back_0")), 24);
}

// Mid-deal the row is still empty table and every card is still on the stock, face down.
TEST_F(Desktop, BeforeTheDealTheRowIsEmpty) {
    RunResult r = shoot(5, 960, 540);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture pic(shot());
    ASSERT_TRUE(pic.ok());
    const Viewport v = letterbox(960, 540);
    Box b = card_box(v, dealt(4));
    EXPECT_LT(pic.fraction(b.x0, b.y0, b.x1, b.y1, near_white), 0.01);
    Box s = card_box(v, kStock);
    EXPECT_LT(colour_distance(pic.mean(s.x0, s.y0, s.x1, s.y1), art_mean("Textures/Cards/back_0")), 24);
}

// Art that is not there draws as a placeholder and is named once in the log, however many
// frames draw it.
TEST_F(Desktop, MissingArtDrawsAPlaceholderLoggedOnce) {
    fs::create_directories(dir / "no_art");
    RunResult r = shoot(150, 960, 540, {"--assets-dir", (dir / "no_art").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture pic(shot());
    ASSERT_TRUE(pic.ok());
    const Viewport v = letterbox(960, 540);
    Box b = card_box(v, dealt(2));
    EXPECT_GT(pic.fraction(b.x0, b.y0, b.x1, b.y1, magenta), 0.9);
    // The card's own placeholder, not just the table's: its diagonals cross at its centre.
    Vec2 c = v.to_pixels(project(Camera{}, dealt(2)));
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    EXPECT_GT(
        pic.fraction(cx - 1, cy - 1, cx + 2, cy + 2, [](const Uint8* p) { return p[0] < 150 && p[1] < 40; }),
        0);
    int mentions = 0;
    for (auto& l : lines_of(r.err))
        if (l.find("face_2_6") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1) << r.err;
}

// Without a display the game says so in one line, names the headless way, and exits 2.
TEST_F(Desktop, NoDisplaySaysSoInOneLineAndExitsTwo) {
    const std::map<std::string, const char*> cases[] = {
        {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
        {{"SDL_VIDEODRIVER", "nonexistent"}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
        {{"SDL_VIDEODRIVER", nullptr},
         {"DISPLAY", ":4242"},
         {"WAYLAND_DISPLAY", nullptr}},  // no server there
    };
    for (auto& env : cases) {
        SCOPED_TRACE(env.begin()->second ? env.begin()->second : "unset");
        RunResult r = run_pellavo({"--data-dir", (dir / "data").string()}, env, dir);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        auto lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("scripts/play --headless"), std::string::npos) << lines[0];
    }
}

// The window opens where the last run left it; a size asked for on the command line wins.
TEST_F(Desktop, TheWindowsSizeIsRememberedForTheNextStart) {
    const std::string data = (dir / "data").string();
    auto env = kOffscreen;
    env["PELLAVO_VERBOSE"] = "1";
    RunResult first = run_pellavo(
        {"--scene", "demo", "--data-dir", data, "--window", "960x540", "--frames", "3"}, env, dir);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.err.find("as the last run left it"), std::string::npos) << "the size was asked for";
    RunResult second = run_pellavo({"--scene", "demo", "--data-dir", data, "--frames", "3"}, env, dir);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.err.find("960x540, as the last run left it"), std::string::npos) << second.err;
    // A bigger one than the screen holds (the offscreen screen is smaller than 1920x1080).
    RunResult big = run_pellavo(
        {"--scene", "demo", "--data-dir", data, "--window", "1920x1080", "--frames", "3"}, env, dir);
    ASSERT_EQ(big.exit_code, 0) << big.err;
    RunResult fitted = run_pellavo({"--scene", "demo", "--data-dir", data, "--frames", "3"}, env, dir);
    EXPECT_EQ(fitted.err.find("1920x1080, as the last run"), std::string::npos) << fitted.err;
    EXPECT_NE(fitted.err.find("as the last run left it"), std::string::npos) << fitted.err;
}

TEST_F(Desktop, BadOptionsAreNamedAndRefused) {
    const std::vector<std::string> cases[] = {
        {"--frames", "zero"},         {"--frames", "0"}, {"--window", "12x"}, {"--seed", "-3"},
        {"--scene", "no_such_scene"}, {"--bogus"},       {"--data-dir"},
    };
    for (auto& args : cases) {
        SCOPED_TRACE(args[0]);
        RunResult r = run_pellavo(args, kOffscreen, dir);
        EXPECT_EQ(r.exit_code, 64) << r.err;
        EXPECT_EQ(r.err.rfind("pellavo: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(dir / "data"));
    }
}

namespace {
struct KeySeen : pellavo::Component, pellavo::KeyHandler {
    std::vector<pellavo::KeyPress>* seen = nullptr;
    bool on_key(const pellavo::KeyPress& k) override {
        seen->push_back(k);
        return true;
    }
};
}  // namespace

// Keys reach the game's key handlers by name, with Control (or the command key) as ctrl; keys
// the game has no name for only count as "some key".
TEST_F(Desktop, KeyPressesReachTheGameByName) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<pellavo::KeyPress> seen;
    bool any_key = false;
    pellavo::sdl::HostOptions o;
    o.width = 320;
    o.height = 180;
    o.fit_display = false;
    o.frames = 4;
    o.before_frame = [&](int frame) {
        if (frame > 0) any_key = any_key || pellavo::input().key_pressed_this_frame;
        if (frame != 1) return;
        auto push = [](SDL_Keycode sym, Uint16 mod) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = sym;
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        };
        push(SDLK_z, KMOD_LCTRL);
        push(SDLK_F1, KMOD_NONE);
        push(SDLK_u, KMOD_LSHIFT);
        push(SDLK_z, KMOD_LGUI);
        push(SDLK_ESCAPE, KMOD_NONE);
    };
    const fs::path data = dir / "data";
    ASSERT_EQ(pellavo::sdl::run(o,
                                [&] {
                                    pellavo::EngineConfig c;
                                    c.data_dir = data;
                                    pellavo::Engine::boot(c);
                                    pellavo::GameObject::create("keys")->add_component<KeySeen>()->seen =
                                        &seen;
                                }),
              pellavo::sdl::kExitOk);
    pellavo::Engine::shutdown();
    EXPECT_TRUE(any_key);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, "z");
    EXPECT_TRUE(seen[0].ctrl);
    EXPECT_EQ(seen[1].name, "u");
    EXPECT_FALSE(seen[1].ctrl);
    EXPECT_TRUE(seen[1].shift);
    EXPECT_EQ(seen[2].name, "z");
    EXPECT_TRUE(seen[2].ctrl) << "the command key counts as Control";
    EXPECT_EQ(seen[3].name, "escape");
}

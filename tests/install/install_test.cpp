// The program as a player starts it: command-line options, and a copy installed under a prefix
// that runs from any working directory on the files installed beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What one finished run left behind: its exit code, its standard output parsed into one JSON value
// per line in the order printed, and its whole standard error. exit_code stays -1 when the command
// did not exit normally.
struct RunResult {
    int exit_code = -1;
    std::vector<json> answers;
    std::string err;
};

// Makes a string one literal word for the POSIX shell. Inside single quotes only the quote itself
// is special, so each one closes the quoting, adds an escaped quote and reopens: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that can't be opened gives an empty string rather than an error, so callers notice it
// only through their own checks on the text.
std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs `program args` in `workdir` with these protocol requests on standard input.
RunResult run(const fs::path& program, const std::string& args, const std::vector<json>& requests,
              const fs::path& workdir) {
    // The command changes into workdir before the shell opens these files, so the path has to be
    // absolute. The names are fixed: a second run in the same directory overwrites the first one's
    // files.
    const fs::path in = workdir / "in.jsonl", out = workdir / "out.jsonl", err = workdir / "err.txt";
    {
        // The inner block closes the stream, which flushes the requests to disk before the program
        // reads them.
        std::ofstream f(in);
        for (const json& r : requests) f << r.dump() << "\n";
    }
    // The paths are quoted but args is not, so that the shell splits it into separate options. The
    // SDL variables keep the run off any real display or sound device, and a run still going after
    // 60 seconds is ended by timeout, which then exits with 124.
    const std::string cmd =
        "cd " + quoted(workdir.string()) +
        " && SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " + "timeout 60 " +
        quoted(program.string()) + " " + args + " < " + quoted(in.string()) + " > " + quoted(out.string()) +
        " 2> " + quoted(err.string());
    RunResult r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked first.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(read_file(out));
    // Blank lines are skipped. Any other line that isn't JSON makes parse throw, so stray text on
    // standard output fails the test.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) r.answers.push_back(json::parse(line));
    r.err = read_file(err);
    return r;
}

// Gives each test a scratch directory named after the process id and the test, so tests running
// side by side don't share files. It is emptied before use and removed afterwards.
class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pellavo-install-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A boot on a data directory of the test's own, a few seconds of play, and the state.
    std::vector<json> boot_and_state() const {
        // Neither a level nor a scene is named here: those come from the command line under test.
        // The state is the third answer, answers[2].
        return {{{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"seed", 3}},
                {{"cmd", "advance"}, {"seconds", 3.5}},
                {{"cmd", "state"}}};
    }
    fs::path dir;
};

}  // namespace

// The expected area and board follow from 20 levels to an area. Level 60 gives 59 / 20 + 1 = 3 and
// board 59 % 20 = 19; a scene without a level starts at its area's first, so area_3 means level
// 41, board 0.
TEST_F(Program, LevelAndAreaSceneStartTheirLevel) {
    struct Case {
        std::string args;
        std::string scene;
        int level;
    };
    for (const Case& c :
         {Case{"--level 21", "area_2", 21}, Case{"--level 60", "area_3", 60},
          Case{"--scene area_2", "area_2", 21}, Case{"--scene area_3 --seed 9", "area_3", 41}}) {
        SCOPED_TRACE(c.args);
        // The cases share one data directory, so it is cleared to keep one case's profile from
        // reaching the next.
        fs::remove_all(dir / "data");
        const RunResult r = run(PELLAVO_BINARY, "--headless " + c.args, boot_and_state(), dir);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.answers.size(), 3u) << r.err;
        const json& state = r.answers[2];
        EXPECT_EQ(state["scene"], c.scene);
        EXPECT_EQ(state["profile"]["CurrentLevel"], c.level);
        EXPECT_EQ(state["profile"]["currentArea"], (c.level - 1) / 20 + 1);
        EXPECT_EQ(state["board"]["current_board"], (c.level - 1) % 20);
        EXPECT_EQ(state["board"]["rule"], c.level > 40 ? "matchSameRank" : "sum13");
        EXPECT_EQ(state["profile"]["Golds"], 13000) << "started without paying";
    }
}

TEST_F(Program, BadLevelOptionsAreRefused) {
    // 0 and 61 lie just outside the levels 1 to 60; the rest are a word for a number, a missing
    // value, a level together with a scene, and a malformed size.
    for (const std::string args : {"--level 0", "--level 61", "--level two", "--level",
                                   "--level 3 --scene area_1", "--windowed 12x"}) {
        SCOPED_TRACE(args);
        const RunResult r = run(PELLAVO_BINARY, "--headless " + args, {}, dir);
        EXPECT_EQ(r.exit_code, 64) << r.err;
        // rfind with position 0 matches only at the very start, so the message must begin with the
        // program's name.
        EXPECT_EQ(r.err.rfind("pellavo: ", 0), 0u) << r.err;
    }
}

TEST_F(Program, HelpListsEachOptionOnOneLine) {
    const fs::path help_file = dir / "help.txt";
    // Help is plain text, which run() would try to parse as JSON, so the shell is called directly.
    ASSERT_EQ(std::system((quoted(PELLAVO_BINARY) + " --help > " + quoted(help_file.string())).c_str()), 0);
    const std::string help = read_file(help_file);
    for (const char* option : {"--level N ", "--scene NAME ", "--seed S ", "--windowed WxH ", "--fullscreen ",
                               "--help ", "--version "}) {
        // The newline and indent pin the match to the start of a line, and the space ending each
        // option keeps a longer name from matching.
        const auto at = help.find(std::string("\n  ") + option);
        ASSERT_NE(at, std::string::npos) << option;
        const auto end = help.find('\n', at + 1);
        // The count includes the leading newline and indent: "--help " takes up 10 characters, so
        // at least 11 more must follow before the line ends.
        EXPECT_GT(end - at, 20u) << option << " has its text on its own line";
    }
}

TEST_F(Program, InstalledGameRunsFromAnyDirectoryOnItsOwnFiles) {
    const fs::path prefix = dir / "prefix";
    const fs::path build = fs::path(PELLAVO_BINARY).parent_path();
    // Installs from the directory holding the tested binary, taken as the build directory.
    // Everything below needs the copy, hence the assertion, which prints the install log on
    // failure.
    ASSERT_EQ(std::system(("cmake --install " + quoted(build.string()) + " --prefix " +
                           quoted(prefix.string()) + " > " + quoted((dir / "install.txt").string()) + " 2>&1")
                              .c_str()),
              0)
        << read_file(dir / "install.txt");
    for (const char* file :
         {"bin/pellavo", "share/applications/pellavo.desktop", "share/icons/hicolor/48x48/apps/pellavo.png",
          "share/icons/hicolor/128x128/apps/pellavo.png", "share/icons/hicolor/256x256/apps/pellavo.png",
          "share/pellavo/content/settings.json", "share/pellavo/assets/Textures/UI/panel.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_NE(read_file(prefix / "share/applications/pellavo.desktop").find("Exec=pellavo"),
              std::string::npos);
    EXPECT_FALSE(fs::is_empty(prefix / "share/pellavo/assets/SoundOgg"));

    // From a directory with nothing of the game in it.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const RunResult r = run(prefix / "bin/pellavo", "--headless --level 21", boot_and_state(), elsewhere);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 3u) << r.err;
    EXPECT_EQ(r.answers[2]["scene"], "area_2");
    EXPECT_EQ(r.answers[2]["board"]["rule"], "sum13");
    // Standard error names the directory the files came from, which shows that the copy uses its
    // own and not another set.
    EXPECT_NE(r.err.find("files from " + (prefix / "share/pellavo").string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("placeholder"), std::string::npos) << "every image was found: " << r.err;

    // Without a display it names what an installed copy has, not the source tree's scripts.
    const fs::path err = dir / "no_display.txt";
    // run() would set an offscreen video driver, so this command is built by hand with the display
    // variables removed. A hang would end in timeout's 124, not the expected 2.
    const int status = std::system(("cd " + quoted(elsewhere.string()) +
                                    " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " +
                                    quoted((prefix / "bin/pellavo").string()) + " --data-dir " +
                                    quoted((dir / "data").string()) + " 2> " + quoted(err.string()))
                                       .c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    const std::string said = read_file(err);
    EXPECT_NE(said.find("`pellavo --headless`"), std::string::npos) << said;
    EXPECT_EQ(said.find("scripts/"), std::string::npos) << said;
}

TEST_F(Program, HeadlessScreenshotAndTheGamesOwnObjects) {
    const fs::path shot = dir / "frame.png";
    // While the circle opens on the board, its pieces are there.
    std::vector<json> requests = {{{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"seed", 3}},
                                  {{"cmd", "advance"}, {"seconds", 0.5}},
                                  {{"cmd", "state"}}};
    // Answers are read by position below: 3 is the screenshot, 4 the plain object list, 5 the list
    // with decoration, 6 the part under pause_button, 7 the unknown name.
    requests.push_back({{"cmd", "screenshot"}, {"file", shot.string()}});
    requests.push_back({{"cmd", "objects"}});
    requests.push_back({{"cmd", "objects"}, {"decoration", true}});
    requests.push_back({{"cmd", "objects"}, {"under", "pause_button"}});
    requests.push_back({{"cmd", "objects"}, {"under", "no_such_object"}});
    const RunResult r = run(PELLAVO_BINARY, "--headless --level 1", requests, dir);
    // The last request is refused yet still answered, so all eight requests have an answer.
    ASSERT_EQ(r.answers.size(), 8u) << r.err;
    EXPECT_TRUE(r.answers[3]["ok"].get<bool>()) << r.answers[3];
    ASSERT_TRUE(fs::is_regular_file(shot));
    {
        std::ifstream png(shot, std::ios::binary);
        char magic[8] = {};
        png.read(magic, 8);
        // A PNG file starts with a non-ASCII byte followed by the letters PNG, so the first byte
        // is skipped. The zeroed buffer makes a file that is too short fail the comparison.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    }
    auto paths = [](const json& answer) {
        std::vector<std::string> out;
        for (const json& o : answer["objects"]) out.push_back(o["path"].get<std::string>());
        return out;
    };
    auto has_mask = [](const std::vector<std::string>& ps) {
        for (const auto& p : ps)
            if (p.find("mask_canvas") != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(has_mask(paths(r.answers[4]))) << "the circle mask's pieces are decoration";
    EXPECT_TRUE(has_mask(paths(r.answers[5])));
    const auto under = paths(r.answers[6]);
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(under.empty());
    for (const auto& p : under) EXPECT_NE(p.find("pause_button"), std::string::npos) << p;
    // Being shorter than the plain list shows that the filter really left objects out.
    EXPECT_LT(under.size(), paths(r.answers[4]).size());
    EXPECT_FALSE(r.answers[7]["ok"].get<bool>());
    EXPECT_EQ(r.answers[7]["error"], "objects: no active object 'no_such_object'");
}

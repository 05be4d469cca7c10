// The protocol as a separate process sees it: request lines on standard input, answer lines on
// standard output and nothing else there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "platform/data_dir.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace pellavo {
namespace {

namespace fs = std::filesystem;

// Runs the automation host in a child process and checks what comes out of its real standard
// streams. run_child forks, feeds the whole input, collects both outputs and fills this result;
// lines_of then splits the output so that answers can be counted and parsed. Most of the children
// exec the game binary, while one runs the protocol in the forked copy of the test itself. Each
// test works in a scratch_dir of its own, which it removes at its end.
struct ChildResult {
    std::string out;
    std::string err;
    int exit_code = -1;  // -1: killed or did not exit normally
    bool timed_out = false;
};

// Forks, wires the child's standard streams to pipes, runs child_main in it (which must exec or
// _exit), writes `input` and collects both outputs until the child ends or 60 s pass.
ChildResult run_child(const std::function<void()>& child_main, const std::string& input) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
    // Text still buffered at the fork would exist in both processes and could be written twice.
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child works on 0, 1 and 2 from here on. If it kept its copy of in_pipe's write end,
        // its own standard input would never reach end of file.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        child_main();
        // Reached when child_main returns, for instance after a failed exec. _exit skips the exit
        // handlers inherited from the test program, and 127 is the code a shell gives for a
        // command it cannot run.
        _exit(127);
    }
    // The parent drops the child's ends. Holding the write ends of the output pipes would keep the
    // reads below from ever seeing end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // A child that dies before reading would otherwise end the test process with SIGPIPE during
    // the write. The setting stays in force for the rest of the process.
    signal(SIGPIPE, SIG_IGN);
    // The input is small enough for the pipe buffer, so this cannot block on a slow child.
    ssize_t written = write(in_pipe[1], input.data(), input.size());
    (void)written;
    // Gives the child end of input after the last line. A test whose input has no quit depends on
    // this to get the child to finish.
    close(in_pipe[1]);

    ChildResult r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both outputs are watched together. Draining one and then the other could hang, with the
    // child blocked on a full pipe that nobody reads.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0) {
        // Worked out anew on each turn, so the 60 s are a limit on the whole run and not on each
        // wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // A failed poll, such as one interrupted by a signal, goes round again with the time that
        // is left. A return of zero falls through with no events set, and the next turn finds the
        // deadline passed.
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up leads to a read as well, because output may still be waiting in the pipe
            // after the child has gone; the end is known only when read returns 0 or fails.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the other stream can go on
                // alone.
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    // Done after a kill too, so no dead child is left behind. A child ended by a signal leaves
    // exit_code at -1.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}

// A final newline adds no empty element and a last line without one still counts, so "a\nb\n" and
// "a\nb" both give two lines. Empty text gives none, while blank lines in between are kept and
// would upset the answer counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

fs::path scratch_dir(const std::string& tag) {
    fs::path d =
        fs::temp_directory_path() / ("pellavo_automation_proc_" + std::to_string(getpid()) + "_" + tag);
    // Cleared first, because process ids come round again and an old run may have left files under
    // the same name.
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(AutomationProcess, BinaryAnswersEveryRequestLineWithOneJsonLine) {
    fs::path dir = scratch_dir("binary");
    const std::string boot =
        Json{{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"seed", 3}, {"now", 1700000000}}.dump();
    // Nine lines, seven answers: the blank line gets none and the state after quit is not reached.
    // The answers are therefore state, boot, advance, the bad line, objects, state and quit, which
    // are the indexes used below.
    const std::string input = "{\"cmd\":\"state\"}\n" + boot +
                              "\n"
                              "{\"cmd\":\"advance\",\"seconds\":1}\n"
                              "this is not json\n"
                              "{\"cmd\":\"objects\"}\n"
                              "\n"
                              "{\"cmd\":\"state\"}\n"
                              "{\"cmd\":\"quit\"}\n"
                              "{\"cmd\":\"state\"}\n";
    const std::string xdg = (dir / "xdg").string();
    ChildResult r = run_child(
        [&] {
            // Set in the child after the fork, so the environment of the test process is
            // unchanged. The drivers let the binary run without a display or a sound device.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("XDG_DATA_HOME", xdg.c_str(), 1);  // never the real profile
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--headless", static_cast<char*>(nullptr));
            std::fprintf(stderr, "cannot run %s: %s\n", PELLAVO_BINARY, std::strerror(errno));
        },
        input);
    ASSERT_FALSE(r.timed_out) << "the headless host hung; stderr:\n" << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;

    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 7u) << "one answer per request up to quit, none for the blank line\nstdout:\n"
                                << r.out << "\nstderr:\n"
                                << r.err;
    std::vector<Json> a;
    for (auto& l : lines) {
        // Parsed with exceptions off, so a stray line on standard output is reported with its text
        // and does not end the test with a parse error.
        Json j = Json::parse(l, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "not a JSON answer on stdout: " << l;
        ASSERT_TRUE(j.is_object() && j.contains("ok")) << l;
        a.push_back(j);
    }
    EXPECT_EQ(a[0]["ok"], false) << "state before boot";
    ASSERT_EQ(a[1]["ok"], true) << a[1].dump();
    EXPECT_EQ(a[2]["ok"], true);
    EXPECT_EQ(a[2]["frame"].get<int>() - a[1]["frame"].get<int>(), 60);
    EXPECT_EQ(a[3]["ok"], false);
    EXPECT_TRUE(a[4]["objects"].is_array());
    // The boot named no scene, so the state is compared with whatever scene the boot answer gave.
    EXPECT_EQ(a[5]["scene"], a[1]["scene"]);
    EXPECT_EQ(a[6]["ok"], true);
    EXPECT_TRUE(fs::exists(dir / "data")) << "boot used the data dir it was given";
    fs::remove_all(dir);
}

TEST(AutomationProcess, StrayWritesToStandardOutputGoToStandardError) {
    fs::path dir = scratch_dir("stray");
    ChildResult r = run_child(
        [&] {
            // There is no exec here: the child is a copy of the test program, so it can register a
            // scene and a command of its own, and the parent's registry is not touched.
            register_scene("quiet", [] {});
            register_command("noisy", [](const Json&) {
                // Written once through the C++ stream and once through C stdio, since the two have
                // separate buffers. Neither text may land among the answers, although run is
                // handed std::cout itself.
                std::cout << "chatter from game code" << std::endl;
                std::printf("printf chatter\n");
                std::fflush(stdout);
                return Json::object();
            });
            int code = Automation::run(std::cin, std::cout);
            // _exit does not flush, so an answer still in the buffer would be lost without this.
            std::cout.flush();
            _exit(code);
        },
        Json{{"cmd", "boot"}, {"data_dir", dir.string()}}.dump() +
            "\n{\"cmd\":\"noisy\"}\n{\"cmd\":\"quit\"}\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // rfind with position 0 only tests the start of the line, so each line has to be a successful
    // answer from its first byte.
    for (auto& l : lines) EXPECT_EQ(l.rfind("{\"ok\":true", 0), 0u) << l;
    EXPECT_NE(r.err.find("chatter from game code"), std::string::npos);
    EXPECT_NE(r.err.find("printf chatter"), std::string::npos);
    fs::remove_all(dir);
}

// A second copy of the game on a data directory in use is turned away, headless and desktop
// alike, and the profile there stays as it was.
TEST(AutomationProcess, ASecondCopyOnTheSameDataDirectoryIsRefused) {
    fs::path dir = scratch_dir("lock");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string profile = "the first copy's profile";
    std::ofstream(data / "gamesave.save") << profile;
    // This process is the first copy: it boots on the directory as the game does.
    register_scene("quiet", [] {});
    Json first =
        Json::parse(Automation::handle_line(Json{{"cmd", "boot"}, {"data_dir", data.string()}}.dump()));
    ASSERT_EQ(first["ok"], true) << first.dump();
    // Sorted, because a directory iterator gives no set order and the two listings are compared as
    // they are.
    auto listing = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the first copy's boot, so the files that boot made count as already there.
    const auto files_of_first = listing();

    auto env = [&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    };
    // The boot on the held directory is refused, the one on a free directory works, then comes
    // quit: three answers, which also show that a refusal does not end the session.
    const std::string input = Json{{"cmd", "boot"}, {"data_dir", data.string()}}.dump() + "\n" +
                              Json{{"cmd", "boot"}, {"data_dir", (dir / "other").string()}}.dump() +
                              "\n{\"cmd\":\"quit\"}\n";
    ChildResult headless = run_child(
        [&] {
            env();
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--headless", static_cast<char*>(nullptr));
        },
        input);
    ASSERT_FALSE(headless.timed_out);
    EXPECT_EQ(headless.exit_code, 0) << headless.err;
    auto answers = lines_of(headless.out);
    ASSERT_EQ(answers.size(), 3u) << headless.out;
    Json refused = Json::parse(answers[0]);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("in use by another running copy"), std::string::npos)
        << answers[0];
    EXPECT_EQ(Json::parse(answers[1])["ok"], true) << "the session goes on: " << answers[1];

    const std::string shot = (dir / "shot.png").string();
    ChildResult desktop = run_child(
        [&] {
            env();
            // The desktop start has no protocol to answer through, so its refusal shows as a
            // non-zero exit code and a single line on standard error.
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--data-dir", data.c_str(), "--screenshot", shot.c_str(),
                  static_cast<char*>(nullptr));
        },
        "");
    ASSERT_FALSE(desktop.timed_out);
    EXPECT_NE(desktop.exit_code, 0);
    EXPECT_EQ(lines_of(desktop.err).size(), 1u) << desktop.err;
    EXPECT_NE(desktop.err.find("in use by another running copy"), std::string::npos) << desktop.err;
    EXPECT_FALSE(fs::exists(shot)) << "no window was opened";

    std::ifstream in(data / "gamesave.save");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), profile);
    EXPECT_EQ(listing(), files_of_first) << "the second copies wrote nothing";

    // Once the first copy lets go, the directory is free again.
    Engine::shutdown();
    // Released after the shutdown, so the engine has finished with the directory before another
    // process can take it.
    unlock_data_dir();
    ChildResult later = run_child(
        [&] {
            env();
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--headless", static_cast<char*>(nullptr));
        },
        Json{{"cmd", "boot"}, {"data_dir", data.string()}, {"scene", "Launcher"}}.dump() + "\n");
    ASSERT_EQ(lines_of(later.out).size(), 1u) << later.out << later.err;
    EXPECT_EQ(Json::parse(lines_of(later.out)[0])["ok"], true) << later.out;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pellavo

namespace pellavo {
namespace {

// What a run will not save is in boot's answer, with the real cause; a folder reached through
// a link is followed and everything saves into the real one; a link to nothing is named so.
TEST(AutomationProcess, BootSaysWhatTheRunWillNotSaveAndFollowsALinkedFolder) {
    const fs::path dir = scratch_dir("not-saved");
    fs::create_directories(dir / "real");
    // Four directories follow from here: a link to a real folder, one whose save file is a link,
    // one whose preference file is a link, and a link to a folder that is not there. The targets
    // "elsewhere" and "missing" are not created by the test.
    fs::create_directory_symlink(dir / "real", dir / "linked");
    fs::create_directories(dir / "save_link");
    fs::create_symlink(dir / "elsewhere", dir / "save_link" / "gamesave.save");
    fs::create_directories(dir / "store_link");
    fs::create_symlink(dir / "elsewhere.sqlite", dir / "store_link" / "prefs.sqlite");
    fs::create_directory_symlink(dir / "missing", dir / "dangling");
    auto boot = [&](const fs::path& data) {
        return Json{{"cmd", "boot"}, {"data_dir", data.string()}, {"scene", "MainMenu"}}.dump() + "\n";
    };
    // Four boots, one advance after the first, and a quit give six answers. The boots are at
    // indexes 0, 2, 3 and 4.
    const std::string input = boot(dir / "linked") +
                              R"({"cmd":"advance","seconds":1})"
                              "\n" +
                              boot(dir / "save_link") + boot(dir / "store_link") + boot(dir / "dangling") +
                              "{\"cmd\":\"quit\"}\n";
    ChildResult r = run_child(
        [&] {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--headless", static_cast<char*>(nullptr));
        },
        input);
    ASSERT_FALSE(r.timed_out);
    const auto answers = lines_of(r.out);
    ASSERT_EQ(answers.size(), 6u) << r.out << r.err;
    const Json linked = Json::parse(answers[0]);
    EXPECT_EQ(linked["ok"], true);
    EXPECT_FALSE(linked.contains("warning")) << answers[0];
    // symlink_status does not follow links, so this holds only for a real file in the real folder.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "real" / "gamesave.save")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "real" / "prefs.sqlite")));
    EXPECT_NE(r.err.find("reached through a link"), std::string::npos) << r.err;

    // value() gives an empty text when there is no warning, so the search below fails as an
    // ordinary check and nothing is thrown.
    const std::string save_warning = Json::parse(answers[2]).value("warning", "");
    EXPECT_NE(save_warning.find("the profile is not saved"), std::string::npos) << answers[2];
    EXPECT_NE(save_warning.find("symbolic link"), std::string::npos) << answers[2];
    const std::string store_warning = Json::parse(answers[3]).value("warning", "");
    EXPECT_NE(store_warning.find("settings, statistics and stage progress are not saved"), std::string::npos)
        << answers[3];
    EXPECT_NE(store_warning.find("prefs.sqlite is a symbolic link"), std::string::npos) << answers[3];
    const Json dangling = Json::parse(answers[4]);
    // Refused outright and not just warned about: there is no folder behind the link to run on.
    EXPECT_EQ(dangling["ok"], false);
    EXPECT_NE(dangling.value("error", "").find("which does not exist"), std::string::npos) << answers[4];
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pellavo

// The program itself, run as a child process: how a run ends and what its start options do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. It stands at global scope because inside the
// namespace it would name a different variable.
extern char** environ;

namespace tommerly::testing {
namespace {

using namespace std::chrono_literals;

// One run of the program with its output in a file, in an environment of its own.
class Child {
  public:
    // Starts the program at once: copies this process's environment, applies the changes, builds
    // the argument and environment arrays, and spawns with the output sent to a file. An entry in
    // env with a value sets that variable, and one without a value removes it. Failure to spawn
    // does not throw; callers check Started.
    Child(const TempDir& dir, std::vector<std::string> args,
          const std::map<std::string, std::optional<std::string>>& env = {})
        : _out(dir.File("output.txt")) {
        std::map<std::string, std::string> vars;
        // The array ends with a null pointer rather than carrying a length.
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            // Splits at the first equals sign only, so A=b=c becomes the name A with the value
            // b=c.
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        // Offscreen GL wants a runtime folder of its own; the test decides the locale.
        vars["XDG_RUNTIME_DIR"] = dir.Path();
        // Removed so that the machine running the tests cannot decide the number format. This
        // comes before env is applied, so a case can still set one of them.
        for (const char* locale : {"LC_ALL", "LC_NUMERIC", "LANG"})
            vars.erase(locale);
        for (const auto& [k, v] : env)
            if (v)
                vars[k] = *v;
            else
                vars.erase(k);
        // The strings own the bytes that envp will point to, so the list is completed before any
        // pointer is taken; a later push_back could move them.
        std::vector<std::string> envText;
        for (const auto& [k, v] : vars)
            envText.push_back(k + "=" + v);

        // The program path goes first because argv[0] serves both as the path to spawn and as the
        // program's own name.
        args.insert(args.begin(), TOMMERLY_PROGRAM);
        args.insert(args.end(), {"--assets", TOMMERLY_ASSETS_DIR});
        // These hold pointers into args and envText, which must stay unchanged until posix_spawn
        // has returned. Both arrays need a closing null pointer.
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, _out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Runs after the file is opened as standard output, since the actions are carried out in
        // the order they were added. Sharing one descriptor keeps a single write position, so the
        // two streams do not overwrite each other.
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        // posix_spawn returns 0 on success and an error number otherwise, and it does not search
        // PATH.
        _started = posix_spawn(&_pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Child() {
        // Kills and reaps a child that is still unreaped, so a failed assertion leaves no process
        // behind. Once _status is set the pid has been given back to the system and must not be
        // signalled.
        if (_started && !_status) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    bool Started() const { return _started; }
    // Reads the whole file anew on each call, so it also works while the program is still writing.
    // A file that cannot be opened gives an empty text.
    std::string Output() const {
        std::FILE* f = std::fopen(_out.c_str(), "rb");
        if (!f) return {};
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
        return text;
    }
    // Waits until the output holds `part`; false when the program ends or the time runs out first.
    bool WaitFor(const std::string& part, std::chrono::seconds limit = 60s) {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            if (Output().find(part) != std::string::npos) return true;
            // Searches once more after the end, because the text may have been written between the
            // first search and the exit.
            if (Ended(0ms)) return Output().find(part) != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The wait status once the program has ended within `limit`.
    std::optional<int> Ended(std::chrono::milliseconds limit = 60000ms) {
        // A status already collected ends the loop before it starts, since waitpid can reap a
        // child only once.
        for (auto end = std::chrono::steady_clock::now() + limit; !_status;) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _status = status;
                break;
            }
            // The deadline is tested after waitpid, so a limit of 0 ms still makes one attempt and
            // returns without sleeping.
            if (std::chrono::steady_clock::now() >= end) break;
            std::this_thread::sleep_for(20ms);
        }
        return _status;
    }
    // The exit code of a program that ended by itself within a minute; -1 otherwise.
    int ExitCode() {
        const auto status = Ended();
        // Death by a signal gives -1 too, so it cannot be mistaken for an exit code, which lies
        // between 0 and 255.
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }
    void Signal(int signal) const { kill(_pid, signal); }

  private:
    std::string _out;
    pid_t _pid = 0;
    bool _started = false;
    // Empty until Ended has reaped the child; the destructor and later calls to Ended rely on
    // that.
    std::optional<int> _status;
};

TEST(Program, StopSignalsEndAHeadlessRunAsANormalEndDoes) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        TempDir dir;
        // The frame count is far more than the run should reach, so that the signal ends it and
        // not the frame limit.
        Child run(dir, {"--headless", "--frames", "1000000", "--data-dir", dir.File("data"),
                        "--screenshot-dir", dir.File("shots")});
        ASSERT_TRUE(run.Started());
        // Signals only after the ready line, when startup is over.
        ASSERT_TRUE(run.WaitFor("[Tommerly] ready:")) << run.Output();
        run.Signal(signal);
        const auto status = run.Ended(30000ms);
        ASSERT_TRUE(status) << name << " did not end the run:\n" << run.Output();
        // Separates a program that caught the signal and exited from one killed by the signal's
        // default action.
        ASSERT_TRUE(WIFEXITED(*status)) << name << " killed the program instead of ending the run";
        // With the usual Linux numbers, SIGTERM (15) gives 143 and SIGINT (2) gives 130.
        EXPECT_EQ(WEXITSTATUS(*status), 128 + signal) << name;
        const std::string out = run.Output();
        EXPECT_NE(out.find("[Tommerly] " + name + ": ending the run"), std::string::npos) << out;
        // With GL the run writes its last picture as any run does on its way out.
        if (out.find("[Tommerly] GL ") != std::string::npos) {
            EXPECT_TRUE(std::filesystem::exists(dir.File("shots/last-frame.png"))) << name << "\n" << out;
        }
    }
}

TEST(Program, AScriptEndsTheRunWithItsOutcome) {
    struct Case {
        const char* script;
        bool draw;  // with offscreen GL and a screenshot folder
        int exitCode;
        const char* said;  // in the output
    } cases[] = {
        {"log begins\nwait 3\nquit\n", false, 0, "[script] begins"},
        {"wait 2\nexpect Finnes ikke\nlog never\n", false, 3,
         "script.txt, line 2 (expect Finnes ikke): no visible text contains \"Finnes ikke\" within 120 "
         "frames and 10 s; on screen: "},
        {"tap Finnes ikke\n", false, 3,
         "line 1 (tap Finnes ikke): no visible button or row reads \"Finnes ikke\" (waited 120 frames and 10 "
         "s)"},
        {"wait 2\nfly away\n", false, 2, "script.txt: line 2: unknown command fly"},
        {"shot bilde\n", false, 2, "line 1: shot needs a screenshot folder (--screenshot-dir)"},
        {"wait 5\nshot bilde\nexpect-not Finnes ikke\n", true, 0, "[Tommerly] screenshot "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("script.txt", std::string(c.script));
        std::vector<std::string> args{"--headless", "--data-dir", dir.File("data"), "--script",
                                      dir.File("script.txt")};
        if (c.draw)
            args.insert(args.end(), {"--screenshot-dir", dir.File("shots")});
        else
            args.push_back("--no-render");
        Child run(dir, args);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.ExitCode(), c.exitCode) << c.script << run.Output();
        EXPECT_NE(run.Output().find(c.said), std::string::npos) << c.script << run.Output();
        EXPECT_EQ(run.Output().find("[script] never"), std::string::npos);
        if (c.draw && run.Output().find("[Tommerly] GL ") != std::string::npos) {
            EXPECT_TRUE(std::filesystem::exists(dir.File("shots/bilde.png"))) << run.Output();
        }
    }
}

TEST(Program, StartOptionsSignInOpenAndSetTheNumberCulture) {
    // The locale cases fix an order of precedence: --locale beats LC_ALL, and with no locale set,
    // or with C.UTF-8, the result is nb-NO. An unknown locale from the environment falls back and
    // still exits with 0, while an unknown --locale ends the run with 2.
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::optional<std::string>> env;
        int exitCode;
        const char* said;
    } cases[] = {
        {{"--persona", "bas", "--open", "361580"},
         {},
         0,
         "[Tommerly] open at start: 361580 Linbakken 15 as Bas"},
        {{"--persona", "annen", "--open", "361580"},
         {},
         2,
         "tommerly: --open 361580 as Annet firma: Prosjektet tilhører et annet firma."},
        {{"--persona", "9"}, {}, 2, "tommerly: --persona 9: the personas are numbered 0 to 6"},
        {{}, {}, 0, "numbers as in nb-NO (decimal mark \",\", minus \"\u2212\")"},
        {{}, {{"LANG", "C.UTF-8"}}, 0, "numbers as in nb-NO"},
        {{}, {{"LC_ALL", "en_US.UTF-8"}}, 0, "numbers as in en-US (decimal mark \".\", minus \"-\")"},
        {{"--locale", "de-DE"}, {{"LC_ALL", "en_US.UTF-8"}}, 0, "numbers as in de-DE"},
        {{},
         {{"LC_ALL", "xx_YY.UTF-8"}},
         0,
         "no number conventions for the locale \"xx_YY.UTF-8\"; using nb-NO"},
        {{"--locale", "xx"}, {}, 2, "--locale: no number conventions are known for \"xx\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Two frames are enough for the start options to take effect, and then the run ends by
        // itself.
        std::vector<std::string> args{"--headless", "--no-render", "--frames",
                                      "2",          "--data-dir",  dir.File("data")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child run(dir, args, c.env);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.ExitCode(), c.exitCode) << c.said << "\n" << run.Output();
        EXPECT_NE(run.Output().find(c.said), std::string::npos) << run.Output();
    }
}

}  // namespace
}  // namespace tommerly::testing

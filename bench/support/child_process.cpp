/*
 * Runs a program in a forked child and measures it from outside. Its standard error comes back
 * through a pipe and is stamped line by line, while /usr/bin/time writes the peak memory to a
 * temporary file that is read after the child has ended.
 */
#include "bench/support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tommerly::bench {

ChildRun ChildRun::Run(const std::vector<std::string>& program, const std::vector<std::string>& env) {
    ChildRun run;
    // The peak comes from /usr/bin/time, itself a small fresh process: the kernel's figure for a child forked
    // straight from this one would start from this process's own peak, which exec carries over.
    char peakFile[] = "/tmp/tommerly-peak-XXXXXX";
    // mkstemp creates the file and fills in its name; the descriptor is closed at once because
    // time opens the file by path.
    const int peakFd = mkstemp(peakFile);
    if (peakFd < 0) return run;
    close(peakFd);
    std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", peakFile};
    argv.insert(argv.end(), program.begin(), program.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Runs in the child, so this process's environment stays as it was. putenv keeps the
        // pointer it is given, hence the copy.
        for (const auto& e : env)
            putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // The parent must give up its write end, or getline would never see the end of the pipe.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return run;
    }
    std::FILE* in = fdopen(pipeFds[0], "r");
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n;
    // Reading to the end before waitpid keeps the child from blocking on a full pipe.
    while ((n = getline(&line, &cap, in)) > 0) {
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string text(line, static_cast<size_t>(n));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        run.Lines.push_back({at, std::move(text)});
    }
    std::free(line);
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::FILE* peak = std::fopen(peakFile, "r")) {
        // "Command exited with non-zero status N" may come first; the figure is the last line.
        char buf[256];
        // atol gives 0 for a text line, which leaves the figure alone; "51200" sets it to 51200.
        while (std::fgets(buf, sizeof buf, peak))
            run.PeakResidentKb = std::atol(buf) > 0 ? std::atol(buf) : run.PeakResidentKb;
        std::fclose(peak);
    }
    std::remove(peakFile);
    return run;
}

double ChildRun::FirstAt(const std::string& part) const {
    // Lines are in order of arrival, so the first match is the earliest.
    for (const auto& l : Lines)
        if (l.Text.find(part) != std::string::npos) return l.AtSeconds;
    return -1;
}

}  // namespace tommerly::bench

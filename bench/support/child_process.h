#pragma once

#include <string>
#include <vector>

namespace tommerly::bench {

// A program run to its end as a process of its own, for figures that only a whole process shows: its peak
// resident memory (from the kernel's account of the child, not from counting allocations) and when each line
// of its standard error appeared, counted from the moment it was started.
struct ChildRun {
    struct Line {
        double AtSeconds = 0;
        std::string Text;
    };
    int ExitCode = -1;
    long PeakResidentKb = 0;  // the child's peak resident set, as /usr/bin/time reports it
    double WallSeconds = 0;
    std::vector<Line> Lines;

    // Runs `program` (its first word a path) under /usr/bin/time with `env` added to this process's
    // environment.
    static ChildRun Run(const std::vector<std::string>& program, const std::vector<std::string>& env = {});

    // When the first line containing `part` appeared; negative when none did.
    double FirstAt(const std::string& part) const;
    bool Has(const std::string& part) const { return FirstAt(part) >= 0; }
};

}  // namespace tommerly::bench

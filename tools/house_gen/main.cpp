// house_gen: writes the bundled demo house (model.glb + elements.json) and its large benchmark variant from
// one description, checks committed copies for staleness, and verifies any such pair.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tools/house_gen/asset_verifier.h"
#include "tools/house_gen/house_files.h"
#include "tools/house_gen/house_generator.h"
#include "tools/house_gen/house_row.h"

namespace hg = tommerly::house_gen;

namespace {

// The text stops in mid-sentence on purpose: Usage() appends the default row length, so the help
// follows the constant.
constexpr const char* kUsage =
    "usage: house_gen --out DIR [--houses N | --large]    write model.glb and elements.json into DIR\n"
    "       house_gen --check DIR [--houses N | --large]  fail when DIR's files differ from what --out "
    "writes\n"
    "       house_gen --verify DIR                        check the invariants of DIR's files\n"
    "Without --houses the demo house \"Linbakken 15\" is written; --houses N writes a row of N houses and\n"
    "--large the benchmark row of ";

// Houses = 0 means both that no count was given and that the demo house is wanted, which is also
// how HouseGenerator::Generate() reads it. The command line cannot set 0 explicitly, so the two
// meanings do not clash.
struct Options {
    enum class Mode { Out, Check, Verify } Mode = Mode::Out;
    std::filesystem::path Dir;
    int Houses = 0;
};

// Returns exit code 2 for a bad command line, which scripts can tell from 1, used when a valid
// command fails.
int Usage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "house_gen: %s\n", why.c_str());
    std::fprintf(stderr, "%s%d houses.\n", kUsage, hg::HouseRow::DefaultHouses);
    return 2;
}

// Reads the arguments in any order and returns nothing, with the reason in `why`, at the first one
// it cannot use. A mode may be given once, while a later --houses or --large replaces an earlier
// one.
std::optional<Options> Parse(int argc, char** argv, std::string& why) {
    Options o;
    bool haveMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read a folder or number as an option.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (a == "--out" || a == "--check" || a == "--verify") {
            if (haveMode) {
                why = "give one of --out, --check and --verify";
                return std::nullopt;
            }
            haveMode = true;
            o.Mode = a == "--out"     ? Options::Mode::Out
                     : a == "--check" ? Options::Mode::Check
                                      : Options::Mode::Verify;
            const auto dir = value();
            if (!dir) {
                why = std::string(a) + " needs a folder";
                return std::nullopt;
            }
            o.Dir = std::filesystem::path(std::string(*dir));
        } else if (a == "--houses") {
            const auto v = value();
            int n = 0;
            // The missing value is tested first because the rest dereferences v. A number too
            // large for int comes back as an error code and is refused like text, and the upper
            // limit matches the one HouseRow enforces by throwing.
            if (!v || std::from_chars(v->data(), v->data() + v->size(), n).ec != std::errc() || n < 1 ||
                n > hg::HouseRow::MaxHouses) {
                why = fmt::format("--houses needs a number from 1 to {}", hg::HouseRow::MaxHouses);
                return std::nullopt;
            }
            o.Houses = n;
        } else if (a == "--large") {
            o.Houses = hg::HouseRow::DefaultHouses;
        } else {
            why = fmt::format("unknown argument {}", a);
            return std::nullopt;
        }
    }
    if (!haveMode) {
        why = "nothing to do";
        return std::nullopt;
    }
    // Checked after the loop so that the order of --verify and --houses does not matter.
    if (o.Mode == Options::Mode::Verify && o.Houses != 0) {
        why = "--verify reads what is there; --houses and --large do not apply";
        return std::nullopt;
    }
    return o;
}

// Joins the counts per kind with commas, as in "16 wall, 2 roof". The line is formatted in full
// before it reaches printf, which sees it only as a %s argument.
void PrintReport(const hg::AssetReport& r, size_t glbBytes, size_t jsonBytes) {
    std::string kinds;
    for (const auto& [kind, n] : r.ElementsByKind)
        kinds += fmt::format("{}{} {}", kinds.empty() ? "" : ", ", n, kind);
    std::printf("%s\n", fmt::format("{} elements ({}); {} meshes, {} triangles, {} vertices, {} pieces; "
                                    "self-check {}/{} within 1 mm (worst {:.3f} mm); model.glb {} bytes, "
                                    "elements.json {} bytes",
                                    r.Elements, kinds, r.Meshes, r.Triangles, r.Vertices, r.Pieces,
                                    r.Agreeing, r.Stated, r.WorstMm, glbBytes, jsonBytes)
                            .c_str());
}

// Carries out one mode and returns the exit code. Verify works on the files in the folder alone,
// while Check and Out both generate the house in memory first and differ in what they do with it.
int Run(const Options& o) {
    std::string error;
    if (o.Mode == Options::Mode::Verify) {
        const auto files = hg::HouseFiles::ReadFrom(o.Dir, error);
        if (!files) {
            std::fprintf(stderr, "house_gen: %s\n", error.c_str());
            return 1;
        }
        const hg::AssetReport r = hg::AssetVerifier::Verify(files->ModelGlb, files->ElementsJson);
        // The report is printed even when there are problems, so the counts are there to read
        // beside them.
        PrintReport(r, files->ModelGlb.size(), files->ElementsJson.size());
        for (const auto& p : r.Problems)
            std::fprintf(stderr, "house_gen: %s\n", p.c_str());
        return r.Ok() ? 0 : 1;
    }

    // The time covers generation with its built-in verification, but not the writing to disk.
    const auto started = std::chrono::steady_clock::now();
    hg::AssetReport report;
    // Throws if the result fails verification, so past this line the report is filled and nothing
    // has yet been written.
    const hg::HouseFiles made = hg::HouseGenerator::Generate(o.Houses, &report);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Compares bytes and leaves the folder untouched. This works because the same input gives the
    // same output, so a difference means that the files came from another description, another
    // house count or an edit.
    if (o.Mode == Options::Mode::Check) {
        const auto there = hg::HouseFiles::ReadFrom(o.Dir, error);
        if (!there) {
            std::fprintf(stderr, "house_gen: %s\n", error.c_str());
            return 1;
        }
        const auto differing = made.DifferingFiles(*there);
        for (const auto& f : differing) {
            // The suggested command repeats the house count, so a row checked with --large is
            // regenerated with --houses 46, which gives the same files. The temporary strings live
            // until the call ends, which keeps their c_str() pointers valid.
            std::fprintf(stderr, "house_gen: %s is out of date; regenerate it with house_gen --out %s%s\n",
                         (o.Dir / f).string().c_str(), o.Dir.string().c_str(),
                         o.Houses == 0 ? "" : fmt::format(" --houses {}", o.Houses).c_str());
        }
        if (differing.empty()) std::printf("%s is up to date\n", o.Dir.string().c_str());
        return differing.empty() ? 0 : 1;
    }

    if (!made.WriteTo(o.Dir, error)) {
        std::fprintf(stderr, "house_gen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", fmt::format("wrote {} in {:.2f} s", o.Dir.string(), seconds).c_str());
    PrintReport(report, made.ModelGlb.size(), made.ElementsJson.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string why;
    const auto options = Parse(argc, argv, why);
    if (!options) return Usage(why);
    // Generation reports bad results by throwing, while file errors come back as return values;
    // catching here gives both the same message prefix and exit code 1.
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "house_gen: %s\n", e.what());
        return 1;
    }
}

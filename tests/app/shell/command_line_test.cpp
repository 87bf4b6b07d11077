#include "app/shell/command_line.h"

#include <gtest/gtest.h>

namespace tommerly::app {
namespace {

TEST(CommandLine, ReadsTheStartOptions) {
    const auto parsed = CommandLine::Parse({"--headless",
                                            "--persona",
                                            "bas",
                                            "--open",
                                            "361580",
                                            "--locale",
                                            "en_US.UTF-8",
                                            "--script",
                                            "s.script",
                                            "--frames",
                                            "12",
                                            "--sync",
                                            "http://127.0.0.1:8750",
                                            "--token",
                                            "a1.b2",
                                            "--slow-frame-ms",
                                            "50",
                                            "--ar",
                                            "webxr",
                                            "--site-seed",
                                            "7",
                                            "--report-placement"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    const CommandLine& c = *parsed.Options;
    EXPECT_TRUE(c.Headless);
    EXPECT_EQ(c.Persona, "bas");
    EXPECT_EQ(c.Open, "361580");
    EXPECT_EQ(c.Locale, "en_US.UTF-8");
    EXPECT_EQ(c.Script, "s.script");
    EXPECT_EQ(c.Frames, 12);
    EXPECT_EQ(c.SyncUrl, "http://127.0.0.1:8750");
    EXPECT_EQ(c.Token, "a1.b2");
    EXPECT_EQ(c.SlowFrameMs, 50);
    EXPECT_EQ(c.Ar, CommandLine::ArKind::WebXr);
    EXPECT_EQ(c.SiteSeed, 7u);
    EXPECT_TRUE(c.ReportPlacement);
    EXPECT_EQ(CommandLine::Parse({"--ar", "simulated"}).Options->Ar, CommandLine::ArKind::Simulated);
    const auto none = CommandLine::Parse({});
    ASSERT_TRUE(none.Options);
    EXPECT_EQ(none.Options->Ar, CommandLine::ArKind::Default);
    EXPECT_FALSE(none.Options->SiteSeed || none.Options->ReportPlacement);
    EXPECT_FALSE(none.Options->Persona || none.Options->Open || none.Options->Locale ||
                 none.Options->SyncUrl || none.Options->Token || none.Options->SlowFrameMs);
}

TEST(CommandLine, RefusesWithASentenceNamingTheArgument) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"--frames", "ten"}, "--frames needs a whole number of frames, not \"ten\""},
        {{"--frames", "-1"}, "--frames needs a whole number of frames, not \"-1\""},
        {{"--slow-frame-ms", "0"}, "--slow-frame-ms needs a whole number of milliseconds, not \"0\""},
        {{"--slow-frame-ms", "5ms"}, "--slow-frame-ms needs a whole number of milliseconds, not \"5ms\""},
        {{"--persona"}, "--persona needs a value"},
        {{"--ar", "arcore"}, "--ar is simulated or webxr, not \"arcore\""},
        {{"--ar"}, "--ar needs a value"},
        {{"--site-seed", "-3"}, "--site-seed needs a whole number, not \"-3\""},
        {{"--open", "--headless"}, "--open needs a value"},
        {{"--locale", "xx_YY"}, "--locale: no number conventions are known for \"xx_YY\""},
        {{"--locale", "C"}, "--locale: no number conventions are known for \"C\""},
        {{"--token", "a1.b2", "--headless"}, "--token needs --sync"},
        {{"--sync", "--token", "a1.b2"}, "--sync needs a value"},
    };
    for (const Case& c : cases) {
        const auto parsed = CommandLine::Parse(c.args);
        EXPECT_FALSE(parsed.Options) << c.args[0];
        EXPECT_EQ(parsed.Error, c.error) << c.args[0];
    }
}

}  // namespace
}  // namespace tommerly::app

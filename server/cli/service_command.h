#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::server {

// What `tommerly-sync` was asked to do.
struct ServiceCommand {
    enum class Verb {
        Serve,
        Token,
        Help,
        FirmAdd,
        AccountInvite,
        ProjectAdd,
        MemberAdd,
        ProjectImport,
        ProjectPublish,
        ShowhouseAdd
    };
    Verb What = Verb::Help;
    std::string Account;      // token; project member add --account
    bool Demo = false;        // serve: seed the demo organisation into an empty database
    std::string DemoPackage;  // the package the demo publishes (default: the app's bundled package)

    // The admin commands' arguments.
    std::string As;  // act as this account (default: the firm's main account)
    std::string Firm, Id, Name, Address, Leader, Email, Project, Version, Package;
    std::string Role;  // leader or worker
    bool Bas = false;
    bool Reviewed = false;
    std::string Host = "127.0.0.1";
    int Port = 8750;
    std::string DataDir;  // default under $XDG_DATA_HOME or ~/.local/share
    std::string Db;       // empty: SQLite in the data folder
    int Threads = 16;
    size_t MaxBodyBytes = 1 << 20;
    int MaxConnectionsPerAddress = 64;
    std::string TlsCert;
    std::string TlsKey;
    bool PlainHttp = false;  // allowed off the loopback only when asked for
    std::string WebDir;      // the phone build's page, served at / beside the API; empty: none

    // Reads argv (without the program name); on a bad argument returns nothing with the reason in `error`.
    static std::optional<ServiceCommand> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    // The admin commands' options, after their command words.
    static std::optional<ServiceCommand> ParseAdmin(Verb verb, const std::vector<std::string>& args,
                                                    std::string& error);
    static std::string DefaultDataDir();
    // Whether `host` names this machine only.
    static bool IsLoopback(const std::string& host);
};

}  // namespace tommerly::server

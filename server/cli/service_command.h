#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::server {

// What `tommerly-sync` was asked to do.
struct ServiceCommand {
    enum class Verb { Serve, Token, Help };
    Verb What = Verb::Help;
    std::string Account;  // token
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
    static std::string DefaultDataDir();
    // Whether `host` names this machine only.
    static bool IsLoopback(const std::string& host);
};

}  // namespace tommerly::server

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <pqxx/pqxx>

#include "server/org/sql_link.h"
#include "server/storage/store.h"

namespace tommerly::server {
namespace {

constexpr unsigned ByteaOid = 17;

std::string Hex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Appends a bytea column in the text form the server sends ("\x" and two hexadecimal digits a byte).
void UnhexInto(std::string_view text, std::string& out) {
    if (text.starts_with("\\x")) text.remove_prefix(2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(Nibble(text[i]) * 16 + Nibble(text[i + 1]));
}

std::string Unhex(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    UnhexInto(text, out);
    return out;
}

class PostgresLink : public SqlLink {
  public:
    explicit PostgresLink(std::string conninfo) : _conninfo(std::move(conninfo)) {}

  private:
    // Runs `work` and turns the database's errors into StoreError; a lost connection is dropped, so the
    // next transaction opens a fresh one (the database may have restarted). Declared before its users so
    // that its return type is known to them.
    template <class Work>
    auto Guard(Work&& work) {
        try {
            return work();
        } catch (const pqxx::broken_connection& e) {
            _w.reset();
            _c.reset();
            throw StoreError(fmt::format("postgresql: connection lost: {}", e.what()));
        } catch (const pqxx::failure& e) {
            throw StoreError(fmt::format("postgresql: {}", e.what()));
        }
    }

  public:
    void Begin(bool) override {
        Guard([&] {
            if (!_c || !_c->is_open()) _c = std::make_unique<pqxx::connection>(_conninfo);
            _w = std::make_unique<pqxx::work>(*_c);
        });
    }
    void Commit() override {
        Guard([&] {
            _w->commit();
            _w.reset();
        });
    }
    void Rollback() noexcept override {
        try {
            if (_w) _w->abort();
        } catch (...) {
        }
        _w.reset();
    }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params) override {
        return Guard([&] {
            std::vector<std::string> texts(params.size());
            std::vector<const char*> values(params.size(), nullptr);
            for (size_t i = 0; i < params.size(); ++i) {
                const SqlValue& v = params[i];
                if (std::holds_alternative<std::monostate>(v)) continue;
                if (const auto* w = std::get_if<int64_t>(&v))
                    texts[i] = std::to_string(*w);
                else if (const auto* t = std::get_if<std::string>(&v))
                    texts[i] = *t;
                else
                    texts[i] = Hex(std::get<SqlBlob>(v).Bytes);
                values[i] = texts[i].c_str();
            }
            const pqxx::result r =
                _w->exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(values));
            _changed = r.affected_rows();
            std::vector<SqlRow> rows;
            rows.reserve(r.size());
            for (const pqxx::row& row : r) {
                SqlRow out;
                for (const pqxx::field& f : row) {
                    if (f.is_null()) {
                        out.emplace_back();
                        continue;
                    }
                    std::string text(f.c_str(), f.size());
                    out.emplace_back(f.type() == ByteaOid ? Unhex(text) : std::move(text));
                }
                rows.push_back(std::move(out));
            }
            return rows;
        });
    }
    int64_t Changed() const override { return _changed; }

    std::optional<std::string> ReadBlob(std::string_view table, std::string_view column,
                                        std::string_view where, const std::vector<SqlValue>& params,
                                        size_t chunk, uint64_t from, uint64_t count) override {
        const auto sized =
            Run(fmt::format("SELECT octet_length({}) FROM {} WHERE {}", column, table, where), params);
        if (sized.empty() || !sized[0][0]) return std::nullopt;
        const int64_t whole = std::stoll(*sized[0][0]);
        const int64_t start =
            std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(from, INT64_MAX)), whole);
        const int64_t end =
            static_cast<uint64_t>(whole - start) < count ? whole : start + static_cast<int64_t>(count);
        const int64_t size = end - start;
        // A piece at a time: the server's text form of a piece (twice its size) is the most held at once
        // beside the buffer, never the whole file's.
        const int64_t piece = std::clamp<int64_t>(static_cast<int64_t>(chunk), 1, 256 * 1024 * 1024);
        const std::string sql =
            fmt::format("SELECT substring({} from ${}::int for ${}::int) FROM {} WHERE {}", column,
                        params.size() + 1, params.size() + 2, table, where);
        std::string out;
        out.reserve(static_cast<size_t>(size));
        for (int64_t at = start; at < end; at += piece) {
            std::vector<SqlValue> withRange = params;
            withRange.emplace_back(at + 1);  // substring counts from 1
            withRange.emplace_back(std::min(piece, end - at));
            Guard([&] {
                std::vector<std::string> texts(withRange.size());
                std::vector<const char*> values(withRange.size(), nullptr);
                for (size_t i = 0; i < withRange.size(); ++i) {
                    const SqlValue& v = withRange[i];
                    if (const auto* w = std::get_if<int64_t>(&v))
                        texts[i] = std::to_string(*w);
                    else if (const auto* t = std::get_if<std::string>(&v))
                        texts[i] = *t;
                    else
                        throw StoreError("postgresql: a blob is read by text and number keys only");
                    values[i] = texts[i].c_str();
                }
                const pqxx::result r = _w->exec_params(sql, pqxx::prepare::make_dynamic_params(values));
                if (r.empty() || r[0][0].is_null())
                    throw StoreError("postgresql: the file went while it was read");
                UnhexInto(std::string_view(r[0][0].c_str(), r[0][0].size()), out);
            });
        }
        if (static_cast<int64_t>(out.size()) != size)
            throw StoreError("postgresql: the file's bytes did not come whole");
        return out;
    }

  private:
    std::string _conninfo;
    std::unique_ptr<pqxx::connection> _c;
    std::unique_ptr<pqxx::work> _w;
    int64_t _changed = 0;
};

}  // namespace

std::unique_ptr<SqlLink> OpenPostgresLink(const std::string& conninfo) {
    return std::make_unique<PostgresLink>(conninfo);
}

}  // namespace tommerly::server

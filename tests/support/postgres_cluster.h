#pragma once

#include <string>
#include <vector>

namespace tommerly::testing {

// A PostgreSQL cluster of its own in a temporary folder, listening on 127.0.0.1 at a free port, stopped and
// removed when this goes away. PostgreSQL refuses to run as root, so under root the folder belongs to the
// "postgres" user and the server programs run as that user. The cluster trusts local connections of user
// "tommerly" and, unless asked to, does not flush to the disk (a test cluster lives only as long as its
// test; a measurement wants the database as it runs in earnest).
class PostgresCluster {
  public:
    explicit PostgresCluster(bool flushToDisk = false);
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster();

    bool Started() const { return _started; }
    const std::string& Error() const { return _error; }
    int Port() const { return _port; }
    // postgresql://tommerly@127.0.0.1:PORT/DB
    std::string Url(const std::string& db = "postgres") const;
    // Makes an empty database; false with the reason in Error().
    bool CreateDatabase(const std::string& name);

  private:
    bool Start();
    int RunAsOwner(const std::string& program, const std::vector<std::string>& args, std::string& out);

    bool _flush;
    std::string _dir;
    std::string _bin;
    int _port = 0;
    bool _started = false;
    std::string _error;
};

// Whether this run is the CI's, where a test that cannot have its database fails instead of skipping.
bool InCi();

}  // namespace tommerly::testing

// Skips the test without a cluster, or fails it in CI, naming the reason either way.
#define TOMMERLY_NEED_POSTGRES(cluster)                                                                   \
    do {                                                                                                  \
        if (!(cluster).Started()) {                                                                       \
            if (::tommerly::testing::InCi()) FAIL() << "PostgreSQL did not start: " << (cluster).Error(); \
            GTEST_SKIP() << "PostgreSQL did not start: " << (cluster).Error();                            \
        }                                                                                                 \
    } while (0)

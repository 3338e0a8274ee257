#pragma once
// Tests that run over either store: each gets a new database, a SQLite file
// in a folder of its own or a database of a throwaway PostgreSQL cluster,
// which the first such test of the process starts. Where PostgreSQL is not
// installed its half is skipped, saying so.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "postgres_cluster.hpp"
#include "support/temp_dir.hpp"

namespace varlok::test {

enum class StoreKind { sqlite, postgres };

class EachStore : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::postgres && !PostgresCluster::programs()) {
      GTEST_SKIP() << "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin): "
                      "the store over PostgreSQL is not tested here";
    }
  }
  static void TearDownTestSuite() { cluster_.reset(); }

  std::string newDatabase() {
    const std::string name = "scores_" + std::to_string(++databases_);
    if (GetParam() == StoreKind::sqlite) return folder.file(name + ".sqlite");
    if (!cluster_) cluster_ = std::make_unique<PostgresCluster>();
    return cluster_->newDatabase(name);
  }
  static PostgresCluster& cluster() { return *cluster_; }

  TempDir folder;

 private:
  static inline std::unique_ptr<PostgresCluster> cluster_;
  static inline int databases_ = 0;
};

inline void PrintTo(StoreKind kind, std::ostream* out) {
  *out << (kind == StoreKind::sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string storeName(const testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::sqlite ? "Sqlite" : "Postgres";
}

#define VARLOK_OVER_EACH_STORE(fixture)                                                                    \
  INSTANTIATE_TEST_SUITE_P(, fixture, testing::Values(test::StoreKind::sqlite, test::StoreKind::postgres), \
                           test::storeName)

}  // namespace varlok::test

#pragma once
// The store in one SQLite file, made when missing; one connection, which the
// server's threads take in turn. Another process may share the file (a
// --delete while the server runs): each waits a while for the other's write.
#include <memory>
#include <string>

#include "server/store.hpp"

namespace varlok {

std::unique_ptr<Store> openSqliteStore(const std::string& path);

}  // namespace varlok

#pragma once
// The store in a PostgreSQL database, which several servers may share: a few
// connections, each with its prepared statements, taken by the server's
// threads in turn. A connection that breaks is made again when next needed.
#include <memory>
#include <string>

#include "server/store.hpp"

namespace varlok {

std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace varlok

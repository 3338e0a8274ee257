/*
 * Picks the store from the form of the database string, and keeps a URL's password out of text
 * meant for people. Both masking functions get the password's places from passwordsIn: one blanks
 * those places in the URL itself, the other searches a message for the words found there. A string
 * that isn't a PostgreSQL URL passes through both unchanged.
 */
#include "server/store.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "server/postgres_store.hpp"
#include "server/sqlite_store.hpp"

namespace varlok {
namespace {

constexpr std::string_view mask = "***";

std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16));
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

// Where a URL spells a password: between the user's name and "@", and as the
// value of a "password" parameter. Offsets and lengths into the URL.
std::vector<std::pair<std::size_t, std::size_t>> passwordsIn(const std::string& url) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  // Callers check isPostgresUrl first, so "://" is there to be found.
  const std::size_t authority = url.find("://") + 3;
  const std::size_t query = url.find('?', authority);
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
  // The last "@" counts, so a password with a bare "@" in it is covered whole.
  const std::size_t at = url.rfind('@', authorityEnd);
  if (at != std::string::npos && at >= authority) {
    const std::size_t colon = url.find(':', authority);
    if (colon < at) places.emplace_back(colon + 1, at - colon - 1);
  }
  if (query != std::string::npos) {
    const std::size_t end = std::min(url.find('#', query), url.size());
    for (std::size_t start = query + 1; start < end;) {
      const std::size_t stop = std::min(url.find('&', start), end);
      const std::size_t equals = url.find('=', start);
      if (equals < stop && url.compare(start, equals - start, "password") == 0) {
        places.emplace_back(equals + 1, stop - equals - 1);
      }
      start = stop + 1;
    }
  }
  return places;
}

}  // namespace

bool isPostgresUrl(const std::string& database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Store> openStore(const std::string& database) {
  if (isPostgresUrl(database)) return openPostgresStore(database);
  return openSqliteStore(database);
}

std::string maskedDatabase(const std::string& database) {
  if (!isPostgresUrl(database)) return database;
  std::string masked = database;
  const auto places = passwordsIn(database);
  // Back to front, because a mask of another length shifts whatever follows it and would spoil the
  // later offsets.
  for (auto place = places.rbegin(); place != places.rend(); ++place) masked.replace(place->first, place->second, mask);
  return masked;
}

std::string hidingPassword(const std::string& database, std::string message) {
  if (!isPostgresUrl(database)) return message;
  for (const auto& [at, length] : passwordsIn(database)) {
    const std::string spelt = database.substr(at, length);
    // A message may quote the URL's spelling or the decoded password: "p%40s" is sought as "p@s"
    // too.
    for (const std::string& password : {spelt, percentDecoded(spelt)}) {
      // An empty password would match everywhere and the loop would insert masks without end.
      if (password.empty()) continue;
      // The search resumes after the mask, so a password such as "*" is not found again inside it.
      for (std::size_t found = message.find(password); found != std::string::npos;
           found = message.find(password, found + mask.size())) {
        message.replace(found, password.size(), mask);
      }
    }
  }
  return message;
}

}  // namespace varlok

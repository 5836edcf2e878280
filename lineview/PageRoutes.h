// The server's answer to a request for a page: its path and query read, the store asked only
// what that page needs, and the page, a short page of a problem (400 a bad query, 404 nothing
// of that name), the stylesheet or a run's report. No state of its own: the caller serialises
// the store's use.
#pragma once

#include <map>
#include <string>

#include "store/ResultsStore.h"

namespace lineview {

struct PageReply {
  int status = 200;
  std::string contentType;
  std::string body;
  // The policy the reply needs; a run's report, whose style is its own, allows that style alone
  // by its hash.
  std::string policy;
};

using QueryParameters = std::multimap<std::string, std::string>;

PageReply ReplyTo(store::ResultsStore& store, const std::string& path,
                  const QueryParameters& query);

// The policy of a run's report page: PagePolicy, but its inline style allowed by its SHA-256.
std::string ReportPolicy(const std::string& reportPage);

}  // namespace lineview

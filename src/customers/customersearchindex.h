#pragma once

#include "store/substringindex.h"

#include <QString>

#include <functional>

namespace fv::customers {

// A trigram index over each customer's searched text (code, document, state
// registration, name, nickname, city, as the context searches concatenate
// them), kept current by triggers on cp. It only narrows the rows a context
// search looks at: the search's own LIKE still decides, so results are the
// same with or without it. A full reload of cp drops the triggers (see the
// table update) and a VACUUM renumbers rows; the index is then rebuilt the
// next time a customer screen prepares it.
//
// Makes the index ready (building it when it is missing or stale); false when
// there is no cp table yet or the engine refused it, and searches go without.
// It also gives the connection a page cache the size of a large company's
// customer table: the searches read rows scattered over the file in name
// order, and without it every search decrypts them again.
bool prepareCustomerSearches(store::Database &db);

inline constexpr int kCustomerSearchCacheMiB = 64;

// Drops the index and its triggers (after a VACUUM).
void forgetCustomerSearchIndex(store::Database &db);

// Runs work that renumbers the customers' rows (VACUUM) with the index
// dropped before it and, when it was there, built again after it, so that a
// customer screen open meanwhile goes on searching with it.
void keepCustomerSearchIndexAcross(store::Database &db, const std::function<void()> &renumbering);

// The FTS5 query that finds rows containing the text, or empty when the index
// cannot narrow it (fewer than three characters).
using store::substringMatch;

} // namespace fv::customers

#pragma once

#include "store/substringindex.h"

#include <QString>

namespace fv::products {

// A trigram index over each product's searched text (code, description,
// reference, manufacturer's code, as the context search joins them), kept
// current by triggers on produto. It only narrows the rows a context search
// looks at: the search's own LIKE still decides, so results are the same with
// or without it. Entries are keyed by the product code through a small table
// of their own (produto_busca_codigo), never by produto's row numbers, which
// a VACUUM may change. A full reload of produto drops the triggers (see the
// table update); the index is then rebuilt the next time a product screen
// prepares it.
//
// Makes the index ready (building it when it is missing or stale); false when
// there is no produto table yet or the engine refused it, and searches go
// without. It also gives the connection a page cache that holds a large
// company's products: the searches read them in description order, scattered
// over the file, and without it every search decrypts them again.
bool prepareProductSearches(store::Database &db);

inline constexpr int kProductSearchCacheMiB = 64;

// Drops the index, its key table and its triggers.
void forgetProductSearchIndex(store::Database &db);

// The text the context search looks in, over a row of produto named `alias`:
// code, description, reference and manufacturer's code joined by a
// separator nobody types (the unit separator), so a match never spans two.
QString searchedText(const QString &alias);

// The FTS5 query that finds rows containing the text, or empty when the index
// cannot narrow it (fewer than three characters).
using store::substringMatch;

// The condition that keeps only the rows of produto `alias` the index lists
// for the bound match; the search's own LIKE must come with it.
QString narrowedByIndex(const QString &alias);

} // namespace fv::products

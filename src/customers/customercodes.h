#pragma once

namespace fv::presentation {
class QueryModel;
}

namespace fv::customers {

// The customer grids show the one-letter codes of `cp` as their words
// (person type, tax situation, main or dependent customer).
void showCustomerCodes(presentation::QueryModel &model);

} // namespace fv::customers

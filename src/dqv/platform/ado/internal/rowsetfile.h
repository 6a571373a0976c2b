#pragma once

// The XML form of a record set: a schema that describes the columns, then one element for each row with its values as
// attributes. A null is an attribute left out.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/ado/internal/rowset.h"

namespace dqv::ado {

/// Writes the rows with these numbers, each with what it has pending.
std::string WriteRowsetXml(const Rowset& rowset, const std::vector<std::size_t>& numbers);

/// Null for anything that is not a whole, well-formed rowset.
std::shared_ptr<Rowset> ReadRowsetXml(std::string_view xml);

}  // namespace dqv::ado

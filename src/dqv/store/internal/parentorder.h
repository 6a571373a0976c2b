#pragma once

#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

struct TreeLink {
  CString id;
  CString parentId;
};

/// The positions of `links` in an order in which each parent comes before its children, and which otherwise keeps the
/// given one. Of equal ids the first is the parent. One member of a cycle comes before its parent, which breaks it.
std::vector<std::size_t> ParentsFirst(const std::vector<TreeLink>& links);

}  // namespace dqv

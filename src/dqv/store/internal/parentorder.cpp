#include "dqv/store/internal/parentorder.h"

#include <algorithm>
#include <unordered_map>

namespace dqv {

std::vector<std::size_t> ParentsFirst(const std::vector<TreeLink>& links) {
  std::unordered_map<std::string_view, std::size_t> positionOfId;
  for (std::size_t at = 0; at < links.size(); ++at) {
    if (!links[at].id.IsEmpty()) positionOfId.emplace(links[at].id, at);
  }

  std::vector<std::size_t> order;
  std::vector<bool> isPlaced(links.size());
  for (std::size_t first = 0; first < links.size(); ++first) {
    // Climb to the nearest ancestor that has its place, then place the chain from the top.
    const auto chainStart = std::ssize(order);
    for (std::size_t at = first; !isPlaced[at];) {
      isPlaced[at] = true;
      order.push_back(at);
      if (const auto parent = positionOfId.find(links[at].parentId); parent != positionOfId.end()) at = parent->second;
    }
    std::reverse(order.begin() + chainStart, order.end());
  }
  return order;
}

}  // namespace dqv

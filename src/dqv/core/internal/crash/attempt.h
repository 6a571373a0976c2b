#pragma once

// In a damaged process any step may crash or hang. An attempt gives up on such a step, so that the next one still runs.

#include <chrono>

namespace dqv {

/// Makes the calling thread the one that attempts. From here on the process has two minutes to live, whatever happens,
/// and any other thread that crashes just stops.
void BeginAttempts();

void Attempt(void (*step)(const void* argument), const void* argument, std::chrono::seconds limit);

/// An abandoned step's destructors do not run. Attempts do not nest.
template <class Step>
void Attempt(Step step, std::chrono::seconds limit = std::chrono::seconds(20)) {
  Attempt([](const void* argument) { (*static_cast<const Step*>(argument))(); }, &step, limit);
}

}  // namespace dqv

#include "dqv/core/internal/crash/attempt.h"

#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <ctime>

#include "dqv/core/internal/crash/signals.h"
#include "dqv/core/internal/crash/threads.h"

namespace dqv {
namespace {

constexpr unsigned kSecondsToLive = 120;

std::atomic<pid_t> attemptingThread = 0;
std::atomic<sigjmp_buf*> wayOut = nullptr;
timer_t stepTimer;
bool hasStepTimer = false;

void OnFailure(int /*signal*/, siginfo_t* info, void* context) {
  if (gettid() != attemptingThread) StopThisThread(*static_cast<ucontext_t*>(context));
  if (sigjmp_buf* target = wayOut.exchange(nullptr)) siglongjmp(*target, 1);
  // A timer or another process may signal between two steps. A fault would only repeat itself.
  if (info->si_code > 0) EndProcess();
}

/// Zero stops the timer.
void SetStepTimer(std::chrono::seconds limit) {
  const itimerspec once{.it_interval = {}, .it_value = {.tv_sec = limit.count(), .tv_nsec = 0}};
  if (hasStepTimer) timer_settime(stepTimer, 0, &once, nullptr);
}

}  // namespace

void BeginAttempts() {
  std::signal(SIGALRM, SIG_DFL);
  alarm(kSecondsToLive);

  attemptingThread = gettid();
  sigset_t blocked;
  sigfillset(&blocked);
  sigdelset(&blocked, SIGALRM);
  for (const int signal : kFatalSignals) {
    InstallHandler(signal, OnFailure);
    sigdelset(&blocked, signal);
  }
  pthread_sigmask(SIG_SETMASK, &blocked, nullptr);

  // A step that runs out of time is made to look like one that crashed.
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGBUS;
  event._sigev_un._tid = attemptingThread;
  hasStepTimer = timer_create(CLOCK_MONOTONIC, &event, &stepTimer) == 0;
}

void Attempt(void (*step)(const void* argument), const void* argument, std::chrono::seconds limit) {
  sigjmp_buf target;
  if (sigsetjmp(target, 1) == 0) {
    wayOut = &target;
    SetStepTimer(limit);
    step(argument);
    wayOut = nullptr;
  }
  SetStepTimer({});
}

}  // namespace dqv

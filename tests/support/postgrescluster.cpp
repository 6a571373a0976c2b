/*
 * Starts PostgreSQL through a bash script and learns the port from its first line of output. The
 * script prints that line once the server's pid file reports it ready, then waits; when it exits
 * or gets SIGTERM, its trap stops the server and deletes the folder. Constructor and destructor
 * therefore deal with the shell alone.
 */
#include "support/postgrescluster.h"

#include <stdexcept>

#include "dqv/platform/ado/internal/connectionstring.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::test {
namespace {

// Prints the port once the server is ready. A port that is taken ends the server at once, and another is tried.
constexpr const char* kScript = R"sh(
  programs=(/usr/lib/postgresql/*/bin)
  PATH=${programs[-1]}:$PATH
  folder=$(mktemp -d /tmp/dqv-postgres-XXXXXX) && cd "$folder" || exit
  trap 'kill -QUIT $(jobs -p) 2>/dev/null; wait; rm -rf "$folder"' EXIT
  trap exit TERM INT HUP PIPE
  printf %s "$1" >password
  initdb data --username fleet --pwfile password --auth scram-sha-256 -E UTF8 --locale C --no-sync >log 2>&1 &&
    for attempt in {1..20}; do
      port=$((10000 + RANDOM % 20000))
      postgres -D data -h 127.0.0.1 -p $port -k '' -F >>log 2>&1 &
      while kill -0 $! 2>/dev/null; do
        if grep -qs '^ready' data/postmaster.pid; then
          echo $port
          wait
          exit
        fi
        sleep 0.05
      done
    done
  tail -n 5 log
)sh";

}  // namespace

PostgresCluster::PostgresCluster() {
  // `ChildProcess` asks for SIGKILL when its thread dies; `setpriv` changes that to SIGTERM, which
  // the script can trap to clean up.
  std::vector<std::string> command = {"setpriv", "--pdeathsig=TERM"};
  if (geteuid() == 0) command.insert(command.end(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  command.insert(command.end(), {"bash", "-c", kScript, "cluster", kPassword});
  shell_ = std::make_unique<ChildProcess>(command, "/");
  port_ = shell_->ReadLine();
  // When no server came up, the first line is text from the script, such as the tail of its log,
  // and `Wait` fetches the rest for the message.
  if (!IsDigits(port_)) throw std::runtime_error("no PostgreSQL: " + port_.Bytes() + '\n' + shell_->Wait().output);
}

PostgresCluster::~PostgresCluster() {
  shell_->Signal(SIGTERM);
  // Lets the trap finish; the destructor of `ChildProcess` would otherwise send SIGKILL at once
  // and the folder would stay behind.
  shell_->Wait();
}

CString PostgresCluster::ConnectionText(const CString& password) const {
  return Formatted(
      "Provider=MSDASQL.1; Driver={PostgreSQL Unicode}; Server=127.0.0.1; Port=%s; Initial Catalog=postgres; "
      "User ID=fleet; Password=%s; CommLog=0",
      port_, ado::QuoteConnectionValue(password));
}

}  // namespace dqv::test

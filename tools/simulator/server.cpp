#include "server.h"

#include <arpa/inet.h>
#include <microhttpd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace dqv::simulator {
namespace {

constexpr std::string_view kControl = "/control/";

std::string TakeText(char* text) {
  std::string copy = text != nullptr ? text : "";
  MHD_free(text);
  return copy;
}

void ReadHead(MHD_Connection* connection, const char* method, Request& request) {
  request.method = method;
  const auto addValue = [](void* to, MHD_ValueKind, const char* name, const char* value) {
    static_cast<Request*>(to)->values[name] = value != nullptr ? value : "";
    return MHD_YES;
  };
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, addValue, &request);
  char* password = nullptr;
  request.user = TakeText(MHD_basic_auth_get_username_password(connection, &password));
  request.password = TakeText(password);
}

/// The daemon does not watch a parked connection.
bool HasHungUp(MHD_Connection* connection) {
  char byte = 0;
  const int socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
  return recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

Reply Reply::Text(std::string body, const char* contentType) {
  Reply reply;
  reply.body = std::move(body);
  reply.contentType = contentType;
  return reply;
}

Reply Reply::Status(unsigned status) {
  Reply reply;
  reply.status = status;
  return reply;
}

Reply Reply::Streamed(std::uint64_t length, Stream stream) {
  Reply reply;
  reply.length = length;
  reply.stream = std::move(stream);
  return reply;
}

struct Server::Callbacks {
  struct Exchange {
    Server& server;
    MHD_Connection* connection;
    Request request{};
    Reply reply{};
    bool isNoted = false;
  };

  static void* OnBegin(void* server, const char* target, MHD_Connection* connection) {
    auto* exchange = new Exchange{*static_cast<Server*>(server), connection};
    exchange->request.target = target;
    return exchange;
  }

  static void OnEnd(void*, MHD_Connection*, void** exchange, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(std::exchange(*exchange, nullptr));
  }

  /// Called once for the head, once for each piece of the body, and then until it answers.
  static MHD_Result OnRequest(void*, MHD_Connection* connection, const char* path, const char* method, const char*,
                              const char* piece, std::size_t* pieceSize, void** state) {
    Exchange& exchange = *static_cast<Exchange*>(*state);
    if (exchange.request.method.empty()) {
      ReadHead(connection, method, exchange.request);
      return MHD_YES;
    }
    if (*pieceSize != 0) {
      exchange.request.body.append(piece, std::exchange(*pieceSize, 0));
      return MHD_YES;
    }
    if (exchange.reply.status == 0 && HasHungUp(connection)) return MHD_NO;
    // Only now, so that a request in the journal has met the state that it was served from.
    if (!std::exchange(exchange.isNoted, true)) exchange.server.Note(exchange.request);
    exchange.reply = exchange.server.Answer(path, exchange.request);
    if (exchange.reply.status != 0) return Send(exchange);
    exchange.server.Park(connection);
    return MHD_YES;
  }

  static MHD_Result Send(Exchange& exchange) {
    constexpr std::size_t kBlockSize = 256 << 10;
    Reply& reply = exchange.reply;
    MHD_Response* response =
        reply.stream ? MHD_create_response_from_callback(reply.length, kBlockSize, OnStream, &exchange, nullptr)
                     : MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    const MHD_Result result = MHD_queue_response(exchange.connection, reply.status, response);
    MHD_destroy_response(response);
    return result;
  }

  static ssize_t OnStream(void* state, std::uint64_t position, char* buffer, std::size_t size) {
    Exchange& exchange = *static_cast<Exchange*>(state);
    const std::ptrdiff_t count = exchange.reply.stream(position, {buffer, size});
    if (count == Reply::kBreak || (count == 0 && HasHungUp(exchange.connection))) {
      return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    if (count == 0) exchange.server.Park(exchange.connection);
    return count;
  }
};

Server::Server(int port) {
  constexpr unsigned kMostConnections = 20'000;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  daemon_ = MHD_start_daemon(MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, ntohs(address.sin_port), nullptr, nullptr,  //
                             Callbacks::OnRequest, nullptr,                                                        //
                             MHD_OPTION_SOCK_ADDR, &address,                                                       //
                             MHD_OPTION_CONNECTION_LIMIT, kMostConnections,                                        //
                             MHD_OPTION_URI_LOG_CALLBACK, Callbacks::OnBegin, this,                                //
                             MHD_OPTION_NOTIFY_COMPLETED, Callbacks::OnEnd, nullptr, MHD_OPTION_END);
  if (daemon_ == nullptr) throw std::runtime_error("cannot listen on port " + std::to_string(port));

  Route("/control/journal", [this](const Request&) {
    std::string text;
    for (const std::string& line : journal_) text += line + '\n';
    return Reply::Text(text);
  });
}

int Server::Port() const { return MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port; }

void Server::Run() {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kTick(1000);
  for (Clock::time_point nextTick;; MHD_run_wait(daemon_, kTick.count())) {
    if (!std::exchange(hasChanged_, false) && Clock::now() < nextTick) continue;
    nextTick = Clock::now() + kTick;
    for (MHD_Connection* connection : std::exchange(parked_, {})) MHD_resume_connection(connection);
  }
}

Reply Server::Answer(const std::string& path, const Request& request) {
  hasChanged_ = hasChanged_ || path.starts_with(kControl);
  const auto route = routes_.find(path);
  return route != routes_.end() ? route->second(request) : Reply::Status(MHD_HTTP_NOT_FOUND);
}

void Server::Note(const Request& request) {
  constexpr std::size_t kMostLines = 10'000;
  if (request.target.starts_with(kControl)) return;
  journal_.push_back(request.method + ' ' + request.target);
  if (journal_.size() > kMostLines) journal_.pop_front();
}

void Server::Park(MHD_Connection* connection) {
  MHD_suspend_connection(connection);
  parked_.push_back(connection);
}

}  // namespace dqv::simulator

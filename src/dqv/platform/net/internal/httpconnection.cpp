#include "dqv/platform/net/internal/httpconnection.h"

#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "dqv/platform/net/internal/url.h"

namespace dqv {

using Clock = std::chrono::steady_clock;

namespace {

/// Made as the library loads, never on first use: the TLS library registers its clean-up for the process's exit as it
/// is set up, and that clean-up must run after every static of a client, which may still send as it is destroyed.
const bool isCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

/// A multi handle is closed through a handle of libcurl's own, which sets SIGPIPE to be ignored around that work unless
/// a handle added without a share of connections has told it not to, and exchanges always share theirs. Ignoring a
/// signal walks every thread of the process under one lock, so with a fleet's thousands of threads a change for each
/// exchange stalls the whole process. This tells a new multi handle once, with a handle that goes in and out at once;
/// a multi handle it could not tell must never be used.
bool LeavesSignalsAlone(CURLM* multi) {
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  return easy != nullptr && curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_multi_add_handle(multi, easy.get()) == CURLM_OK &&
         curl_multi_remove_handle(multi, easy.get()) == CURLM_OK;
}

/// Multi handles between exchanges, for all connections of the process. Making one for each exchange would cost a
/// fleet a good deal of processor time, and keeping one in each connection would cost it two descriptors a recorder.
/// So a few spares are kept, in proportion to the connections that may need them.
class SpareMultis {
 public:
  static SpareMultis& Get() { return *Instance(); }

  void ConnectionMade() {
    const MutexLock lock(mutex_);
    ++connections_;
  }
  void ConnectionEnded() {
    std::vector<CurlMulti> surplus;
    const MutexLock lock(mutex_);
    --connections_;
    while (spares_.size() > MostSpares()) surplus.push_back(Pop());
  }

  /// Null when the system has no descriptor or memory for another.
  CurlMulti Take() {
    {
      const MutexLock lock(mutex_);
      if (!spares_.empty()) return Pop();
    }
    CurlMulti multi(curl_multi_init());
    // Short of descriptors, libcurl hands out a handle that cannot be woken, and so could not be cancelled. It is told
    // first, since closing it is what a shortage would do ever more often.
    if (multi != nullptr && (!LeavesSignalsAlone(multi.get()) || curl_multi_wakeup(multi.get()) != CURLM_OK)) {
      multi.reset();
    }
    return multi;
  }
  /// The handle holds no transfer.
  void Give(CurlMulti multi) {
    const MutexLock lock(mutex_);
    if (spares_.size() < MostSpares()) spares_.push_back(std::move(multi));
  }

 private:
  static SpareMultis*& Instance() {
    // A child of `fork` begins with none: another thread may have held the lock, and the spares are the parent's.
    static SpareMultis* instance = [] {
      pthread_atfork(nullptr, nullptr, [] { Instance() = new SpareMultis; });
      return new SpareMultis;
    }();
    return instance;
  }

  std::size_t MostSpares() const REQUIRES(mutex_) {
    constexpr std::size_t kMostSpares = 16;
    constexpr std::size_t kConnectionsForEach = 16;
    return std::min(kMostSpares, connections_ / kConnectionsForEach);
  }

  CurlMulti Pop() REQUIRES(mutex_) {
    CurlMulti multi = std::move(spares_.back());
    spares_.pop_back();
    return multi;
  }

  Mutex mutex_;
  std::vector<CurlMulti> spares_ GUARDED_BY(mutex_);
  std::size_t connections_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

/// One request as libcurl sees it, and the reply that grows from its callbacks.
class HttpConnection::Transfer {
 public:
  explicit Transfer(const HttpRequest& request) : request_(request) {
    if (easy_ == nullptr) return;
    SetAddress();
    SetHeaders();
    SetCallbacks();
    if (request.upload) SetUpload();
    if (!IsRepeatable()) SetSentOnce();
  }

  CURL* Handle() const { return easy_.get(); }
  Clock::time_point Deadline() const { return lastProgress_ + request_.timeouts.silence; }

  HttpReply Finish(CURLcode result) {
    HttpReply reply;
    reply.status = Status();
    if (result == CURLE_OK) {
      reply.outcome = HttpOutcome::Complete;
      reply.body = std::move(body_);
    } else if (isTooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
      reply.outcome = HttpOutcome::TooLarge;
    } else if (hasNoSocket_ || hasThrown_ || result == CURLE_OUT_OF_MEMORY) {
      reply.outcome = HttpOutcome::NoResources;
    } else {
      reply.outcome = reply.status == 0 ? HttpOutcome::NoAnswer : HttpOutcome::Broken;
      const long systemError = result == CURLE_OPERATION_TIMEDOUT ? ETIMEDOUT : Info<long>(CURLINFO_OS_ERRNO);
      reply.error = systemError != 0 ? static_cast<int>(systemError) : static_cast<int>(result);
    }
    return reply;
  }

 private:
  template <class Value>
  void Set(CURLoption option, Value value) {
    curl_easy_setopt(easy_.get(), option, value);
  }

  template <class Value>
  Value Info(CURLINFO name) const {
    Value value{};
    curl_easy_getinfo(easy_.get(), name, &value);
    return value;
  }

  int Status() const { return static_cast<int>(Info<long>(CURLINFO_RESPONSE_CODE)); }

  void SetAddress() {
    constexpr long kMostRedirects = 10;
    Set(CURLOPT_URL, (request_.origin + EncodeTarget(request_.target)).c_str());
    Set(CURLOPT_PATH_AS_IS, 1L);
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_PROXY, "");
    Set(CURLOPT_FOLLOWLOCATION, request_.followsRedirects ? 1L : 0L);
    Set(CURLOPT_MAXREDIRS, kMostRedirects);
    Set(CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeouts.total.count()));
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_QUICK_EXIT, 1L);  // Else a cancelled request would still wait for the name server.
  }

  void SetHeaders() {
    for (const Utf8Text& header : request_.headers) AddHeader(header.c_str());
    AddHeader("Expect:");
    Set(CURLOPT_HTTPHEADER, headers_.get());
    if (request_.user.empty() && request_.password.empty()) return;
    Set(CURLOPT_USERNAME, request_.user.c_str());
    Set(CURLOPT_PASSWORD, request_.password.c_str());
  }

  void AddHeader(const char* header) {
    curl_slist* list = curl_slist_append(headers_.get(), header);
    if (headers_ == nullptr) headers_.reset(list);
  }

  void SetCallbacks() {
    constexpr long kStreamBufferSize = 256 << 10;
    if (request_.receive) Set(CURLOPT_BUFFERSIZE, kStreamBufferSize);
    // Refuses an announced length at once. libcurl applies it to replies of any status, so error pages are bound too.
    if (!request_.receive) Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.bodyLimit));
    Set(CURLOPT_WRITEFUNCTION, OnBody);
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    Set(CURLOPT_OPENSOCKETDATA, this);
  }

  bool IsRepeatable() const { return request_.isRepeatable && !request_.upload; }

  /// It must never let a request go out twice: libcurl sends a request again, unasked, only when the connection that
  /// it reused dies before any answer, and that may be after the server has read it. On a new connection it never does.
  void SetSentOnce() {
    Set(CURLOPT_FRESH_CONNECT, 1L);
    // Else the client would hold a second connection beside the one that it keeps for its repeatable requests.
    Set(CURLOPT_FORBID_REUSE, 1L);
  }

  void SetUpload() {
    Set(CURLOPT_POST, 1L);
    Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.upload->size));
    Set(CURLOPT_READFUNCTION, OnRead);
    Set(CURLOPT_READDATA, this);
    Set(CURLOPT_SEEKFUNCTION, OnSeek);
    Set(CURLOPT_SEEKDATA, this);
  }

  bool Receive(std::string_view bytes) {
    if (request_.receive && Status() / 100 == 2) {
      return request_.receive(bytes, Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T));
    }
    if (bytes.size() > request_.bodyLimit - body_.size()) {
      isTooLarge_ = true;
      return false;
    }
    // One allocation for an announced length, which the limit has already bounded.
    const auto length = static_cast<std::uint64_t>(Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T));
    if (body_.empty() && length <= request_.bodyLimit) body_.reserve(static_cast<std::size_t>(length));
    body_ += bytes;
    return true;
  }

  /// libcurl is C: an exception must not pass through it.
  template <class Work>
  bool Guarded(const Work& work) {
    try {
      return work();
    } catch (...) {
      hasThrown_ = true;
      return false;
    }
  }

  static std::size_t OnBody(char* bytes, std::size_t /*one*/, std::size_t size, Transfer* self) {
    const bool isTaken = self->Guarded([&] { return self->Receive({bytes, size}); });
    self->lastProgress_ = Clock::now();  // Taken afterwards: a slow disk on this side is no silence of the server.
    return isTaken ? size : CURL_WRITEFUNC_ERROR;
  }

  static std::size_t OnRead(char* buffer, std::size_t /*one*/, std::size_t size, Transfer* self) {
    const HttpUpload& upload = *self->request_.upload;
    if (self->uploaded_ == upload.size) return 0;
    std::size_t count = 0;
    self->Guarded([&] {
      count = upload.read(self->uploaded_, {buffer, std::min(size, upload.size - self->uploaded_)});
      return true;
    });
    self->uploaded_ += count;
    self->lastProgress_ = Clock::now();
    return count != 0 ? count : CURL_READFUNC_ABORT;
  }

  /// libcurl rewinds a body only to send it again, which an upload never is: it fails instead.
  static int OnSeek(Transfer* self, curl_off_t position, int /*fromStart*/) {
    return position == static_cast<curl_off_t>(self->uploaded_) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  }

  static curl_socket_t OnOpenSocket(Transfer* self, curlsocktype /*purpose*/, curl_sockaddr* address) {
    const int descriptor = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    self->hasNoSocket_ = descriptor < 0 && (errno == EMFILE || errno == ENFILE);
    return descriptor;
  }

  const HttpRequest& request_;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_{nullptr, curl_slist_free_all};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_{curl_easy_init(), curl_easy_cleanup};
  std::string body_;
  std::uint64_t uploaded_ = 0;
  Clock::time_point lastProgress_ = Clock::now();
  bool hasNoSocket_ = false;
  bool isTooLarge_ = false;
  bool hasThrown_ = false;
};

HttpConnection::HttpConnection() { SpareMultis::Get().ConnectionMade(); }

HttpConnection::~HttpConnection() { SpareMultis::Get().ConnectionEnded(); }

bool HttpConnection::Share(CURL* easy) {
  // The share, too, is closed through a handle of libcurl's own, which learns to leave signals alone from each handle
  // added with the share. So it must never be made before an exchange that will be added.
  if (share_ == nullptr && isCurlReady) {
    share_.reset(curl_share_init());
    // One exchange at a time uses the share, so it needs no lock.
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
      if (share_ != nullptr && curl_share_setopt(share_.get(), CURLSHOPT_SHARE, data) != CURLSHE_OK) share_.reset();
    }
  }
  return share_ != nullptr && curl_easy_setopt(easy, CURLOPT_SHARE, share_.get()) == CURLE_OK;
}

HttpReply HttpConnection::Exchange(const HttpRequest& request) {
  Transfer transfer(request);
  if (transfer.Handle() == nullptr) return transfer.Finish(CURLE_OUT_OF_MEMORY);
  CurlMulti multi = StartExchange();
  if (multi == nullptr || !Share(transfer.Handle()) ||
      curl_multi_add_handle(multi.get(), transfer.Handle()) != CURLM_OK) {
    HttpReply reply = transfer.Finish(isCancelled_ ? CURLE_ABORTED_BY_CALLBACK : CURLE_OUT_OF_MEMORY);
    if (isCancelled_) reply.outcome = HttpOutcome::Cancelled;
    EndExchange(std::move(multi));
    return reply;
  }
  HttpReply reply = transfer.Finish(Run(multi.get(), transfer));
  // Hands the socket back to the share, where it outlives the multi handle.
  curl_multi_remove_handle(multi.get(), transfer.Handle());
  EndExchange(std::move(multi));
  if (isCancelled_ && reply.outcome != HttpOutcome::Complete) reply.outcome = HttpOutcome::Cancelled;
  return reply;
}

void HttpConnection::Cancel() {
  isCancelled_ = true;
  const MutexLock lock(mutex_);
  if (running_ != nullptr) curl_multi_wakeup(running_);
}

CurlMulti HttpConnection::StartExchange() {
  CurlMulti multi = SpareMultis::Get().Take();
  const MutexLock lock(mutex_);
  if (isCancelled_ && multi != nullptr) {
    SpareMultis::Get().Give(std::move(multi));
    return nullptr;
  }
  running_ = multi.get();
  return multi;
}

void HttpConnection::EndExchange(CurlMulti multi) {
  {
    const MutexLock lock(mutex_);
    running_ = nullptr;
  }
  if (multi != nullptr) SpareMultis::Get().Give(std::move(multi));
}

CURLcode HttpConnection::Run(CURLM* multi, Transfer& transfer) {
  while (!isCancelled_) {
    int count = 0;
    if (curl_multi_perform(multi, &count) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    if (const CURLMsg* end = curl_multi_info_read(multi, &count)) return end->data.result;

    const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer.Deadline() - Clock::now()).count();
    if (left <= 0) return CURLE_OPERATION_TIMEDOUT;
    const int wait = static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
    if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  }
  return CURLE_ABORTED_BY_CALLBACK;
}

}  // namespace dqv

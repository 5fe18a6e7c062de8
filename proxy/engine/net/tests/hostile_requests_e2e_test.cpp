// The real program against browsers that misbehave: requests it must refuse, a request for
// its own address, and connections that never finish their request header.
#include "support/loopback_client.h"
#include "support/proxy_road_fixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <vector>

namespace ql::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string kRefused = "HTTP/1.0 400 Invalid request\r\n";

// True once the proxy has ended the connection (end of file or reset).
bool EndedByProxy(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0)
    return false;
  char piece[4096];
  return ::recv(fd, piece, sizeof piece, MSG_DONTWAIT) <= 0;
}

// Each hostile request gets its refusal at once and never reaches the origin; a request for
// the proxy's own address and port goes round once and ends with the refusal; the program
// stays up, answers an ordinary request afterwards and holds no more descriptors than before.
TEST_F(ProxyRoadTest, HostileRequestsGetCleanErrorsAndTheProxyStaysUp) {
  ScriptedOrigin origin(
      [](const std::string &) { return OriginReply{HttpResponse("200 OK", "text/plain", "fine")}; });
  StartProxy();
  const std::string host = "http://origin.test:" + std::to_string(origin.Port());
  const std::vector<std::string> hostile = {
      "GET " + host + "/" + std::string(100 * 1024, 'a') + " HTTP/1.0\r\n\r\n",
      "GET " + host + "/ HTTP/1.0\r\nX-Long: " + std::string(100 * 1024, 'b') + "\r\n\r\n",
      "GET " + host + "/a\0b HTTP/1.0\r\n\r\n"s,
      "GET " + host + "/ HTTP/1.0\r\nX-Nul: a\0b\r\n\r\n"s,
      "\0\0\0\0\0\0"s,
      "CONNECT origin.test:443 HTTP/1.0\r\n\r\n",
      "PUT " + host + "/ HTTP/1.0\r\nContent-Length: 2\r\n\r\nhi",
      "DELETE " + host + "/ HTTP/1.0\r\n\r\n",
      "OPTIONS * HTTP/1.0\r\n\r\n",
      "GET http://user:password@origin.test:" + std::to_string(origin.Port()) + "/ HTTP/1.0\r\n\r\n",
      "GET http://[::1]:" + std::to_string(origin.Port()) + "/ HTTP/1.0\r\n\r\n",
      "GET http://::1/ HTTP/1.0\r\n\r\n",
      "GET http://fe80::1:8080/ HTTP/1.0\r\n\r\n",
      "GET http://origin.test:0/ HTTP/1.0\r\n\r\n",
      "GET http://origin.test:65536/ HTTP/1.0\r\n\r\n",
      "GET http://origin.test:80x/ HTTP/1.0\r\n\r\n",
      "POST " + host + "/ HTTP/1.0\r\nContent-Length: 3\r\nContent-Length: 300\r\n\r\nabc",
      // A blank before the colon: the origin would get the POST without its data.
      "POST " + host + "/ HTTP/1.0\r\nContent-Length : 3\r\n\r\nabc",
      "POST " + host + "/ HTTP/1.0\r\nTransfer-Encoding : chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
      // A method is the whole first word.
      "POSTAL " + host + "/ HTTP/1.0\r\n\r\n",
      "GETAWAY " + host + "/ HTTP/1.0\r\n\r\n",
      "GET " + host + "/ HTTP/1.0\r\nHost origin.test\r\n\r\n",
  };
  const int descriptors = OpenDescriptors(proxy.ProcessId());
  for (const std::string &request : hostile) {
    const std::string answer = Exchange(proxy.Port(), request, 5000);
    EXPECT_TRUE(answer.starts_with(kRefused)) << request.substr(0, 60) << " -> " << answer.substr(0, 60);
  }
  // A version the proxy does not speak is refused as such, at the end of the request line.
  EXPECT_EQ(Exchange(proxy.Port(), "GET " + host + "/ HTTP/9.9\r\n", 5000),
            "HTTP/1.0 505 HTTP Version Not Supported\r\nAllow: GET POST\r\n\r\n");
  EXPECT_EQ(origin.RequestCount(), 0u);

  for (const std::string &self : {"http://127.0.0.1:" + std::to_string(proxy.Port()) + "/x",
                                  "http://origin.test:" + std::to_string(proxy.Port()) + "/y"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = Get(self);
    EXPECT_TRUE(answer.starts_with(kRefused)) << self << " -> " << answer.substr(0, 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }

  ASSERT_TRUE(proxy.Running());
  EXPECT_EQ(Get(host + "/after"), HttpResponse("200 OK", "text/plain", "fine"));
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(proxy.ProcessId()) <= descriptors; }))
      << OpenDescriptors(proxy.ProcessId()) << " descriptors open, " << descriptors << " before";
}

// A request line that ends without an HTTP version is refused as soon as it ends, not at the
// header deadline (real time here).
TEST_F(ProxyRoadTest, ARequestLineWithoutAVersionIsRefusedAtItsEnd) {
  proxy.Hooks()["TIMER_SCALE"] = "1";
  StartProxy();
  for (const std::string &line : {"GET /\r\n"s, "GET http://origin.test/x\r\n"s}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = Exchange(proxy.Port(), line, 20000);
    EXPECT_TRUE(answer.starts_with(kRefused)) << line << " -> " << answer.substr(0, 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  }
}

// Connections that do not complete their request header within the deadline (60 s, run here
// at a hundredth) are closed, whether they sent nothing or keep sending a byte at a time; a
// request whose header came in time keeps its connection for as long as its answer takes.
TEST_F(ProxyRoadTest, HalfRequestsAreClosedAtTheHeaderDeadline) {
  ScriptedOrigin origin([](const std::string &) {
    OriginReply reply{HttpResponse("200 OK", "text/plain", std::string(2000, 's'))};
    reply.chunkSize = 1000;
    reply.pause = 500ms;
    return reply;
  });
  StartProxy();
  const int descriptors = OpenDescriptors(proxy.ProcessId());

  auto served = std::async(std::launch::async, [&] {
    ClientScript script;
    script.pieces = {"GET " + Url(origin, "/slow") + " HTTP/1.0\r\n", "\r\n"};
    script.pause = 300ms;
    auto client = StartClient(static_cast<std::uint16_t>(proxy.Port()), script);
    return client.get().received;
  });

  std::vector<int> idle;
  for (int i = 0; i < 200; ++i)
    idle.push_back(ConnectLoopback(proxy.Port()));
  const int trickling = ConnectLoopback(proxy.Port());
  ASSERT_GE(trickling, 0);
  const std::string part = "GET " + Url(origin, "/never") + " HTTP/1.0\r\nX-Slow: ";
  bool trickleEnded = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (std::size_t at = 0; !trickleEnded && std::chrono::steady_clock::now() < deadline; ++at) {
    const char byte = at < part.size() ? part[at] : 'z';
    ::send(trickling, &byte, 1, MSG_NOSIGNAL);
    QThread::msleep(50);
    trickleEnded = EndedByProxy(trickling);
  }
  EXPECT_TRUE(trickleEnded);
  EXPECT_TRUE(WaitFor([&] {
    for (int fd : idle)
      if (fd >= 0 && !EndedByProxy(fd))
        return false;
    return true;
  }));
  for (int fd : idle)
    ::close(fd);
  ::close(trickling);

  EXPECT_EQ(served.get(), HttpResponse("200 OK", "text/plain", std::string(2000, 's')));
  EXPECT_EQ(origin.RequestCount(), 1u);
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(proxy.ProcessId()) <= descriptors; }))
      << OpenDescriptors(proxy.ProcessId()) << " descriptors open, " << descriptors << " before";
}

} // namespace
} // namespace ql::test

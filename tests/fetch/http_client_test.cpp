// The client's behaviour against well-formed and oddly-formed servers: events
// and their order, the request text, headers, pieces, relocation, Cancel,
// handlers that raise, and destruction.
#include "fetch/http_client.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/fetch/client_fixture.h"

namespace vexo::testing {
namespace {

const char kRequest[] =
    "GET /page?q=1 HTTP/1.0\r\n"
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible)\r\n"
    "Host: 127.0.0.1\r\n"
    "Pragma: no-cache\r\n"
    "\r\n";

using EventsTest = ClientTest;

TEST_F(EventsTest, FullGetRaisesEveryEventInOrder) {
  TestHttpServer server([](const std::string&) {
    return Script()
        .Send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n")
        .Pause(5)
        .Send("<p>one</p>")
        .Pause(5)
        .Send("<p>two</p>")
        .Close();
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url("/page?q=1")));

  const std::vector<std::string> expected = {
      "State:Starting",
      "State:Resolving",
      "State:Resolved",
      "State:Connected",
      "SessionConnected",
      "State:ReadingHeader",
      "RequestHeaderBegin",
      "Command:GET /page?q=1 HTTP/1.0",
      "Command:Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*",
      "Command:User-Agent: Mozilla/3.0 (compatible)",
      "Command:Host: 127.0.0.1",
      "Command:Pragma: no-cache",
      "RequestHeaderEnd",
      "Command:",
      "HeaderBegin",
      "HeaderData",
      "HeaderData",
      "State:ReadingBody",
      "HeaderEnd",
      "DocBegin",
      "DocData",
      "DocData",
      "DocEnd",
      "State:Idle",
      "Done",
  };
  EXPECT_EQ(r.events, expected);
  EXPECT_EQ(r.body, "<p>one</p><p>two</p>");
  EXPECT_EQ(r.done_error, 0);
  EXPECT_EQ(r.done_type, RequestType::Get);
  EXPECT_EQ(c.StatusCode(), 200);
  EXPECT_EQ(c.ContentType(), "text/html");
  EXPECT_EQ(c.ReceivedCount(), 20);
  EXPECT_EQ(c.State(), HttpClientState::Idle);
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0], kRequest);
}

TEST_F(EventsTest, RequestCarriesOptionalLinesInTheirOrder) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  SetConnectToMap("www.site.cn=127.0.0.1:" + std::to_string(server.Port()));
  HttpClient c;
  ClientRecorder r;
  r.Attach(c);
  c.URL = "http://joe:s3cret@www.site.cn:8080/a b#frag";
  c.Sender = "me@here";
  c.Reference = "http://ref/";
  c.Cookie = "k=v";
  c.ModifiedSince = 1000000000;  // 2001-09-09 01:46:40 UTC, a Sunday
  c.ContentRangeBegin = "10";
  c.OnCommand = [](HttpClient&, Bytes& line) {
    if (line.rfind("Cookie:", 0) == 0) line.clear();  // a handler may drop a line
  };
  c.StartGet();
  ASSERT_TRUE(Finish(r));
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0],
            "GET /a b#frag HTTP/1.0\r\n"
            "From: me@here\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
            "Referer: http://ref/\r\n"
            "User-Agent: Mozilla/3.0 (compatible)\r\n"
            "Host: www.site.cn\r\n"
            "If-Modified-Since: Sun, 09 Sep 2001 01:46:40 GMT\r\n"
            "Authorization: Basic am9lOnMzY3JldA==\r\n"
            "Range: bytes=10-\r\n"
            "\r\n");
  EXPECT_TRUE(c.ContentRangeBegin.empty());
  EXPECT_EQ(c.Location(), "http://joe:s3cret@www.site.cn:8080/a b#frag");
}

TEST_F(EventsTest, ExtraHeaderLinesComeLastAndLinesWithLineBreaksAreLeftOut) {
  TestHttpServer server(
      [](const std::string&) { return Reply("HTTP/1.0 304 Not Modified", "", ""); });
  HttpClient c;
  ClientRecorder r;
  c.ExtraHeaders = {"If-None-Match: \"v1\"", "X-Bad: a\r\nHost: evil", "",
                    "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT"};
  ASSERT_TRUE(GetFrom(c, r, server.Url("/p")));
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0],
            "GET /p HTTP/1.0\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible)\r\n"
            "Host: 127.0.0.1\r\n"
            "Pragma: no-cache\r\n"
            "If-None-Match: \"v1\"\r\n"
            "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
            "\r\n");
  EXPECT_EQ(c.StatusCode(), 304);
  EXPECT_EQ(r.done_error, 0) << "a 304 ends the request normally";
  EXPECT_TRUE(r.pieces.empty());
}

TEST_F(EventsTest, HeaderAndBodyInOneReadGiveOnePieceAfterHeaderEnd) {
  TestHttpServer server([](const std::string&) {
    return Reply("HTTP/1.1 200 OK", "Content-Length: 11\r\n", "hello world");
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  ASSERT_EQ(r.pieces, std::vector<std::string>{"hello world"});
  const auto end = std::find(r.events.begin(), r.events.end(), "HeaderEnd");
  const auto data = std::find(r.events.begin(), r.events.end(), "DocData");
  EXPECT_LT(end, data);
  EXPECT_EQ(c.ContentLength(), 11);
  EXPECT_TRUE(r.pieces_zero_terminated);
}

TEST_F(EventsTest, BareLineFeedsEndHeaderLinesToo) {
  TestHttpServer server([](const std::string&) {
    return Script()
        .Send("HTTP/1.0 200 OK\nContent-Type: Text/HTML; Charset=GB2312\n\nbody")
        .Close();
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  EXPECT_EQ(c.StatusCode(), 200);
  EXPECT_EQ(c.ContentType(), "text/html; charset=gb2312");
  EXPECT_EQ(c.ReceivedHeaderLines(),
            (StringList{"HTTP/1.0 200 OK", "Content-Type: Text/HTML; Charset=GB2312"}));
  EXPECT_EQ(r.body, "body");
}

TEST_F(EventsTest, ErrorStatusClosesTheConnectionAtOnce) {
  TestHttpServer server([](const std::string&) {
    return Script().Send("HTTP/1.0 404 Not Found\r\n").Pause(100000);  // then silent
  });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  c.StartGet();
  ASSERT_TRUE(Finish(r, 2000));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, 0);
  EXPECT_EQ(c.StatusCode(), 404);
  EXPECT_EQ(r.Count("DocData"), 0);
  EXPECT_TRUE(RunUntil([&] { return server.ClosedByClient() == 1; }, 1000));
}

TEST_F(EventsTest, HeaderLinesAreActedOnByName) {
  TestHttpServer server([](const std::string&) {
    return Reply("HTTP/1.0 206 Partial",
                 "content-LENGTH:   42\r\n"
                 "Content-Range: bytes 5-9/100\r\n"
                 "Accept-Ranges: bytes\r\n"
                 "WWW-Authenticate: Basic realm=x\r\n"
                 "Set-Cookie: a=b\r\n"
                 "X-Other: kept\r\n"
                 "no colon here\r\n",
                 "");
  });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  std::vector<Bytes> cookies;
  c.OnCookie = [&](HttpClient&, const Bytes& data, bool& accept) {
    EXPECT_TRUE(accept);
    cookies.push_back(data);
  };
  c.StartGet();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(c.StatusCode(), 206);
  EXPECT_EQ(c.ContentLength(), 42);
  EXPECT_EQ(c.ContentRangeBegin, "5");
  EXPECT_EQ(c.ContentRangeEnd, "9");
  EXPECT_EQ(c.AcceptRanges(), "bytes");
  EXPECT_EQ(c.AuthChallenges(), StringList{"Basic realm=x"});
  EXPECT_EQ(cookies, std::vector<Bytes>{"a=b"});
  EXPECT_EQ(c.ReceivedHeaderLines().size(), 8u);
  EXPECT_EQ(r.Count("HeaderData"), 8);
  EXPECT_EQ(r.Count("DocBegin"), 0);  // no body: no document events
}

TEST_F(EventsTest, PagesStartingWithHtmlHaveNoHeader) {
  for (const char* first : {"<HTML><body>x", "<hTmL>", "<Html>\t"}) {
    SCOPED_TRACE(first);
    TestHttpServer server([&](const std::string&) {
      return Script().Send(std::string(first) + "\r\nline two\nline three\r\ntail").Close();
    });
    HttpClient c;
    ClientRecorder r;
    ASSERT_TRUE(GetFrom(c, r, server.Url()));
    EXPECT_EQ(c.StatusCode(), 0);
    EXPECT_EQ(c.ContentType(), "text/html");
    EXPECT_TRUE(c.ReceivedHeaderLines().empty());
    EXPECT_EQ(r.pieces, (std::vector<std::string>{first, "line two", "line three", "tail"}));
    EXPECT_EQ(r.done_error, 0);
    EXPECT_TRUE(r.pieces_zero_terminated);
  }
}

TEST_F(EventsTest, HtmlFirstLineKeepsAContentTypeAlreadySeen) {
  TestHttpServer server([](const std::string&) {
    return Script().Send("Content-Type: text/plain\r\n<html>\r\n").Close();
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  EXPECT_EQ(c.ContentType(), "text/plain");
  EXPECT_EQ(r.pieces, std::vector<std::string>{"<html>"});
}

TEST_F(EventsTest, AcceptAndCloseEndsWithStatusZeroAndNoDocument) {
  TestHttpServer server([](const std::string&) { return Script().Close(); },
                        TestHttpServer::Start::kOnAccept);
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, 0);
  EXPECT_EQ(c.StatusCode(), 0);
  EXPECT_EQ(r.Count("DocBegin") + r.Count("DocData") + r.Count("DocEnd"), 0);
}

TEST_F(EventsTest, DottedAddressConnectsBeforeStartGetReturns) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  c.StartGet();
  EXPECT_EQ(c.State(), HttpClientState::Resolved);
  EXPECT_EQ(c.Socket().State(), SocketState::sockConnecting);
  EXPECT_EQ(c.Socket().DnsResult, "127.0.0.1");
  ASSERT_TRUE(Finish(r));
}

TEST_F(EventsTest, HostNamesAreLookedUpFromTheLoop) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, "http://localhost:" + std::to_string(server.Port()) + "/");
  c.StartGet();
  EXPECT_EQ(c.State(), HttpClientState::Resolving);
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(c.StatusCode(), 200);
  EXPECT_EQ(c.Socket().DnsResult, "127.0.0.1");
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_NE(server.Received()[0].find("\r\nHost: localhost\r\n"), std::string::npos);
}

TEST_F(EventsTest, ClientCanBeStartedAgainAfterItsRequestDone) {
  int served = 0;
  TestHttpServer server([&](const std::string&) {
    return Reply("HTTP/1.0 200 OK", "", "page" + std::to_string(++served));
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  c.StartGet();
  EXPECT_THROW(c.StartGet(), SocketError);  // a busy client refuses a second start
  ASSERT_TRUE(RunUntil([&] { return r.done == 2; }));
  RunFor(20);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.body, "page1page2");
  EXPECT_EQ(c.ReceivedHeaderLines(), StringList{"HTTP/1.0 200 OK"});
}

// ---- Relocation -----------------------------------------------------------

using RelocationTest = ClientTest;

TEST_F(RelocationTest, AbsolutePathMovesOnTheSameHostAndPort) {
  TestHttpServer server([](const std::string& req) {
    if (req.rfind("GET /old ", 0) == 0)
      return Script()
          .Send("HTTP/1.0 302 Found\r\nLocation: /new?x=1\r\n\r\nbody never read")
          .Pause(100000);
    return Reply("HTTP/1.0 200 OK", "", "moved here");
  });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url("/old")));
  EXPECT_EQ(r.body, "moved here");
  EXPECT_EQ(c.StatusCode(), 200);
  EXPECT_EQ(c.Location(), "http://127.0.0.1/new?x=1");
  EXPECT_EQ(c.ReceivedHeaderLines(),
            (StringList{"HTTP/1.0 302 Found", "Location: /new?x=1", "HTTP/1.0 200 OK"}));
  ASSERT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(server.Received()[1].substr(0, 24), "GET /new?x=1 HTTP/1.0\r\nA");
  EXPECT_EQ(r.Count("LocationChange"), 1);
  EXPECT_EQ(r.Count("HeaderBegin"), 2);
  EXPECT_EQ(r.Count("HeaderEnd"), 2);
  EXPECT_EQ(r.Count("State:Resolving"), 2);
  EXPECT_EQ(r.done, 1);
  // The relocating response's end of header comes before the change of address.
  const auto end = std::find(r.events.begin(), r.events.end(), "HeaderEnd");
  EXPECT_EQ(*(end + 1), "LocationChange");
  EXPECT_EQ(*(end + 2), "State:Resolving");
}

// One hop of a relocation: the Location value, and what the next request
// must look like.
struct Hop {
  const char* location;
  const char* request_line;
  const char* host_line;
  const char* final_location;  // nullptr: the URL itself
  bool second_server;
};

TEST_F(RelocationTest, EveryLocationFormIsFollowed) {
  TestHttpServer other([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "there"); });
  const std::string other_port = std::to_string(other.Port());
  const std::string loc_other_port = "http://b.test:" + other_port + "/z";
  const Hop hops[] = {
      {"http://b.test/y", "GET /y HTTP/1.0", "Host: b.test", "http://b.test/y", false},
      {"HTTP://b.test", "GET / HTTP/1.0", "Host: b.test", "HTTP://b.test", false},
      {loc_other_port.c_str(), "GET /z HTTP/1.0", "Host: b.test", "http://b.test/z", true},
      {"page2.htm", "GET http://a.test/page2.htm HTTP/1.0", "Host: a.test",
       "http://a.test/page2.htm", false},
      {"dir/page.htm", "GET /page.htm HTTP/1.0", "Host: dir", nullptr, false},
      {"http:/p2", "GET /p2 HTTP/1.0", "Host: a.test", "http://a.test/p2", false},
      {"http://user:pw@b.test/u", "GET /u HTTP/1.0", "Host: b.test", "http://b.test/u", false},
  };
  for (const Hop& hop : hops) {
    SCOPED_TRACE(hop.location);
    const std::string location = hop.location;
    TestHttpServer first([&](const std::string& req) {
      if (req.find("Host: a.test\r\n") != std::string::npos && req.rfind("GET /start ", 0) == 0)
        return Reply("HTTP/1.0 301 Moved", "Location: " + location + "\r\n", "");
      return Reply("HTTP/1.0 200 OK", "", "here");
    });
    // Every name goes to 127.0.0.1 and keeps the port it was asked for.
    SetConnectToMap("a.test=127.0.0.1,b.test=127.0.0.1,dir=127.0.0.1");
    const std::string url = "http://a.test:" + std::to_string(first.Port()) + "/start";
    HttpClient c;
    ClientRecorder r;
    ASSERT_TRUE(GetFrom(c, r, url));
    EXPECT_EQ(c.StatusCode(), 200);
    EXPECT_EQ(r.done_error, 0);
    EXPECT_EQ(r.body, hop.second_server ? "there" : "here");
    EXPECT_EQ(c.Location(), hop.final_location ? hop.final_location : url);
    const TestHttpServer& target = hop.second_server ? other : first;
    const auto received = target.Received();
    ASSERT_FALSE(received.empty());
    const std::string& req = received.back();
    EXPECT_EQ(req.substr(0, req.find("\r\n")), hop.request_line);
    EXPECT_NE(req.find("\r\n" + std::string(hop.host_line) + "\r\n"), std::string::npos);
  }
}

TEST_F(RelocationTest, EmptyLocationEndsWithLookupFailure) {
  TestHttpServer server(
      [](const std::string&) { return Reply("HTTP/1.0 302 Found", "Location:\r\n", ""); });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(c.StatusCode(), kStatusConnectFailed);
  EXPECT_NE(r.done_error, 0);
}

// ---- Cancel ---------------------------------------------------------------

using CancelTest = ClientTest;

TEST_F(CancelTest, DuringLookupNoConnectionIsMade) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, "http://localhost:" + std::to_string(server.Port()) + "/");
  c.StartGet();
  ASSERT_EQ(c.State(), HttpClientState::Resolving);
  c.Cancel();
  EXPECT_EQ(c.StatusCode(), kStatusCancelled);
  EXPECT_EQ(c.RequestError(), kErrorCancelled);
  EXPECT_EQ(r.done, 0);  // OnRequestDone comes from the loop
  ASSERT_TRUE(Finish(r));
  RunFor(50);  // the lookup's own answer must not revive the request
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, kErrorCancelled);
  EXPECT_EQ(server.Accepted(), 0);
  EXPECT_EQ(c.State(), HttpClientState::Idle);
}

TEST_F(CancelTest, AfterCompletionRaisesNothing) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  ASSERT_TRUE(GetFrom(c, r, server.Url()));
  const auto events = r.events;
  c.Cancel();
  RunFor(20);
  EXPECT_EQ(r.events, events);
  EXPECT_EQ(c.StatusCode(), 200);
}

TEST_F(CancelTest, BetweenServerCloseAndRequestDoneGivesOneDone) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  c.OnDocEnd = [](HttpClient& s) { s.Cancel(); };
  c.StartGet();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, kErrorCancelled);
}

// Cancel from inside each event of a request: always one OnRequestDone, with
// 908 and error 3, and the connection closed.
TEST_F(CancelTest, InsideEveryEventEndsWithOneDone) {
  const char* kinds[] = {"Connected", "SessionConnected", "RequestHeaderBegin",
                         "Command",   "HeaderBegin",      "HeaderData",
                         "HeaderEnd", "DocBegin",         "DocData"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    TestHttpServer server([](const std::string&) {
      return Script().Send("HTTP/1.0 200 OK\r\n\r\nbody").Pause(100000);
    });
    HttpClient c;
    ClientRecorder r;
    Prepare(c, r, server.Url());
    const std::string k = kind;
    auto cancel_if = [&](const char* here) {
      if (k == here) c.Cancel();
    };
    c.OnStateChange = [&](HttpClient& s) {
      if (s.State() == HttpClientState::Connected) cancel_if("Connected");
    };
    c.OnSessionConnected = [&](HttpClient&) { cancel_if("SessionConnected"); };
    c.OnRequestHeaderBegin = [&](HttpClient&) { cancel_if("RequestHeaderBegin"); };
    c.OnCommand = [&](HttpClient&, Bytes&) { cancel_if("Command"); };
    c.OnHeaderBegin = [&](HttpClient&) { cancel_if("HeaderBegin"); };
    c.OnHeaderData = [&](HttpClient&) { cancel_if("HeaderData"); };
    c.OnHeaderEnd = [&](HttpClient&) { cancel_if("HeaderEnd"); };
    c.OnDocBegin = [&](HttpClient&) { cancel_if("DocBegin"); };
    c.OnDocData = [&](HttpClient&, const char*, int) { cancel_if("DocData"); };
    c.StartGet();
    ASSERT_TRUE(Finish(r, 2000));
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.done_error, kErrorCancelled);
    EXPECT_EQ(c.StatusCode(), kStatusCancelled);
    EXPECT_EQ(c.Socket().State(), SocketState::sockClosed);
  }
}

TEST_F(CancelTest, WhileStartingNothingIsConnected) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  c.OnStateChange = [](HttpClient& s) {
    if (s.State() == HttpClientState::Starting) s.Cancel();
  };
  c.StartGet();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, kErrorCancelled);
  EXPECT_EQ(server.Accepted(), 0);
  EXPECT_EQ(c.State(), HttpClientState::Idle);
}

TEST_F(CancelTest, BetweenRelocationHopsStopsTheNextHop) {
  TestHttpServer server(
      [](const std::string&) { return Reply("HTTP/1.0 302 Found", "Location: /next\r\n", ""); });
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, server.Url());
  c.OnLocationChange = [](HttpClient& s) { s.Cancel(); };
  c.StartGet();
  ASSERT_TRUE(Finish(r));
  RunFor(20);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, kErrorCancelled);
  EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(CancelTest, WhileConnectingClosesTheSocket) {
  NeverAccepting server;
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
  c.StartGet();
  RunFor(20);
  ASSERT_EQ(c.State(), HttpClientState::Resolved);
  c.Cancel();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.done_error, kErrorCancelled);
  EXPECT_EQ(c.Socket().State(), SocketState::sockClosed);
}

TEST_F(CancelTest, EmptyHostRaisesAndWaitsForCancel) {
  HttpClient c;
  ClientRecorder r;
  Prepare(c, r, "http:///nohost");
  try {
    c.StartGet();
    ADD_FAILURE() << "no error raised";
  } catch (const SocketError& e) {
    EXPECT_STREQ(e.what(), "DNS lookup: invalid host name.");
  }
  EXPECT_EQ(c.State(), HttpClientState::Resolving);
  RunFor(20);
  EXPECT_EQ(r.done, 0);
  c.Cancel();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(c.StatusCode(), kStatusCancelled);
}

// ---- Handlers that raise --------------------------------------------------

using RaisingHandlerTest = ClientTest;

// A handler raising when the connection is made: the socket is aborted and the
// request ends through the close path, with one OnRequestDone.
TEST_F(RaisingHandlerTest, InTheConnectNotificationAbortsAndGivesOneDone) {
  for (const bool in_state_change : {true, false}) {
    SCOPED_TRACE(in_state_change ? "State:Connected" : "SessionConnected");
    TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
    HttpClient c;
    ClientRecorder r;
    Prepare(c, r, server.Url());
    if (in_state_change) {
      c.OnStateChange = [](HttpClient& s) {
        if (s.State() == HttpClientState::Connected) throw std::runtime_error("handler");
      };
    } else {
      c.OnSessionConnected = [](HttpClient&) { throw std::runtime_error("handler"); };
    }
    c.StartGet();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.done_error, 0);
    EXPECT_EQ(c.StatusCode(), 0);
    EXPECT_EQ(r.Count("DocData"), 0);
    EXPECT_EQ(c.Socket().State(), SocketState::sockClosed);
    EXPECT_TRUE(RunUntil([&] { return server.ClosedByClient() == 1; }, 1000));
  }
}

// A handler raising on the change to Idle, whether the request completes or
// is cancelled: OnRequestDone still follows, once.
TEST_F(RaisingHandlerTest, InTheChangeToIdleStillGivesOneDone) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "completion");
    TestHttpServer server([cancel](const std::string&) {
      return Script().Send("HTTP/1.0 200 OK\r\n\r\nbody").Pause(cancel ? 100000 : 0).Close();
    });
    HttpClient c;
    ClientRecorder r;
    Prepare(c, r, server.Url());
    c.OnStateChange = [](HttpClient& s) {
      if (s.State() == HttpClientState::Idle) throw std::runtime_error("handler");
    };
    c.StartGet();
    if (cancel) {
      ASSERT_TRUE(RunUntil([&] { return r.Count("DocData") > 0; }));
      EXPECT_THROW(c.Cancel(), std::runtime_error);
    }
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.done_error, cancel ? kErrorCancelled : 0);
    EXPECT_EQ(c.State(), HttpClientState::Idle);
  }
}

// ---- Destruction ----------------------------------------------------------

using DestroyTest = ClientTest;

TEST_F(DestroyTest, InsideOnRequestDoneIsSafe) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  auto* c = new HttpClient;
  int done = 0;
  c->URL = server.Url();
  c->OnDocEnd = [](HttpClient&) {};
  c->OnRequestDone = [&done](HttpClient& sender, RequestType, int) {
    ++done;
    delete &sender;
  };
  c->StartGet();
  ASSERT_TRUE(RunUntil([&] { return done > 0; }));
  RunFor(20);
  EXPECT_EQ(done, 1);
}

TEST_F(DestroyTest, MidRequestClosesTheConnectionAndRaisesNoDone) {
  TestHttpServer server([](const std::string&) {
    return Script().Send("HTTP/1.0 200 OK\r\n\r\nfirst").Pause(50).Send("second").Close();
  });
  auto c = std::make_unique<HttpClient>();
  ClientRecorder r;
  Prepare(*c, r, server.Url());
  c->StartGet();
  ASSERT_TRUE(RunUntil([&] { return r.Count("DocData") > 0; }));
  c.reset();
  EXPECT_TRUE(RunUntil([&] { return server.ClosedByClient() == 1; }, 1000));
  RunFor(80);
  EXPECT_EQ(r.done, 0);
}

TEST_F(DestroyTest, InsideOnDocDataStopsEverything) {
  TestHttpServer server([](const std::string&) {
    return Script().Send("HTTP/1.0 200 OK\r\n\r\n<html>\n<p>a</p>\n<p>b</p>\n").Close();
  });
  auto* c = new HttpClient;
  int pieces = 0;
  c->URL = server.Url();
  c->OnDocData = [&pieces](HttpClient& sender, const char*, int) {
    ++pieces;
    delete &sender;
  };
  int done = 0;
  c->OnRequestDone = [&done](HttpClient&, RequestType, int) { ++done; };
  c->StartGet();
  ASSERT_TRUE(RunUntil([&] { return pieces > 0; }));
  RunFor(50);
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(done, 0);
}

// Each line of the request passes OnCommand; a handler that destroys the
// client there ends everything, and no later line reads the gone client.
TEST_F(DestroyTest, InsideOnCommandStopsTheRequest) {
  TestHttpServer server([](const std::string&) { return Reply("HTTP/1.0 200 OK", "", "x"); });
  // The request line, Accept, User-Agent, Host, Cookie, the empty line.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    auto* c = new HttpClient;
    c->URL = server.Url();
    c->Cookie = "a=b";
    int commands = 0;
    int done = 0;
    c->OnCommand = [&commands, k](HttpClient& sender, Bytes&) {
      if (++commands == k) delete &sender;
    };
    c->OnRequestDone = [&done](HttpClient&, RequestType, int) { ++done; };
    c->StartGet();
    ASSERT_TRUE(RunUntil([&] { return commands >= k; }));
    RunFor(20);
    EXPECT_EQ(commands, k);
    EXPECT_EQ(done, 0);
  }
}

TEST_F(DestroyTest, DuringLookupLeavesNothingBehind) {
  int done = 0;
  {
    HttpClient c;
    c.URL = "http://localhost:1/";
    c.OnRequestDone = [&done](HttpClient&, RequestType, int) { ++done; };
    c.StartGet();
  }
  RunFor(100);  // the lookup's answer arrives for a client that is gone
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace vexo::testing

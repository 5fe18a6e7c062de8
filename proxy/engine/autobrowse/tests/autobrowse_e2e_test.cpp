// Autobrowse sessions against scripted sites on two loopback origins, through the engine's
// real connections, cache and step timer.
#include "proxy/engine/autobrowse/autobrowse_session.h"
#include "proxy/engine/cache/proxy_cache.h"
#include "proxy/engine/net/engine_state.h"
#include "proxy/engine/net/online_mode.h"
#include "support/road_fixture.h"
#include "support/scripted_origin.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace ql::test {
namespace {

// A site of fixed answers by path; any other path gets a 404. Pages may name the origin they
// stand on and the other origin as {A} and {B} (scheme, address and port).
class Site {
public:
  explicit Site(const char *address)
      : address_(address), origin_([this](const std::string &request) { return Answer(request); }, address) {}

  void Page(const std::string &path, const std::string &html) {
    Put(path, HttpResponse("200 OK", "text/html", html));
  }
  void Put(const std::string &path, OriginReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void Put(const std::string &path, std::string bytes) { Put(path, OriginReply{std::move(bytes)}); }

  int Port() const { return origin_.Port(); }
  std::string Url(const std::string &path) const {
    return "http://" + address_ + ":" + std::to_string(Port()) + path;
  }
  // The paths asked for, each as often as it was asked for.
  std::multiset<std::string> Paths() const {
    std::multiset<std::string> paths;
    for (const std::string &request : origin_.Requests())
      paths.insert(PathOf(request));
    return paths;
  }
  std::vector<std::string> Requests() const { return origin_.Requests(); }

private:
  static std::string PathOf(const std::string &request) {
    const std::size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
  }

  OriginReply Answer(const std::string &request) {
    std::lock_guard lock(mutex_);
    const auto found = replies_.find(PathOf(request));
    if (found == replies_.end())
      return OriginReply{HttpResponse("404 Not Found", "text/html", "<TITLE>Gone</TITLE>")};
    return found->second;
  }

  std::string address_;
  std::mutex mutex_;
  std::map<std::string, OriginReply> replies_;
  ScriptedOrigin origin_; // last: its threads use the members above
};

std::unique_ptr<Site> MakeSite(const char *address) {
  return std::make_unique<Site>(address);
}

using Paths = std::multiset<std::string>;

class AutobrowseTest : public RoadTest {
protected:
  AutobrowseTest() : a(MakeSite("127.0.0.1")), b(MakeSite("127.0.0.2")) { Start(); }

  TBMInfo &Due(const std::string &url, int depth) {
    if (tree.Count() == 0)
      tree.AddFolder("Sites");
    TBMInfo &bookmark = tree.AddBookmark("Site", QByteArray::fromStdString(url));
    bookmark.GetNextTime = 1;
    bookmark.Depth = depth;
    return bookmark;
  }

  std::unique_ptr<Site> a;
  std::unique_ptr<Site> b;
};

// Depth 0 fetches the page and its images; each level more follows one more step of links on
// the site, and stops there.
TEST_F(AutobrowseTest, DepthDecidesHowFarLinksAreFollowed) {
  const Paths expected[] = {
      {"/d/index.html", "/d/i0.gif"},
      {"/d/index.html", "/d/i0.gif", "/d/p1.html", "/d/i1.gif"},
      {"/d/index.html", "/d/i0.gif", "/d/p1.html", "/d/i1.gif", "/d/p2.html", "/d/i2.gif"},
  };
  for (int depth = 0; depth <= 2; ++depth) {
    a = MakeSite("127.0.0.1");
    a->Page("/d/index.html", "<TITLE>Top</TITLE><IMG SRC=i0.gif><A HREF=p1.html>1</A>");
    a->Page("/d/p1.html", "<IMG SRC=\"i1.gif\"><A HREF=\"/d/p2.html\">2</A>");
    a->Page("/d/p2.html", "<IMG SRC=i2.gif><A HREF=p3.html>3</A>");
    a->Page("/d/p3.html", "the end");
    for (const char *image : {"/d/i0.gif", "/d/i1.gif", "/d/i2.gif"})
      a->Put(image, HttpResponse("200 OK", "image/gif", "GIF89a"));
    tree.Clear();
    TBMInfo &bookmark = Due(a->Url("/d/index.html"), depth);
    ASSERT_TRUE(RunSession()) << view.Log().toStdString();
    EXPECT_EQ(a->Paths(), expected[depth]) << "depth " << depth;
    EXPECT_EQ(bookmark.GetNextTime, 0);
    EXPECT_EQ(bookmark.Hold, 0);
    EXPECT_EQ(bookmark.Locked, 0);
    EXPECT_TRUE(view.Log().contains(QString("Items Retrieved\t: %1").arg(expected[depth].size())))
        << view.Log().toStdString();
  }
  // Every object is stored as the bookmark's Autobrowse entry and can be served off-line.
  const std::string page = Get(a->Url("/d/p2.html"));
  EXPECT_TRUE(page.starts_with("HTTP/1.0 200")) << page;
  EXPECT_NE(page.find("<A HREF=p3.html>3</A>"), std::string::npos) << page;
}

TEST_F(AutobrowseTest, DirectoryMovementKeepsTheRunForwardsOrBackwards) {
  a->Page("/a/b/index.html", "<A HREF=c/down.html>down</A><A HREF=../up.html>up</A>");
  a->Page("/a/b/c/down.html", "down");
  a->Page("/a/up.html", "up");
  TBMInfo &forwards = Due(a->Url("/a/b/index.html"), 1);
  forwards.DirMovement = ForwardsOnly;
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(a->Paths(), (Paths{"/a/b/index.html", "/a/b/c/down.html"}));

  a = MakeSite("127.0.0.1");
  a->Page("/a/b/index.html", "<A HREF=c/down.html>down</A><A HREF=../up.html>up</A>");
  a->Page("/a/up.html", "up");
  tree.Clear();
  TBMInfo &backwards = Due(a->Url("/a/b/index.html"), 1);
  backwards.DirMovement = BackwardsOnly;
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(a->Paths(), (Paths{"/a/b/index.html", "/a/up.html"}));
}

// A link to another site is fetched only with the follow flag, and its own links never; the
// bookmark's credentials go to its own server only; a link of another scheme is not fetched
// even where the URL splitter would find a host in it.
TEST_F(AutobrowseTest, ExternalLinksCredentialsAndOtherSchemes) {
  const std::string page = "<A HREF=" + b->Url("/ext.html") +
                           ">out</A><A HREF=\"ftp://127.0.0.2:" + std::to_string(b->Port()) +
                           "/f.txt\">ftp</A>";
  a->Page("/index.html", page);
  b->Page("/ext.html", "<A HREF=/ext2.html>further</A><IMG SRC=/e.gif>");
  b->Put("/e.gif", HttpResponse("200 OK", "image/gif", "GIF89a"));
  TBMInfo &closed = Due(a->Url("/index.html"), 2);
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(a->Paths(), (Paths{"/index.html"}));
  EXPECT_TRUE(b->Paths().empty());

  a = MakeSite("127.0.0.1");
  a->Page("/index.html", page);
  closed.Hold = 0;
  closed.GetNextTime = 1;
  closed.URL = QByteArray::fromStdString(a->Url("/index.html"));
  closed.FollowExternal = 1;
  closed.SendCredentials = 1;
  closed.UserName = "reader";
  closed.Password = "open sesame";
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(a->Paths(), (Paths{"/index.html"}));
  EXPECT_EQ(b->Paths(), (Paths{"/ext.html", "/e.gif"}));
  ASSERT_EQ(a->Requests().size(), 1u);
  EXPECT_NE(a->Requests()[0].find("\r\nAuthorization: Basic cmVhZGVyOm9wZW4gc2VzYW1l\r\n"), std::string::npos)
      << a->Requests()[0];
  EXPECT_NE(a->Requests()[0].find("\r\nHost: 127.0.0.1:"), std::string::npos);
  for (const std::string &request : b->Requests())
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

TEST_F(AutobrowseTest, KillWordsStopLinksNotImagesAndAUrlIsFetchedOnce) {
  a->Page("/index.html", "<A HREF=/Secret.html>s</A><IMG SRC=/secret.gif><A HREF=/logout.html>x</A>"
                         "<A HREF=/one.html>1</A><A HREF=/two.html>2</A><A HREF=/common.html>c</A>"
                         "<A HREF=/common.html#again>c</A><A HREF=/index.html>home</A>");
  a->Page("/one.html", "<A HREF=/common.html>c</A><A HREF=/two.html>2</A>");
  a->Page("/two.html", "<A HREF=common.html>c</A><A HREF=index.html>home</A>");
  a->Page("/common.html", "shared");
  a->Put("/secret.gif", HttpResponse("200 OK", "image/gif", "GIF89a"));
  TBMInfo &bookmark = Due(a->Url("/index.html"), 2);
  bookmark.KillWords = "SECRET";
  exclusions.lines = {"logout"};
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(a->Paths(), (Paths{"/index.html", "/secret.gif", "/one.html", "/two.html", "/common.html"}));
}

// An exceeded limit skips the rest of the bookmark with its log line; the run still counts as
// complete because something was retrieved, and the next due bookmark follows.
TEST_F(AutobrowseTest, TimeAndSizeLimitsSkipTheRestOfABookmark) {
  a->Page("/slow/index.html", "<A HREF=stall.html>wait</A><A HREF=later.html>later</A>");
  OriginReply stall;
  stall.stall = true;
  a->Put("/slow/stall.html", stall);
  // The pages behind the big one come slowly, so the limit is met while they are in flight.
  const std::string big(1500, 'x');
  a->Page("/big/index.html", "<A HREF=p1.html>1</A><A HREF=p2.html>2</A><A HREF=p3.html>3</A>" + big);
  OriginReply slowly{HttpResponse("200 OK", "text/html", big)};
  slowly.chunkSize = 500;
  slowly.pause = std::chrono::milliseconds(400);
  for (const char *path : {"/big/p1.html", "/big/p2.html", "/big/p3.html"})
    a->Put(path, slowly);
  TBMInfo &slow = Due(a->Url("/slow/index.html"), 1);
  slow.TimeLimit = 1000;
  TBMInfo &large = Due(a->Url("/big/index.html"), 1);
  large.SizeLimit = 1000;
  TBMInfo &after = Due(a->Url("/after.html"), 0);
  a->Page("/after.html", "after");

  ASSERT_TRUE(RunSession()) << view.Log().toStdString();
  const QString log = view.Log();
  const qsizetype time = log.indexOf("*Download exceeded time limit*");
  const qsizetype size = log.indexOf("*Download exceeded size limit*");
  const qsizetype last =
      log.indexOf(QString::fromStdString("URL             \t\t: " + a->Url("/after.html")));
  ASSERT_GE(time, 0) << log.toStdString();
  ASSERT_GT(size, time) << log.toStdString();
  EXPECT_GT(last, size);
  EXPECT_EQ(a->Paths().count("/big/index.html"), 1u);
  for (const char *path : {"/big/p1.html", "/big/p2.html", "/big/p3.html"})
    EXPECT_TRUE(Cache().Index().IdsForUrl(QByteArray::fromStdString(a->Url(path))).empty()) << path;
  for (const TBMInfo *bookmark : {&slow, &large, &after}) {
    EXPECT_EQ(bookmark->Hold, 0) << bookmark->URL.toStdString();
    EXPECT_EQ(bookmark->GetNextTime, 0);
  }
  EXPECT_GT(slow.LastVisit, 0);
}

TEST_F(AutobrowseTest, ABookmarkThatRetrievesNothingGoesOnHold) {
  OriginReply reset;
  reset.reset = true;
  a->Put("/index.html", reset);
  TBMInfo &bookmark = Due(a->Url("/index.html"), 1);
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(bookmark.Hold, 1);
  EXPECT_TRUE(view.Log().contains("Items Retrieved\t: 0"));

  view.log.clear();
  ASSERT_TRUE(RunSession());
  EXPECT_FALSE(view.Log().contains("Processing")) << view.Log().toStdString();
  EXPECT_EQ(a->Paths().size(), 1u);
}

TEST_F(AutobrowseTest, PauseHoldsTheStepsAndStopEndsTheSessionAtOnce) {
  a->Page("/index.html", "<A HREF=/stall.html>wait</A>");
  OriginReply stall;
  stall.stall = true;
  a->Put("/stall.html", stall);
  TBMInfo &bookmark = Due(a->Url("/index.html"), 1);
  Session().StartAutobrowseSession();
  Session().PauseSession();
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(a->Paths().empty());
  EXPECT_EQ(Session().CurrentBookmark(), nullptr);

  Session().ContinueSession();
  ASSERT_TRUE(PumpUntil([&] { return a->Paths().count("/stall.html") == 1; }));
  EXPECT_EQ(Session().CurrentBookmark(), &bookmark);
  EXPECT_EQ(bookmark.Locked, 1);
  Session().StopAutobrowseSession();
  EXPECT_FALSE(Session().Running());
  EXPECT_EQ(Session().CurrentBookmark(), nullptr);
  EXPECT_EQ(bookmark.Locked, 0);
  EXPECT_EQ(view.ended, 0);
  EXPECT_TRUE(ServerPipeList.empty()) << "an Autobrowse connection was left open";
}

TEST_F(AutobrowseTest, AnEmptyTreeEndsAtTheFirstStep) {
  NewsDue = true;
  ASSERT_TRUE(RunSession(2000));
  ASSERT_EQ(view.log.size(), 2) << view.Log().toStdString();
  EXPECT_TRUE(view.log[0].startsWith("Session ended on ")) << view.log[0].toStdString();
  EXPECT_EQ(view.log[1], "Duration of Session : 00:00:00");
  EXPECT_EQ(view.ended, 1);
  EXPECT_FALSE(Session().Running());
  ASSERT_FALSE(view.counters.empty());
  EXPECT_TRUE(view.counters.back().queued.isEmpty());
}

// Each complete run purges what earlier runs stored and this one did not meet. A run whose
// page came back with an error purges nothing and keeps the last good copy of the page.
TEST_F(AutobrowseTest, AnErrorPageNeverCostsTheLastGoodCopy) {
  // Without a Content-Length the entries are not taken as confirmed, so every run asks again.
  const auto page = [](const std::string &html) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + html;
  };
  a->Put("/index.html", page("<TITLE>Good</TITLE><A HREF=/old.html>old</A>"));
  a->Put("/old.html", page("old"));
  TBMInfo &bookmark = Due(a->Url("/index.html"), 1);
  ASSERT_TRUE(RunSession());
  const auto stored = [&](const std::string &path) -> const TCacheItem * {
    const std::vector<int32_t> ids = Cache().Index().IdsForUrl(QByteArray::fromStdString(a->Url(path)));
    return ids.empty() ? nullptr : Cache().Index().FindCacheItemById(ids.front());
  };
  ASSERT_NE(stored("/index.html"), nullptr);
  ASSERT_NE(stored("/old.html"), nullptr);

  a->Put("/index.html", HttpResponse("500 Server Error", "text/html", "<TITLE>Broken</TITLE>"));
  bookmark.GetNextTime = 1;
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(bookmark.Hold, 0);
  EXPECT_EQ(bookmark.GetNextTime, 0);
  ASSERT_NE(stored("/index.html"), nullptr);
  EXPECT_EQ(stored("/index.html")->Status, 200);
  EXPECT_EQ(stored("/index.html")->Title, "Good");
  EXPECT_NE(stored("/old.html"), nullptr);

  a->Put("/index.html", page("<TITLE>New</TITLE>no links now"));
  bookmark.GetNextTime = 1;
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(stored("/index.html")->Title, "New");
  EXPECT_EQ(stored("/old.html"), nullptr);
  EXPECT_EQ(a->Paths().count("/index.html"), 3u);
}

// An entry made by a POST stands for the POST alone: it is no good copy of the page, so an
// error answer for the bookmark's page is stored when no GET of it was.
TEST_F(AutobrowseTest, APostsAnswerIsNoGoodCopyOfThePage) {
  a->Put("/form.html", HttpResponse("200 OK", "text/html", "<TITLE>Thanks</TITLE>"));
  SetOffLineMode(false);
  const std::string posted =
      Request("POST " + a->Url("/form.html") + " HTTP/1.0\r\nContent-Length: 6\r\n\r\nbody=A");
  SetOffLineMode(true);
  ASSERT_TRUE(posted.starts_with("HTTP/1.0 200")) << posted;
  const auto entries = [&] {
    std::vector<const TCacheItem *> found;
    for (const int32_t id : Cache().Index().IdsForUrl(QByteArray::fromStdString(a->Url("/form.html"))))
      found.push_back(Cache().Index().FindCacheItemById(id));
    return found;
  };
  ASSERT_EQ(entries().size(), 1u);
  ASSERT_EQ(entries().front()->PostData, "body=A");

  a->Put("/form.html", HttpResponse("500 Server Error", "text/html", "<TITLE>Broken</TITLE>"));
  Due(a->Url("/form.html"), 0);
  ASSERT_TRUE(RunSession());
  const std::vector<const TCacheItem *> stored = entries();
  ASSERT_EQ(stored.size(), 2u);
  const auto get =
      std::find_if(stored.begin(), stored.end(), [](const TCacheItem *e) { return e->PostData.isEmpty(); });
  ASSERT_NE(get, stored.end());
  EXPECT_EQ((*get)->Status, 500);
}

// A run cut by a limit met only part of the site: it purges nothing of what earlier runs
// stored. The next run that reaches the end of its links replaces it.
TEST_F(AutobrowseTest, ARunCutByALimitKeepsWhatEarlierRunsStored) {
  const auto page = [](const std::string &html) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + html;
  };
  const auto stored = [&](const std::string &path) {
    return !Cache().Index().IdsForUrl(QByteArray::fromStdString(a->Url(path))).empty();
  };
  a->Put("/index.html", page("<TITLE>Site</TITLE><A HREF=/a.html>a</A><A HREF=/b.html>b</A>"));
  a->Put("/a.html", page("a"));
  a->Put("/b.html", page("b"));
  TBMInfo &bookmark = Due(a->Url("/index.html"), 1);
  const int32_t sizeLimit = bookmark.SizeLimit;
  ASSERT_TRUE(RunSession());
  ASSERT_TRUE(stored("/a.html") && stored("/b.html"));

  // The page alone exceeds the size limit while its links hang.
  OriginReply stall;
  stall.stall = true;
  a->Put("/a.html", stall);
  a->Put("/b.html", stall);
  bookmark.SizeLimit = 10;
  bookmark.GetNextTime = 1;
  ASSERT_TRUE(RunSession());
  EXPECT_TRUE(view.Log().contains("*Download exceeded size limit*")) << view.Log().toStdString();
  EXPECT_TRUE(stored("/a.html"));
  EXPECT_TRUE(stored("/b.html"));
  EXPECT_EQ(bookmark.Hold, 0);
  EXPECT_EQ(bookmark.GetNextTime, 0);

  a->Put("/index.html", page("<TITLE>Site</TITLE>no links now"));
  bookmark.SizeLimit = sizeLimit;
  bookmark.GetNextTime = 1;
  ASSERT_TRUE(RunSession());
  EXPECT_TRUE(stored("/index.html"));
  EXPECT_FALSE(stored("/a.html"));
  EXPECT_FALSE(stored("/b.html"));
}

} // namespace
} // namespace ql::test

// The OAuth 1.0 signer and the HTTP call of the microblog libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "curlapi/CurlApi.h"
#include "sdk/OAuth.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"

namespace {

TEST(OAuthSignerTest, PhotosExampleSignsAsPublished) {
  const std::string url = "http://photos.example.net/photos?file=vacation.jpg&size=original";
  const oauth::Keys keys{"dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnch734d00sl2jdk", "pfkkdhi9sl3r4s00"};
  // The fixed nonce and timestamp make the signature repeatable; left empty, they would be
  // generated and differ on each run.
  const oauth::Params signedWith = oauth::SignRequest("GET", url, {}, keys, {}, "kllo9940pd9333jh", "1191242096");
  EXPECT_EQ(oauth::Find(signedWith, "oauth_signature"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");

  oauth::Params unsignedPart = signedWith;
  unsignedPart.pop_back();  // the signature comes last
  // The query's pairs are sorted in among the OAuth ones: "file" comes before "oauth_..." and
  // "size" after them. The "=" and "&" that join the pairs appear as "%3D" and "%26".
  EXPECT_EQ(oauth::BaseString("GET", url, unsignedPart),
            "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03"
            "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
            "%26oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26size%3Doriginal");

  // The server's side: the query and the header parameters together.
  oauth::Params all = oauth::FormDecode("file=vacation.jpg&size=original");
  // The round trip matters for the signature, whose "+", "/" and "=" travel as "%2B", "%2F" and
  // "%3D" and must come back unchanged.
  const oauth::Params fromHeader = oauth::ParseAuthorization(oauth::AuthorizationHeader(signedWith));
  EXPECT_EQ(fromHeader, signedWith);
  all.insert(all.end(), fromHeader.begin(), fromHeader.end());
  // The upper-case host and the port 80 normalise away, so this spelling verifies against a
  // signature made for the plain URL.
  EXPECT_TRUE(oauth::Verify("GET", "http://PHOTOS.example.net:80/photos", all, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"));
  EXPECT_FALSE(oauth::Verify("GET", url, all, "kd94hf93k423kf44", "wrong"));
  // The method is the first part of the base string, so the same parameters fail under another
  // one.
  EXPECT_FALSE(oauth::Verify("POST", url, all, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"));
  // Entry 0 is the "file" pair from the query, a signed value.
  all[0].second = "other.jpg";
  EXPECT_FALSE(oauth::Verify("GET", url, all, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"));
}

TEST(OAuthSignerTest, BaseStringSortsEncodedPairsOfQueryBodyAndHeader) {
  // Repeated names sort by value, "+" in a form body is a space, an empty
  // value stays, encoded names sort by their encoding.
  oauth::Params params = oauth::FormDecode("c2&a3=2+q");
  const oauth::Params header = {{"oauth_consumer_key", "9djdj82h48djs9d2"},
                                {"oauth_token", "kkg2d1bg8f75shh5"},
                                {"oauth_signature_method", "HMAC-SHA1"},
                                {"oauth_timestamp", "137131201"},
                                {"oauth_nonce", "7d8f3e4a"}};
  params.insert(params.end(), header.begin(), header.end());
  // The lower-case method comes out as "POST". "c2" has no "=" and yields "c2%3D" with nothing
  // after it. The value of b5 decodes to "=%3D", is encoded to "%3D%253D" and then again to
  // "%253D%25253D". "c%40" precedes "c2" because "%" sorts before "2".
  EXPECT_EQ(oauth::BaseString("post", "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b", params),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26c%2540"
            "%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_method%3D"
            "HMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

TEST(OAuthSignerTest, PercentEncodingKeepsOnlyTheUnreservedSet) {
  // Each row is checked in both directions. The row with a zero byte passes its length, as the
  // literal would otherwise end at "a"; "\xFF" covers bytes that are negative as signed char.
  const struct {
    std::string plain;
    std::string encoded;
  } cases[] = {
      {"abcXYZ019", "abcXYZ019"},
      {"-._~", "-._~"},
      {" ", "%20"},
      {"+", "%2B"},
      {"*", "%2A"},
      {"!'()", "%21%27%28%29"},
      {"/?#[]@", "%2F%3F%23%5B%5D%40"},
      {"=&%", "%3D%26%25"},
      {"中文", "%E4%B8%AD%E6%96%87"},
      {std::string("a\0b", 3), "a%00b"},
      {"\xFF", "%FF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oauth::PercentEncode(c.plain), c.encoded) << c.encoded;
    EXPECT_EQ(oauth::PercentDecode(c.encoded), c.plain) << c.encoded;
  }
  // Decoding: lower-case hex, "+" only in form bodies, broken escapes kept.
  EXPECT_EQ(oauth::PercentDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(oauth::PercentDecode("a+b"), "a+b");
  EXPECT_EQ(oauth::PercentDecode("a+b", true), "a b");
  // "%zz" is not hex and "%4" lacks its second digit, so both stay as they are.
  EXPECT_EQ(oauth::PercentDecode("%zz%4"), "%zz%4");
}

TEST(OAuthSignerTest, FreshNoncesAndTimestamps) {
  const std::string a = oauth::Nonce(), b = oauth::Nonce();
  // Four 32-bit words are 16 bytes, written as two hex digits each.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  const long long now = std::stoll(oauth::Timestamp());
  EXPECT_GT(now, 1600000000LL);  // seconds, not milliseconds
  EXPECT_LT(now, 100000000000LL);
}

TEST(OAuthHttpTest, FormAndMultipartBodiesArriveWhole) {
  testkit::HttpServer server;
  // The handler puts method, query and body into its reply, so one comparison shows what arrived.
  // Status 201 shows that the reply's own status is passed on.
  server.ServeWith("/echo", [](const testkit::HttpServer::Request& r) {
    testkit::HttpServer::Response response;
    response.status = 201;
    response.body = r.method + " " + r.query + " " + r.body;
    return response;
  });
  oauth::HttpRequest request;
  request.method = "POST";
  request.url = server.Root() + "/echo?x=1";
  request.headers = {"Authorization: OAuth a=\"b\""};
  request.form = oauth::FormEncode({{"k", "v w"}, {"文", "&"}});
  oauth::HttpReply reply = oauth::Perform(request);
  EXPECT_EQ(reply.status, 201);
  // The space travels as "%20" and the "&" inside the value as "%26", so the form still splits
  // into two pairs.
  EXPECT_EQ(reply.body, "POST x=1 k=v%20w&%E6%96%87=%26");
  EXPECT_EQ(server.Requests().back().Header("authorization"), "OAuth a=\"b\"");

  testkit::TempDir dir;
  // The explicit length of 15 keeps the two zero bytes. The "--x" with a line end resembles a
  // multipart delimiter, and the 70000 further bytes make the file larger than 64 KiB.
  const std::string picture(std::string("\x89PNG\r\n\x1a\n\0\0--x\r\n", 15) + std::string(70000, '\x7f'));
  dir.Write("照片.png", picture);
  // The request is reused, so the form is emptied before the multipart fields are set.
  request.form.clear();
  // The last member tells a file path (true) from a literal value (false).
  request.multipart = {{"status", "好", false}, {"pic", dir.path() + "/照片.png", true}};
  reply = oauth::Perform(request);
  ASSERT_EQ(reply.status, 201);
  const std::string body = server.Requests().back().body;
  EXPECT_NE(body.find(picture), std::string::npos);
  EXPECT_NE(body.find("filename=\"照片.png\""), std::string::npos);
  EXPECT_NE(server.Requests().back().Header("content-type").find("multipart/form-data; boundary="), std::string::npos);
}

TEST(OAuthHttpTest, NoAnswerIsStatusZeroAndAnUnreadableFileSendsNothing) {
  oauth::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(testkit::FreePort()) + "/x";
  oauth::HttpReply reply = oauth::Perform(request);
  EXPECT_EQ(reply.status, 0);
  EXPECT_FALSE(reply.error.empty());
  // fileError separates a file that could not be read from a server that did not answer; both have
  // status 0.
  EXPECT_FALSE(reply.fileError);

  testkit::HttpServer server;
  server.Serve("/x", {});
  request.url = server.Root() + "/x";
  request.method = "POST";
  request.multipart = {{"pic", testkit::RunRoot() + "/none.jpg", true}};
  reply = oauth::Perform(request);
  EXPECT_EQ(reply.status, 0);
  EXPECT_TRUE(reply.fileError);
  // The file must be found unreadable before anything is sent, so the server has seen no request.
  EXPECT_TRUE(server.Requests().empty());
  // A reply cut short is no answer either.
  testkit::HttpServer::Response cut;
  cut.body = "oauth_token=abc";
  // Four of the body's 15 bytes are sent.
  cut.cutAfter = 4;
  server.Serve("/cut", cut);
  // Clears the POST method and the multipart field left from the case above, which would fail for
  // their own reason.
  request = {};
  request.url = server.Root() + "/cut";
  EXPECT_EQ(oauth::Perform(request).status, 0);
}

// A service that keeps sending, announces too much or trickles is no
// answer: the request fails within the cap and the deadline, holding no
// more than the cap. An answer just under the cap still arrives whole.
TEST(OAuthHttpTest, EndlessHugeOrTricklingAnswersFailWithinTheirBounds) {
  // A short deadline lets the trickling case end well inside the 20 seconds checked below.
  platform::SetDeadlineForTesting(3000);
  testkit::HttpServer server;
  const std::string block(64 << 10, 'x');
  testkit::HttpServer::Response endless;
  endless.body = block;
  // 2^40 blocks of 64 KiB are 2^56 bytes, far more than could arrive in any run.
  endless.repeat = uint64_t{1} << 40;
  endless.withLength = false;
  server.Serve("/endless", endless);
  // The same body with its length announced, so the size is known before the data comes.
  testkit::HttpServer::Response announced = endless;
  announced.withLength = true;
  server.Serve("/announced", announced);
  testkit::HttpServer::Response trickle;
  trickle.body = "oauth_token=abc&";
  trickle.repeat = 4096;  // well under the cap, announced
  // 4096 pieces of 16 bytes are only 64 KiB, but at 100 ms apiece they would take nearly seven
  // minutes, so the deadline has to end this one and not the cap.
  trickle.trickleMs = 100;
  server.Serve("/trickle", trickle);
  testkit::HttpServer::Response full;
  full.body = block;
  // The size check below needs the cap to be a whole multiple of the block; a remainder would make
  // the body shorter than the cap.
  full.repeat = platform::kAnswerLimit / block.size();
  server.Serve("/full", full);
  const struct {
    const char* path;
    int status;
  } cases[] = {{"/endless", 0}, {"/announced", 0}, {"/trickle", 0}, {"/full", 200}};
  for (const auto& c : cases) {
    oauth::HttpRequest request;
    request.url = server.Root() + c.path;
    const auto start = std::chrono::steady_clock::now();
    const oauth::HttpReply reply = oauth::Perform(request);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.path;
    if (c.status == 0) {
      // Data received before the failure is not handed on, so a partial answer cannot be taken for
      // a whole one.
      EXPECT_TRUE(reply.body.empty()) << c.path;
      EXPECT_FALSE(reply.error.empty()) << c.path;
    } else {
      EXPECT_EQ(reply.body.size(), platform::kAnswerLimit) << c.path;
    }
  }
  // Takes the short deadline back for the tests that follow. The checks above are EXPECTs, so this
  // line is reached even when one fails.
  platform::SetDeadlineForTesting(0);
}

// Without libcurl a request is no answer, and nothing is sent; with it back
// the same request is answered.
TEST(OAuthHttpTest, WithoutTheTransferLibraryNothingIsSent) {
  testkit::HttpServer server;
  server.Serve("/x", {});
  oauth::HttpRequest request;
  request.url = server.Root() + "/x";
  // A library name that is not expected to exist makes loading fail.
  platform::UseCurlLibrary("libovelle-absent-transfer.so.4");
  oauth::HttpReply reply = oauth::Perform(request);
  EXPECT_EQ(reply.status, 0);
  EXPECT_FALSE(reply.error.empty());
  EXPECT_FALSE(reply.fileError);
  EXPECT_TRUE(server.Requests().empty());
  // Null selects the usual library again; without this, later requests in the same process would
  // fail too.
  platform::UseCurlLibrary(nullptr);
  EXPECT_EQ(oauth::Perform(request).status, 200);
}

}  // namespace

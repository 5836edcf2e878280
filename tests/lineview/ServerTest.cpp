// The server as a client meets it: only GET and HEAD, every bad request a short page with its
// status, every reply under a policy that forbids scripts and anything from elsewhere, slow
// clients dropped, a signal ending it cleanly, and the store only read, on both engines: a
// PostgreSQL role with SELECT alone suffices.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "station/HtmlReport.h"
#include "store/PostgresConnection.h"
#include "store/StoreFailure.h"
#include "tests/lineview/FileBytes.h"
#include "tests/lineview/LineStore.h"
#include "tests/lineview/ServeProcess.h"
#include "tests/store/StoreEngines.h"
#include "tests/support/TempFolder.h"

namespace {

// Compared with the header as one whole string, so the order and spacing of the directives count
// as well as their content.
constexpr const char* PagePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

// A plain TCP connection to the server, for what no HTTP client sends.
int ConnectTo(int port) {
  // The caller owns the socket and has to close it.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The socket address holds the port in network byte order, hence htons.
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns an int.
  EXPECT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return socket;
}

// Gives each test a folder and a SQLite store of its own, filled with the typical line before the
// test starts its server. The writing handle is local to SetUp and gone by then. The ids follow
// the order of the attempts, so the front one is the run of serial QV2-1000.
class LineServer : public testing::Test {
 protected:
  void SetUp() override {
    location_ = (folder_.Root() / "line.sqlite").string();
    auto store = store::ResultsStore::Open(location_, store::StoreAccess::Write);
    ids_ = line::WriteLine(*store, line::TypicalLine());
  }
  TempFolder folder_{"lineview_server"};
  std::string location_;
  std::vector<store::RunId> ids_;
};

struct Asked {
  const char* method;
  std::string target;
  int status;
};

TEST_F(LineServer, AnswersEachRequestWithItsStatusAndAShortPage) {
  const ServeProcess server(location_);
  ASSERT_GT(server.Port(), 0) << server.Announcement();
  // The plan's name percent-encoded: its bare ampersand would otherwise end the parameter in the
  // middle of the name.
  const std::string plan = "QV-2%20%3Cline%3E%20%26%20%22plan%22";
  // A 404 answers an unknown path or a well-formed question about something the store lacks, such
  // as serial QV2-9999 when the units end at QV2-1035. A 400 answers parameters that are missing,
  // repeated, unknown, malformed or out of range, such as a baseline of 11 in a window of 10 runs.
  // A window without runs is still a 200, but the same window on a step the plan lacks is a 404.
  const std::vector<Asked> table = {
      {"GET", "/", 200},
      {"HEAD", "/", 200},
      {"GET", "/style.css", 200},
      {"GET", "/units", 200},
      {"GET", "/calibrations", 200},
      {"GET", "/unit?serial=QV2-1003", 200},
      {"GET", "/unit?serial=%3Cscript%3Ealert('x')%3C%2Fscript%3E%22%26", 200},
      {"GET", "/point?plan=" + plan + "&step=1&point=1", 200},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&baseline=10", 200},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&from=2026-12-20&to=2026-12-20", 200},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&runs=5&baseline-from=2026-12-20", 200},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&from=2099-01-01", 200},
      {"GET", "/run?id=" + std::to_string(ids_.front()), 200},
      {"GET", "/nothing", 404},
      {"GET", "/unit?serial=QV2-9999", 404},
      {"GET", "/run?id=99999", 404},
      {"GET", "/point?plan=" + plan + "&step=1&point=7", 404},
      {"GET", "/run?id=1%27%20OR%201=1", 400},
      {"GET", "/run?id=1%27%20OR%201%3D1", 400},
      {"GET", "/run?id=-1", 400},
      {"GET", "/run", 400},
      {"GET", "/run?id=1&id=2", 400},
      {"GET", "/?debug=1", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&baseline=1", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&baseline=5&baseline-from=2026-12-20", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&from=yesterday", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&baseline-to=tomorrow", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&runs=1", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&runs=10001", 400},
      {"GET", "/point?plan=" + plan + "&step=1&point=1&runs=10&baseline=11", 400},
      {"GET", "/point?plan=" + plan + "&step=7&point=1&from=2099-01-01", 404},
      {"GET", "/point?plan=" + plan + "&step=x&point=1", 400},
      {"GET", "/?" + std::string(3000, 'a'), 414},
      {"POST", "/", 405},
      {"PUT", "/units", 405},
      {"DELETE", "/run?id=1", 405},
      {"PATCH", "/", 405},
      {"OPTIONS", "/", 405},
  };
  httplib::Client client("127.0.0.1", server.Port());
  for (const Asked& asked : table) {
    SCOPED_TRACE(std::string(asked.method) + " " + asked.target);
    // The request is built by hand so that one path sends every method of the table, even those
    // for which a page has no use.
    httplib::Request request;
    request.method = asked.method;
    request.path = asked.target;
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    // ASSERT, since without a reply the checks below would only judge an empty response.
    ASSERT_TRUE(client.send(request, response, error)) << httplib::to_string(error);
    EXPECT_EQ(response.status, asked.status);
    EXPECT_EQ(response.get_header_value("X-Content-Type-Options"), "nosniff");
    // A run's report carries a policy with the hash of its own style, which the next test checks.
    const bool report = asked.target.starts_with("/run?") && asked.status == 200;
    if (!report) {
      EXPECT_EQ(response.get_header_value("Content-Security-Policy"), PagePolicy);
    }
    // The method is a plain character pointer, so one side is made a string to compare the text
    // and not the addresses.
    if (asked.method == std::string("HEAD")) {
      EXPECT_TRUE(response.body.empty());
    } else if (asked.status != 200) {
      EXPECT_NE(response.body.find("<p id=\"problem\">"), std::string::npos) << response.body;
      EXPECT_LT(response.body.size(), 4000u) << "a short page";
    }
    // HTTP requires a 405 to name the methods that are allowed.
    if (asked.status == 405) {
      EXPECT_EQ(response.get_header_value("Allow"), "GET, HEAD");
    }
  }
  // Many headers: refused before any page is made.
  httplib::Headers many;
  // The names differ by their number, so these are a hundred separate fields; 431 is the status
  // for request headers that are too large.
  for (int i = 0; i < 100; ++i) many.emplace("X-Filler-" + std::to_string(i), "x");
  const auto crowded = client.Get("/", many);
  ASSERT_TRUE(crowded);
  EXPECT_EQ(crowded->status, 431);
}

// Gives the form in which a Content-Security-Policy names a hash. Base64 writes four characters
// for every three bytes begun, so the 32 bytes of a SHA-256 give 4 * 11 = 44. EVP_EncodeBlock also
// writes a closing zero, which lands on the string's own terminator.
std::string Base64Sha256(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  std::string encoded(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                  static_cast<int>(length));
  return encoded;
}

TEST_F(LineServer, ARunsReportIsTheStationsPageAndAllowsItsOwnStyleAlone) {
  const ServeProcess server(location_);
  httplib::Client client("127.0.0.1", server.Port());
  const auto reply = client.Get("/run?id=" + std::to_string(ids_.front()));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200);
  const auto store = store::ResultsStore::Open(location_, store::StoreAccess::Read);
  // The expected page is made here from the stored run, so the server may add nothing of its own
  // around the report.
  EXPECT_EQ(reply->body, station::HtmlPage(store->FindRun(ids_.front())->result));
  // The 7 skips the tag itself. A browser hashes exactly the text between the tags, white space
  // included, so the cut must not take in or lose a character.
  const std::size_t from = reply->body.find("<style>") + 7;
  const std::string style = reply->body.substr(from, reply->body.find("</style>") - from);
  const std::string policy = reply->get_header_value("Content-Security-Policy");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("style-src 'sha256-" + Base64Sha256(style) + "'"), std::string::npos)
      << policy;
  // With default-src 'none' and no script directive, no script may run; the next check rules out
  // keywords such as 'unsafe-inline', which would let in styles beyond the hashed one.
  EXPECT_EQ(policy.find("script"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
}

TEST(ServeCommand, ARunsReportIsByteForByteTheOneTheRunWrote) {
  const TempFolder folder("lineview_report");
  const std::string plan = (folder.Root() / "plan.json").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program reads it. The plan's name, like the serial and operator below, holds
  // characters that HTML must escape, so both ways of making the report have to escape them alike.
  std::ofstream(plan) << R"({"name": "tone <&>", "program": ")" << HelperProgram("Calib102.OUT")
                      << R"(", "steps": [
    {"name": "left", "type": "tone", "channel": 1, "frequency_hz": 1000, "level_db": 80,
     "settle_ms": 0, "limits": {"level_db_spl": {"lower": 70, "upper": 90}}},
    {"name": "sweep", "type": "sweep", "channel": 1, "level_db": 80, "settle_ms": 0,
     "limits": {"mask": [{"frequency_hz": 250, "lower": 60, "upper": 100},
       {"frequency_hz": 500, "lower": 60, "upper": 100}, {"frequency_hz": 750, "lower": 60, "upper": 100},
       {"frequency_hz": 1000, "lower": 60, "upper": 100}, {"frequency_hz": 1500, "lower": 60, "upper": 100},
       {"frequency_hz": 2000, "lower": 60, "upper": 100}, {"frequency_hz": 3000, "lower": 60, "upper": 100},
       {"frequency_hz": 4000, "lower": 60, "upper": 100}, {"frequency_hz": 6000, "lower": 60, "upper": 100},
       {"frequency_hz": 8000, "lower": 80.5, "upper": 100}, {"frequency_hz": 10000, "lower": 60, "upper": 100}]}}]})";
  const std::string location = (folder.Root() / "station.sqlite").string();
  const std::string report = (folder.Root() / "report.html").string();
  ChildProcess run(HelperProgram("quorva-measure"),
                   {"run", plan, "--serial", "SN \"7\" <b>", "--operator", "Ann & Bo", "--store",
                    location, "--report", report},
                   ChildProcess::Errors::Output);
  // Read to the end before waiting: a child whose output fills a pipe blocks until somebody reads
  // it.
  const std::string printed = run.ReadAll();
  // The code is only bounded, as the test needs a stored run and a written report and not one
  // particular outcome.
  ASSERT_LE(run.Wait(), 4) << printed;
  const ServeProcess server(location);
  // The store is new and holds this one run, so its id is 1.
  const auto served = httplib::Client("127.0.0.1", server.Port()).Get("/run?id=1");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, FileBytes(report));
}

TEST_F(LineServer, DropsAClientThatSendsNoRequest) {
  const ServeProcess server(location_);
  const int socket = ConnectTo(server.Port());
  // The blank line that ends the headers is left out, so the server has to go on waiting for the
  // rest.
  const std::string partial = "GET / HTTP/1.1\r\nHost: x\r\n";  // and nothing more
  ASSERT_EQ(send(socket, partial.data(), partial.size(), 0), static_cast<ssize_t>(partial.size()));
  const auto start = std::chrono::steady_clock::now();
  // The server gives up on it after its read timeout (5 s): a refusal, or the connection closed.
  char buffer[4096];
  // Blocks until the server answers or closes. A close gives 0 and an error -1, and both become an
  // empty answer below.
  const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  close(socket);
  // The two bounds lie around the 5 s timeout: the upper one shows that the client is dropped, the
  // lower one that a slow client is first given its time.
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_GE(waited, std::chrono::seconds(4));
  const std::string answer(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 400")) << answer;
}

// Joins the filled store of LineServer with a parameter, the signal to send.
class ServerEnding : public LineServer, public testing::WithParamInterface<int> {};

TEST_P(ServerEnding, ASignalEndsItWithTheShellsCode) {
  ServeProcess server(location_);
  ASSERT_GT(server.Port(), 0);
  httplib::Client client("127.0.0.1", server.Port());
  ASSERT_TRUE(client.Get("/"));
  // Taken once a page has been served, so the comparison below shows what ending the server does
  // to the store's file.
  const std::string before = FileBytes(location_);
  // A shell reports a process ended by a signal as 128 plus its number: 130 for SIGINT and 143 for
  // SIGTERM. Calling End here also keeps the destructor from sending a second signal.
  EXPECT_EQ(server.End(GetParam()), 128 + GetParam());
  EXPECT_EQ(FileBytes(location_), before) << "the store only read";
  EXPECT_FALSE(httplib::Client("127.0.0.1", server.Port()).Get("/")) << "no longer listening";
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerEnding, testing::Values(SIGINT, SIGTERM));

TEST_F(LineServer, ServesWhileAClientGoesAwayMidReply) {
  const ServeProcess server(location_);
  // Many clients that close at once, without reading: no SIGPIPE ends the server.
  for (int i = 0; i < 20; ++i) {
    const int socket = ConnectTo(server.Port());
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    // The request is complete, so the server has a reply to write although its reader is leaving.
    // Writing to a connection the peer has closed can raise SIGPIPE, which by default ends the
    // process.
    send(socket, request.data(), request.size(), 0);
    close(socket);
  }
  // A new connection answered after all of them shows that the process still runs and still
  // accepts.
  const auto reply = httplib::Client("127.0.0.1", server.Port()).Get("/");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

TEST_F(LineServer, RefusesAnAddressInUse) {
  const ServeProcess first(location_);
  ASSERT_GT(first.Port(), 0);
  ChildProcess second(
      HelperProgram("quorva-measure"),
      {"serve", "--store", location_, "--listen", "127.0.0.1:" + std::to_string(first.Port())},
      ChildProcess::Errors::Output);
  // One line and not the whole output: a second server that did start would keep its output open,
  // and reading to its end would hang the test.
  const std::string printed = second.ReadLine();
  if (printed.starts_with("serving")) second.Kill(SIGTERM);  // it shares the port: the fault
  EXPECT_EQ(second.Wait(), 5) << printed;
  EXPECT_NE(printed.find("cannot listen on 127.0.0.1:" + std::to_string(first.Port())),
            std::string::npos)
      << printed;
}

TEST(ServeCommand, RefusesABadCommandLineAndAStoreThatIsNotThere) {
  const TempFolder folder("lineview_serve_command");
  const std::string missing = (folder.Root() / "none.sqlite").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // Code 2 stands for a command line that is refused as written, here even though the store is
  // missing too; 70000, for one, is above the highest port, 65535. Only the last line is well
  // formed, so it gets as far as the store and ends with 5.
  const std::vector<Case> cases = {
      {{"serve"}, 2},
      {{"serve", "--store", missing, "--listen", "127.0.0.1"}, 2},
      {{"serve", "--store", missing, "--listen", "127.0.0.1:70000"}, 2},
      {{"serve", "--store", missing, "--listen", "::1:80"}, 2},
      {{"serve", "--store", missing, "--port", "80"}, 2},
      {{"serve", "--store", missing, "extra"}, 2},
      {{"serve", "--store", missing, "--listen", "127.0.0.1:0"}, 5},
  };
  for (const Case& c : cases) {
    ChildProcess process(HelperProgram("quorva-measure"), c.arguments,
                         ChildProcess::Errors::Output);
    const std::string output = process.ReadAll();
    EXPECT_EQ(process.Wait(), c.exitCode) << output;
    EXPECT_NE(output.find("quorva-measure"), std::string::npos) << output;
  }
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a read creates no store";
}

// The program copied without its server module, or beside a file of the module's name that is no
// module: `serve` is refused with the path it looked at, whatever lies in the loader's path.
TEST(ServeCommand, IsRefusedWhenItsModuleIsNotBesideTheProgram) {
  const TempFolder folder("lineview_serve_module");
  const std::filesystem::path built = std::filesystem::path(HelperProgram("quorva-measure"));
  // The program's shared library is copied along with it; the server module is left behind on
  // purpose.
  for (const char* file : {"quorva-measure", "libQUORVADLL.so"})
    std::filesystem::copy_file(built.parent_path() / file, folder.Root() / file);
  const std::filesystem::path module = folder.Root() / "quorva-measure-serve.so";
  const std::string store = (folder.Root() / "line.sqlite").string();
  // The order matters, as both rounds share the folder: first no file has the module's name, then
  // a text file does and stays there.
  for (const bool impostor : {false, true}) {
    if (impostor) std::ofstream(module) << "not a module\n";
    ChildProcess process((folder.Root() / "quorva-measure").string(),
                         {"serve", "--store", store, "--listen", "127.0.0.1:0"},
                         ChildProcess::Errors::Output);
    const std::string output = process.ReadAll();
    EXPECT_EQ(process.Wait(), 5) << output;
    // The message must hold the full path in the copy's folder, which shows that the module was
    // looked for beside the program.
    EXPECT_NE(output.find(module.string()), std::string::npos) << output;
  }
  EXPECT_FALSE(std::filesystem::exists(store)) << "no store is opened without the server";
}

TEST(ServeCommand, ServesAPostgresStoreThroughARoleThatMaySelectAlone) {
  if (!PostgresOwnerUri())
    GTEST_SKIP() << "no PostgreSQL server: run through scripts/with-postgres.sh";
  const FreshStore fresh(TestEngine::Postgres);
  // Written before the grants below, because GRANT on all tables covers only the tables that exist
  // at that moment.
  line::WriteLine(*fresh.Open(), line::TypicalLine());
  // A role of this test that may read the store's tables and nothing more.
  const std::string role = "quorva_reader_" + std::to_string(getpid());
  const std::string password = "reader-" + std::to_string(getpid());
  const auto owner = fresh.OwnerConnection();
  const std::string schema =
      std::get<std::string>(owner->Query("SELECT current_schema()").at(0).at(0));
  // Clears a role that an earlier process with the same id may have left behind.
  owner->Execute("DROP ROLE IF EXISTS " + role);
  owner->Execute("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'");
  // SELECT on the tables is not enough by itself: without USAGE on the schema the role cannot
  // reach them.
  owner->Execute("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
  owner->Execute("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role);
  // The owner's location with the reader in place of the owner.
  std::string reader = fresh.OwnerLocation();
  const std::size_t user = reader.find("://") + 3;
  reader.replace(user, reader.find('@') - user, role + ":" + password);
  {
    const ServeProcess server(reader);
    ASSERT_GT(server.Port(), 0) << server.Announcement();
    EXPECT_EQ(server.Announcement().find(password), std::string::npos) << "no password shown";
    httplib::Client client("127.0.0.1", server.Port());
    for (const char* page : {"/", "/units", "/calibrations", "/unit?serial=QV2-1003"}) {
      const auto reply = client.Get(page);
      ASSERT_TRUE(reply) << page;
      EXPECT_EQ(reply->status, 200) << page << reply->body;
      // A page may answer 200 and still say that something could not be read, so the status alone
      // would not show a missing right.
      EXPECT_EQ(reply->body.find("cannot be read"), std::string::npos) << page;
    }
  }
  // And the role may indeed do nothing else.
  const auto asReader = store::ConnectPostgres(store::ParseStoreLocation(reader));
  // Shows that the role is as narrow as intended; if it could delete, the pages above would prove
  // nothing about SELECT alone.
  EXPECT_THROW(asReader->Execute("DELETE FROM run"), store::StoreFailure);
  // PostgreSQL does not drop a role that still holds privileges, so both grants are taken back
  // first.
  owner->Execute("REVOKE ALL ON ALL TABLES IN SCHEMA " + schema + " FROM " + role);
  owner->Execute("REVOKE ALL ON SCHEMA " + schema + " FROM " + role);
  owner->Execute("DROP ROLE " + role);
}

}  // namespace

namespace {

// A station goes on writing runs while the pages are read: every run it writes is kept, every
// page answers meanwhile, and the next load of the pages shows the runs.
class ServedWhileWritten : public StoreEngineTest {};

// The count must stand directly after the opening tag of the page's first note: stoll reads the
// digits and stops at the first other character. A page without a note gives -1, which equals no
// real count.
std::int64_t RunsOnTheOverview(const std::string& page) {
  const std::string opening = "<p class=\"note\">";
  const std::size_t from = page.find(opening);
  return from == std::string::npos ? -1 : std::stoll(page.substr(from + opening.size()));
}

TEST_P(ServedWhileWritten, LosesNoRunAndShowsTheNewOnesOnTheNextLoad) {
  const std::vector<line::Attempt> before = line::TypicalLine();
  {
    // The scope lets go of this handle before the server starts.
    const auto store = Fresh().Open();
    line::WriteLine(*store, before);
  }
  constexpr int Written = 30;
  std::vector<line::Attempt> later;
  for (int i = 0; i < Written; ++i) {
    line::Attempt attempt;
    attempt.serial = "QV2-W" + std::to_string(i);
    attempt.station = "D";
    // The minute is padded to two digits, since WriteLine reads the start back to work out the
    // end: attempt 7 starts at 08:07:00Z.
    attempt.startUtc =
        "2026-12-22T08:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00Z";
    // Rises from 79.5 to 80.95 for the last attempt, so each one stays within the limits of 79 and
    // 81.
    attempt.level = 79.5 + 0.05 * i;
    later.push_back(attempt);
  }
  const ServeProcess server(Fresh().Location());
  httplib::Client client("127.0.0.1", server.Port());
  const auto first = client.Get("/");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  // The attempt that never ended is among these, so the overview counts incomplete runs too.
  EXPECT_EQ(RunsOnTheOverview(first->body), static_cast<std::int64_t>(before.size()));

  // Only the writing thread touches this vector until it is joined, so it needs no lock; the
  // atomic flag serves just to end the loop of page loads.
  std::vector<store::RunId> written;
  std::atomic<bool> writing = true;
  std::thread station([&] {
    // The thread opens a handle of its own, as a station in another process would.
    const auto store = Fresh().Open();
    for (const line::Attempt& attempt : later) {
      // One attempt per call, so that the runs reach the store one after another while pages are
      // being loaded.
      const std::vector<store::RunId> ids = line::WriteLine(*store, {attempt});
      written.insert(written.end(), ids.begin(), ids.end());
    }
    writing = false;
  });
  int loads = 0;
  while (writing) {
    for (const char* page : {"/", "/units"}) {
      const auto reply = client.Get(page);
      ASSERT_TRUE(reply) << page;
      EXPECT_EQ(reply->status, 200) << page;
      ++loads;
    }
  }
  // The join comes before any read of the written ids: it makes the thread's last insertions
  // visible here.
  station.join();
  // Without a single load, nothing would have been read beside the writing.
  EXPECT_GT(loads, 0);

  // The loop below indexes both lists together, so their lengths have to agree first.
  ASSERT_EQ(written.size(), later.size());
  const auto store = Fresh().Open();
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Each run is looked up by the id its write returned and must carry the serial of the attempt
    // in the same place, so a lost run and a mixed-up one both show.
    const std::optional<store::StoredRun> run = store->FindRun(written[i]);
    ASSERT_TRUE(run) << later[i].serial;
    EXPECT_EQ(run->result.identity.serial, later[i].serial);
    EXPECT_TRUE(run->result.verdict.has_value()) << later[i].serial;
  }
  const auto reloaded = client.Get("/");
  ASSERT_TRUE(reloaded);
  // The server was not restarted, so the 30 new runs must come from reading the store again and
  // not from figures kept since the first load.
  EXPECT_EQ(RunsOnTheOverview(reloaded->body),
            static_cast<std::int64_t>(before.size() + later.size()));
  const auto unit = client.Get("/unit?serial=" + later.back().serial);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->status, 200);
  EXPECT_NE(unit->body.find(later.back().serial), std::string::npos);
}

// Runs the test once for each engine, with EngineName giving the name of each instance.
INSTANTIATE_TEST_SUITE_P(Engines, ServedWhileWritten,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace

// Which engine a location names, and how it is shown: no secret, in any of the ways libpq takes
// one, reaches the masked name or the message of a location refused or a connection that fails.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreLocation.h"
#include "tests/store/StoreEngines.h"

namespace {

constexpr const char* Secret = "Zebra-Quartz-9174";

struct LocationCase {
  std::string text;
  // Empty: refused as unreadable.
  std::optional<std::string> masked;
  // The secret as libpq reads it, decoded.
  std::string secret = "{S}";
};

// {S} stands for the secret.
std::string WithSecret(std::string text, const std::string& secret = Secret) {
  const std::string mark = "{S}";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
    text.replace(at, mark.size(), secret);
  return text;
}

const std::vector<LocationCase> PasswordForms = {
    {"postgresql://station:{S}@db.example/results", "postgresql://station:****@db.example/results"},
    {"POSTGRESQL://station:{S}@db/results", "postgresql://station:****@db/results"},
    {"Postgres://station:{S}@db1:5432,db2:5433/results?sslmode=verify-full",
     "postgres://station:****@db1:5432,db2:5433/results?sslmode=verify-full"},
    {"postgresql://station@db/results?password={S}&sslmode=disable",
     "postgresql://station:****@db/results?sslmode=disable"},
    {"postgresql://u@h/db?pass%77ord={S}", "postgresql://u:****@h/db"},
    {"postgresql://u:%5A%65bra-Quartz-9174@h/db", "postgresql://u:****@h/db"},
    {"postgresql://u:{S}%3F%26x=1@h/db", "postgresql://u:****@h/db", "{S}?&x=1"},
    {"postgresql://u@h/db?sslpassword={S}", "postgresql://u@h/db?sslpassword=****"},
    {"postgresql://:{S}@/db?host=/run/postgresql", "postgresql://:****@/db?host=/run/postgresql"},
    {"host=db user=station password={S} dbname=results",
     "user=station password=**** dbname=results host=db"},
    {"  password = '{S} x' host=db", "password=**** host=db", "{S} x"},
    {"password='{S}\\'x' host=db", "password=**** host=db", "{S}'x"},
    {"dbname='my results' password={S}", "password=**** dbname='my results'"},
    // Unencoded characters libpq would read as the host or the database.
    {"postgresql://u:{S}/x@h/db", std::nullopt},
    {"postgresql://u:{S}@x@h/db", std::nullopt},
    // Malformed: libpq's reason would quote the password.
    {"postgresql://u:{S}%zz@h/db", std::nullopt},
    {"postgresql://u@h/db?password={S}&nokeyword=1", std::nullopt},
    {"host=db password='{S}", std::nullopt},
    {"host=db {S}", std::nullopt},
};

TEST(StoreLocationTest, NoSecretInAnyPasswordForm) {
  for (const LocationCase& form : PasswordForms) {
    const std::string text = WithSecret(form.text);
    SCOPED_TRACE(text);
    try {
      const store::StoreLocation location = store::ParseStoreLocation(text);
      EXPECT_EQ(location.engine, store::Engine::Postgres);
      ASSERT_TRUE(form.masked) << "read: " << location.masked;
      EXPECT_EQ(location.masked, *form.masked);
      EXPECT_EQ(location.masked.find("Quartz"), std::string::npos);
      // What the connection is given is the secret itself.
      EXPECT_EQ(store::Parameter(location, "password")
                    .value_or(store::Parameter(location, "sslpassword").value_or("")),
                WithSecret(form.secret));
    } catch (const store::StoreFailure& failure) {
      EXPECT_FALSE(form.masked) << failure.what();
      const std::string message = failure.what();
      EXPECT_EQ(message.find("Quartz"), std::string::npos) << message;
      EXPECT_EQ(message.find("x@h"), std::string::npos) << message;
    }
  }
}

TEST(StoreLocationTest, WhichLocationsArePostgres) {
  const std::vector<std::pair<std::string, store::Engine>> cases = {
      {"quorva-results.sqlite", store::Engine::Sqlite},
      {"results/station:s3cret@x.sqlite", store::Engine::Sqlite},
      {"postgresql-results.sqlite", store::Engine::Sqlite},
      {"hostname=x.sqlite", store::Engine::Sqlite},
      {"file://x.sqlite", store::Engine::Sqlite},
      {"postgres://db/results", store::Engine::Postgres},
      {"PostgreSQL://db/results", store::Engine::Postgres},
      {"host=db", store::Engine::Postgres},
      {" dbname = results", store::Engine::Postgres},
  };
  for (const auto& [text, engine] : cases) {
    EXPECT_EQ(store::ParseStoreLocation(text).engine, engine) << text;
    if (engine == store::Engine::Sqlite) {
      EXPECT_EQ(store::ParseStoreLocation(text).masked, text);
    }
  }
}

std::string OpenFailure(const std::string& location) {
  try {
    store::ResultsStore::Open(location, store::StoreAccess::Read);
  } catch (const store::StoreFailure& failure) {
    return failure.what();
  }
  return {};
}

// libpq's messages of a failed connection quote parts of what it was given.
TEST(StoreLocationTest, NoSecretInAFailedConnection) {
  const TempFolder folder("store");
  const std::string socketFolder = folder.Root().string();
  const std::vector<std::string> forms = {
      "postgresql://station:{S}@/quorva?host={H}",
      "POSTGRES://station@/quorva?host={H}&password={S}",
      "postgresql://station@/quorva?host={H}&pass%77ord={S}",
      "host={H} user=station password='{S} x' dbname=quorva",
      "host={H} password={S}",
  };
  for (std::string form : forms) {
    form.replace(form.find("{H}"), 3, socketFolder);
    const std::string text = WithSecret(form);
    const std::string message = OpenFailure(text);
    EXPECT_FALSE(message.empty()) << text;
    EXPECT_EQ(message.find("Quartz"), std::string::npos) << message;
    EXPECT_NE(message.find(store::MaskedPassword), std::string::npos) << message;
    EXPECT_NE(message.find(socketFolder), std::string::npos) << message;
  }
}

TEST(StoreLocationTest, NoSecretWhenTheServerRefusesThePassword) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  const store::StoreLocation station = store::ParseStoreLocation(PostgresStationUri().value());
  const std::string host = store::Parameter(station, "host").value();
  const std::string user = store::Parameter(station, "user").value();
  const std::string database = store::Parameter(station, "dbname").value();
  const std::vector<std::string> forms = {
      "postgresql://" + user + ":{S}@/" + database + "?host=" + host,
      "postgresql://" + user + "@/" + database + "?host=" + host + "&pass%77ord={S}",
      "host=" + host + " user=" + user + " dbname=" + database + " password='{S} x'",
  };
  for (const std::string& form : forms) {
    const std::string message = OpenFailure(WithSecret(form));
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find("Quartz"), std::string::npos) << message;
  }
}

}  // namespace

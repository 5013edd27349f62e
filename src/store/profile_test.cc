/*
 * Runs loads, setters and resets of a profile against real files in a temporary home, then
 * compares the file's exact bytes, or a fresh load of it, with the record in memory. Many tests
 * begin with LoadedProfile, which writes the first-run text when the file is missing, so a known
 * GBP profile is the usual starting point. Two records loaded from the same home stand for two
 * runs of the program: neither sees the other's changes except through the file. The last tests
 * cover the masked token and the currency sign, which need no file.
 */
#include "store/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/clock.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/target_system.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A profile as start-up leaves it: the computed path, loaded from the file.
Profile LoadedProfile(const TemporaryHome& home) {
  Profile profile;
  // The path has to be set before the load, which opens whatever FileUrl holds; a "fileUrl" member
  // in the file then replaces it.
  profile.FileUrl = home.ProfilePath();
  Error error = profile.GetFromJsonFile(DataFilesIn(home));
  // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can be used only in a function
  // that returns void.
  EXPECT_TRUE(error.ok()) << error.text();
  return profile;
}

TEST(ProfileLoadTest, FirstRunCreatesTheDirectoryAndTheFixedFirstRunText) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  EXPECT_EQ(ReadFile(home.ProfilePath()),
            "{\n\t\t\t\"name\": \"Chief\",\n\t\t\t\"token\": \"\",\n\t\t\t\"baseCurrency\": "
            "\"GBP\"\n\t\t}");
  // Other tests use this size alone as a sign that the file still holds the first-run text, since
  // a save writes a longer, compact one.
  EXPECT_EQ(ReadFile(home.ProfilePath()).size(), 66u);
  EXPECT_EQ(profile.Name, "Chief");
  EXPECT_EQ(profile.Token, "");
  EXPECT_EQ(profile.BaseCurrency, "GBP");
  EXPECT_EQ(profile.FileUrl, home.ProfilePath());
  // The first-run text has no last-checked members, so these two fields keep the values a new
  // Profile has.
  EXPECT_TRUE(profile.LastCheckedTime.IsZero());
  EXPECT_EQ(profile.LastCheckedAmount, 0);
}

TEST(ProfileLoadTest, MembersReplaceOnlyTheFieldsTheyName) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // The upper-case member name also shows that names match fields without regard to case.
  WriteFile(home.ProfilePath(), "{\"NAME\":\"Ada\"}");
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  profile.Token = "kept";
  ASSERT_TRUE(profile.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_EQ(profile.Name, "Ada");
  EXPECT_EQ(profile.Token, "kept");
  EXPECT_EQ(profile.FileUrl, home.ProfilePath());
}

TEST(ProfileLoadTest, ReportsTheReadersErrorsAndNeverRewritesTheFile) {
  TemporaryHome home;
  home.MakeDataDirectory();
  const struct {
    const char* text;
    // An ok Error has an empty text, so "null" is a file that loads without error and sets
    // nothing. The byte order mark is refused at its first byte, EF, which the message shows as
    // the character U+00EF, in UTF-8 C3 AF.
    const char* error;
  } cases[] = {
      {"null", ""},
      {"", "unexpected end of JSON input"},
      {"\xEF\xBB\xBF{}", "invalid character '\xC3\xAF' looking for beginning of value"},
      {"{\"name\":\"Ada\",}", "invalid character '}' looking for beginning of object key string"},
  };
  for (const auto& row : cases) {
    WriteFile(home.ProfilePath(), row.text);
    Profile profile;
    profile.FileUrl = home.ProfilePath();
    EXPECT_EQ(profile.GetFromJsonFile(DataFilesIn(home)).text(), row.error) << "file: " << row.text;
    // An empty file counts as present: it must stay empty and not be given the first-run text as a
    // missing one would.
    EXPECT_EQ(ReadFile(home.ProfilePath()), row.text);
  }
}

TEST(ProfileSaveTest, WritesTheWholeRecordCompactlyInDeclaredOrder) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  ASSERT_TRUE(profile.SetNameAndSave(DataFilesIn(home), "Ada").ok());
  // The first-run text lacks the last three members, yet the save writes them: ChangeAndSave
  // decodes the file into a new Profile that already carries this record's FileUrl, and then
  // writes out all six fields. A time never set comes out as the year 1.
  const std::string expected =
      "{\"name\":\"Ada\",\"token\":\"\",\"baseCurrency\":\"GBP\",\"fileUrl\":\"" +
      JsonEscaped(home.ProfilePathAsVyNamesIt()) +
      "\",\"lastCheckedTime\":\"0001-01-01T00:00:00Z\","
      "\"lastCheckedAmount\":0}";
  EXPECT_EQ(ReadFile(home.ProfilePath()), expected);
}

TEST(ProfileSaveTest, KeepsTheOffsetAndFractionOfTheStoredTime) {
  TemporaryHome home;
  home.MakeDataDirectory();
  Profile profile;
  profile.Name = "Ada";
  profile.BaseCurrency = "EUR";
  profile.FileUrl = "/home/ada/vy/profile.json";
  ASSERT_TRUE(ParseRfc3339("2024-03-05T18:42:07.1234567+01:00", &profile.LastCheckedTime).ok());
  profile.LastCheckedAmount = 1520.75;
  // Reset writes to the path of the record it is called on, so the "/home/ada" path in the
  // replacement is mere data here and is not opened.
  Profile writer;
  writer.FileUrl = home.ProfilePath();
  ASSERT_TRUE(writer.Reset(DataFilesIn(home), profile).ok());
  const std::string saved = ReadFile(home.ProfilePath());
  EXPECT_EQ(saved,
            "{\"name\":\"Ada\",\"token\":\"\",\"baseCurrency\":\"EUR\",\"fileUrl\":\"/home/ada/vy/"
            "profile.json\",\"lastCheckedTime\":\"2024-03-05T18:42:07.1234567+01:00\","
            "\"lastCheckedAmount\":1520.75}");
  EXPECT_EQ(saved.size(), 166u);
}

TEST(ProfileSaveTest, ANumberThatCannotBeWrittenLeavesTheFileAsItWas) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  const std::string before = ReadFile(home.ProfilePath());
  // The setter changes this record before it touches the file, so the NaN stays in memory, while
  // json::Write fails on the copy read from disk before the file is replaced.
  EXPECT_EQ(profile.SetLastCheckedAndSave(DataFilesIn(home), platform::Now(), std::nan("")).text(),
            "json: unsupported value: NaN");
  EXPECT_TRUE(std::isnan(profile.LastCheckedAmount));
  EXPECT_EQ(ReadFile(home.ProfilePath()), before);
}

TEST(ProfileSaveTest, ATimeTheReaderWouldRefuseLeavesTheFileAsItWas) {
  // 2027-01-04T07:00:00Z, as a clock reads it in a zone 24 hours and 59
  // minutes east, and 8000 years of 365 days later.
  const struct {
    const char* what;
    Error (*save)(const DataFiles&, Profile&);
    const char* error;
  } cases[] = {
      {"a valuation in a zone too far east",
       [](const DataFiles& f, Profile& p) {
         // The offset is 86400 + 3540 = 89940 seconds, so the local time in the message is 24:59
         // past 07:00 on 4 January, which is 07:59 on the 5th.
         return p.SetLastCheckedAndSave(f, {1799046000, 0, 24 * 3600 + 59 * 60}, 2);
       },
       "time \"2027-01-05T07:59:00+24:59\" cannot be written: its offset from UTC is 24 hours "
       "or more"},
      {"a reset past the year 9999",
       [](const DataFiles& f, Profile& p) {
         // 8000 years of 365 days are 2920000 days, 1940 fewer than 8000 Gregorian years have, so
         // the date is 10021-09-12 and not 10027-01-04. The LL keeps the product, 252288000000
         // seconds, from overflowing a 32-bit int.
         return p.Reset(f, DefaultProfile({1799046000 + 8000LL * 365 * 86400, 0, 0}));
       },
       "time \"10021-09-12T07:00:00Z\" cannot be written: its year is outside 0000 to 9999"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    Profile profile = LoadedProfile(home);
    ASSERT_TRUE(profile.SetNameAndSave(DataFilesIn(home), "Ada").ok());
    const std::string before = ReadFile(home.ProfilePath());
    EXPECT_EQ(row.save(DataFilesIn(home), profile).text(), row.error);
    EXPECT_EQ(ReadFile(home.ProfilePath()), before);
    // The file must also still load: a time that the writer let through but the reader refuses
    // would make the next start fail.
    EXPECT_TRUE(LoadedProfile(home).LastCheckedTime.IsZero());
  }
}

TEST(ProfileSaveTest, AFailedWriteIsReportedByEverySetterAndKeepsTheChangeInMemory) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  fs::remove(home.ProfilePath());
  fs::create_directory(home.ProfilePath());  // no file can be written here
  EXPECT_FALSE(profile.SetNameAndSave(DataFilesIn(home), "Ada").ok());
  EXPECT_FALSE(profile.SetTokenAndSave(DataFilesIn(home), "token").ok());
  // A code that passes the check, so that the failure comes from the save and not from the refusal
  // of the currency.
  EXPECT_FALSE(profile.SetCurrencyAndSave(DataFilesIn(home), "eur").ok());
  EXPECT_FALSE(profile.SetLastCheckedAndSave(DataFilesIn(home), platform::Now(), 2).ok());
  EXPECT_EQ(profile.Name, "Ada");
  EXPECT_EQ(profile.Token, "token");
  EXPECT_EQ(profile.BaseCurrency, "EUR");
  // The valuation has to be the last call for this to hold 2, since the change to EUR sets the
  // amount to 0.
  EXPECT_EQ(profile.LastCheckedAmount, 2);
}

TEST(ProfileSetterTest, SetCurrencyUpperCasesAndAcceptsOnlyThreeCodes) {
  TemporaryHome home;
  // The check and the message both use the upper-cased input, so "jpy" is reported as JPY. Nothing
  // is trimmed: "gbp " fails for its final space. Upper-casing goes beyond ASCII, turning C3 A9
  // into C3 89.
  const struct {
    const char* input;
    const char* error;  // empty when accepted
    const char* stored;
  } cases[] = {
      {"usd", "", "USD"},
      {"Eur", "", "EUR"},
      {"GBP", "", "GBP"},
      {"jpy", "base currency must be GBP, USD or EUR, not JPY", "GBP"},
      {"", "base currency must be GBP, USD or EUR, not ", "GBP"},
      {"gbp ", "base currency must be GBP, USD or EUR, not GBP ", "GBP"},
      {"\xC3\xA9ur", "base currency must be GBP, USD or EUR, not \xC3\x89UR", "GBP"},
  };
  for (const auto& row : cases) {
    Profile profile = LoadedProfile(home);
    Error error = profile.SetCurrencyAndSave(DataFilesIn(home), row.input);
    EXPECT_EQ(error.text(), row.error) << "input: " << row.input;
    EXPECT_EQ(profile.BaseCurrency, row.stored) << "input: " << row.input;
    Profile reloaded = LoadedProfile(home);
    EXPECT_EQ(reloaded.BaseCurrency, row.stored) << "input: " << row.input;
    // With the file gone, the next row's load writes the first-run text again, so each row starts
    // from GBP.
    fs::remove(home.ProfilePath());
  }
}

TEST(ProfileSetterTest, ANewCurrencyForgetsTheLastTotalAndKeepsItsTime) {
  const struct {
    const char* input;
    const char* currency;
    // Every row starts from GBP with a total of 15200. "gbp" equals the held code once
    // upper-cased, so the total stays, and "jpy" is refused before anything changes.
    double amount;
  } cases[] = {
      {"usd", "USD", 0},
      {"eur", "EUR", 0},
      {"gbp", "GBP", 15200},
      {"jpy", "GBP", 15200},
  };
  Timestamp checked;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T14:03:07+01:00", &checked).ok());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.input);
    TemporaryHome home;
    Profile profile = LoadedProfile(home);
    ASSERT_TRUE(profile.SetLastCheckedAndSave(DataFilesIn(home), checked, 15200).ok());
    (void)profile.SetCurrencyAndSave(DataFilesIn(home), row.input);
    // The same change is applied once to the record in memory and once to the one read from disk,
    // so both results are checked.
    for (const Profile& record : {profile, LoadedProfile(home)}) {
      EXPECT_EQ(record.BaseCurrency, row.currency);
      EXPECT_EQ(record.LastCheckedAmount, row.amount);
      EXPECT_EQ(record.LastCheckedTime, checked);
    }
  }
}

TEST(ProfileSetterTest, ANewCurrencyKeepsATotalAnotherRunTookInIt) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  Profile other_run = LoadedProfile(home);
  ASSERT_TRUE(other_run.SetCurrencyAndSave(DataFilesIn(home), "usd").ok());
  ASSERT_TRUE(other_run.SetLastCheckedAndSave(DataFilesIn(home), platform::Now(), 900).ok());
  profile.LastCheckedAmount = 15200;  // in pounds, as this run loaded it

  // The two copies part ways here. This record goes from GBP to USD and drops its 15200, but the
  // file is already in USD, so the change returns early there and the other run's 900 survives.
  ASSERT_TRUE(profile.SetCurrencyAndSave(DataFilesIn(home), "usd").ok());
  EXPECT_EQ(profile.LastCheckedAmount, 0);
  EXPECT_EQ(LoadedProfile(home).LastCheckedAmount, 900);
}

TEST(ProfileSetterTest, NameMustNotBeEmptyButTokenMay) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  EXPECT_EQ(profile.SetNameAndSave(DataFilesIn(home), "").text(), "name cannot be empty");
  // The refusal comes before the file is opened for a save, so the first-run text is still there.
  EXPECT_EQ(ReadFile(home.ProfilePath()).size(), 66u);
  ASSERT_TRUE(profile.SetNameAndSave(DataFilesIn(home), " ").ok());
  EXPECT_EQ(LoadedProfile(home).Name, " ");
  ASSERT_TRUE(profile.SetTokenAndSave(DataFilesIn(home), "abc").ok());
  ASSERT_TRUE(profile.SetTokenAndSave(DataFilesIn(home), "").ok());
  EXPECT_EQ(LoadedProfile(home).Token, "");
}

TEST(ProfileSetterTest, SetLastCheckedStoresTheTimeGivenInItsZone) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  Timestamp checked;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T18:42:07.1234567-08:00", &checked).ok());
  ASSERT_TRUE(profile.SetLastCheckedAndSave(DataFilesIn(home), checked, 1520.75).ok());
  EXPECT_EQ(profile.LastCheckedTime, checked);
  // Looks for the text itself, because the offset must be written as it was given and not
  // converted to UTC, which would read 02:42:07 on the next day.
  EXPECT_NE(ReadFile(home.ProfilePath()).find("\"2024-03-05T18:42:07.1234567-08:00\""),
            std::string::npos);
  Profile reloaded = LoadedProfile(home);
  EXPECT_EQ(reloaded.LastCheckedTime, profile.LastCheckedTime);
  EXPECT_EQ(reloaded.LastCheckedAmount, 1520.75);
}

TEST(ProfileSetterTest, SetLastCheckedKeepsWhatAnotherRunSavedMeanwhile) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  Profile other_run = LoadedProfile(home);
  // From here the file has a name and currency that the first record, loaded earlier, knows
  // nothing of.
  ASSERT_TRUE(other_run.SetNameAndSave(DataFilesIn(home), "Grace").ok());
  ASSERT_TRUE(other_run.SetCurrencyAndSave(DataFilesIn(home), "eur").ok());
  Timestamp checked;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T14:03:07+01:00", &checked).ok());

  Error error = profile.SetLastCheckedAndSave(DataFilesIn(home), checked, 15200);
  ASSERT_TRUE(error.ok()) << error.text();
  const std::string expected =
      "{\"name\":\"Grace\",\"token\":\"\",\"baseCurrency\":\"EUR\",\"fileUrl\":\"" +
      JsonEscaped(home.ProfilePathAsVyNamesIt()) +
      "\",\"lastCheckedTime\":\"2024-03-05T14:03:07+01:00\",\"lastCheckedAmount\":15200}";
  EXPECT_EQ(ReadFile(home.ProfilePath()), expected);
  // A save takes the other run's fields into the file but not into this record, which still has
  // the name it loaded.
  EXPECT_EQ(profile.Name, "Chief");
  EXPECT_EQ(profile.LastCheckedTime, checked);
  EXPECT_EQ(profile.LastCheckedAmount, 15200);
}

TEST(ProfileSetterTest, EverySetterKeepsWhatAReportSavedMeanwhile) {
  constexpr char kReportsSave[] =
      "\"lastCheckedTime\":\"2024-03-05T14:03:07+01:00\",\"lastCheckedAmount\":15200}";
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so whatever a setter needs
    // must come in through its two parameters.
    Error (*set)(const DataFiles&, Profile&);
    const char* member;  // what the setter's own change looks like in the file
    // What is left of the report's save: a new currency forgets its total.
    const char* last_checked;
  } setters[] = {
      {"token", [](const DataFiles& f, Profile& p) { return p.SetTokenAndSave(f, "t0ken"); },
       "\"token\":\"t0ken\"", kReportsSave},
      {"name", [](const DataFiles& f, Profile& p) { return p.SetNameAndSave(f, "Grace"); },
       "\"name\":\"Grace\"", kReportsSave},
      {"currency", [](const DataFiles& f, Profile& p) { return p.SetCurrencyAndSave(f, "usd"); },
       "\"baseCurrency\":\"USD\"",
       "\"lastCheckedTime\":\"2024-03-05T14:03:07+01:00\",\"lastCheckedAmount\":0}"},
      {"path", [](const DataFiles& f, Profile& p) { return p.RestoreFileUrl(f); },
       "\"fileUrl\":", kReportsSave},
  };
  Timestamp checked;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T14:03:07+01:00", &checked).ok());
  for (const auto& setter : setters) {
    SCOPED_TRACE(setter.name);
    TemporaryHome home;
    // Both records are loaded before either saves, so this one holds no valuation. If a setter
    // wrote its own record out whole, the report's time and total would be lost.
    Profile set_run = LoadedProfile(home);
    Profile report_run = LoadedProfile(home);
    ASSERT_TRUE(report_run.SetLastCheckedAndSave(DataFilesIn(home), checked, 15200).ok());

    Error error = setter.set(DataFilesIn(home), set_run);
    ASSERT_TRUE(error.ok()) << error.text();
    const std::string saved = ReadFile(home.ProfilePath());
    // The path differs from home to home, so the "path" row looks just for the member's name,
    // which the report's save has already written too.
    EXPECT_NE(saved.find(setter.member), std::string::npos) << saved;
    EXPECT_NE(saved.find(setter.last_checked), std::string::npos) << saved;
  }
}

TEST(ProfileSetterTest, SetLastCheckedNeverWritesOverAFileItCannotReadBack) {
  const struct {
    const char* name;
    const char* contents;  // nullptr: the file is gone
  } cases[] = {
      {"missing file", nullptr},
      {"broken JSON", "{\"name\": \"Ada\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryHome home;
    Profile profile = LoadedProfile(home);
    // A load creates a missing file, but a save passes Missing::kFails and must not. The broken
    // text lacks its closing brace, so decoding fails before anything is written.
    if (test.contents == nullptr) {
      fs::remove(home.ProfilePath());
    } else {
      WriteFile(home.ProfilePath(), test.contents);
    }
    EXPECT_FALSE(profile.SetLastCheckedAndSave(DataFilesIn(home), platform::Now(), 15200).ok());
    if (test.contents == nullptr) {
      EXPECT_FALSE(fs::exists(home.ProfilePath()));
    } else {
      EXPECT_EQ(ReadFile(home.ProfilePath()), test.contents);
    }
  }
}

TEST(ProfileResetTest, WritesTheDefaultsAndLeavesTheRecordAlone) {
  TemporaryHome home;
  Profile profile = LoadedProfile(home);
  ASSERT_TRUE(profile.SetNameAndSave(DataFilesIn(home), "Ada").ok());
  Timestamp start_time;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T18:40:00.5+01:00", &start_time).ok());
  ASSERT_TRUE(profile.Reset(DataFilesIn(home), DefaultProfile(start_time)).ok());
  EXPECT_EQ(profile.Name, "Ada");
  EXPECT_EQ(profile.FileUrl, home.ProfilePath());
  // The empty "fileUrl" comes from DefaultProfile, which sets no path.
  EXPECT_EQ(ReadFile(home.ProfilePath()),
            "{\"name\":\"Chief\",\"token\":\"\",\"baseCurrency\":\"GBP\","
            "\"fileUrl\":\"\",\"lastCheckedTime\":\"2024-03-05T18:40:00.5+01:00\","
            "\"lastCheckedAmount\":0}");
}

TEST(ProfileRestoreFileUrlTest, StoresTheComputedPathAndSaves) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.ProfilePath(), "{\"fileUrl\":\"/somewhere/else.json\",\"name\":\"Ada\"}");
  Profile profile = LoadedProfile(home);
  EXPECT_EQ(profile.FileUrl, "/somewhere/else.json");
  // The record points at the other file by now. ChangeAndSave applies the change to the record
  // before it picks the file to open, so the save already goes to the computed path; in the
  // opposite order it would try "/somewhere/else.json".
  ASSERT_TRUE(profile.RestoreFileUrl(DataFilesIn(home)).ok());
  EXPECT_EQ(profile.FileUrl, home.ProfilePath());
  EXPECT_EQ(LoadedProfile(home).FileUrl, home.ProfilePath());
  EXPECT_FALSE(fs::exists("/somewhere/else.json"));
}

TEST(ProfileTextTest, MasksAllButTheLastFourCharactersOfTheToken) {
  // Four characters or fewer are hidden entirely, so a short token is not given away; from five
  // on, the last four show. Characters are counted, not bytes: five two-byte letters give one star
  // and four letters, and three euro signs, nine bytes, give three stars.
  const struct {
    const char* token;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"abc", "***"},
      {"abcd", "****"},
      {"abcde", "*bcde"},
      {"0123456789ab", "********89ab"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "*\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "***"},
  };
  for (const auto& row : cases) {
    Profile profile;
    profile.Name = "Ada";
    profile.Token = row.token;
    profile.BaseCurrency = "EUR";
    EXPECT_EQ(profile.String(),
              std::string("Name: Ada\nToken: ") + row.shown + "\nBase Currency: EUR")
        << "token: " << row.token;
  }
}

TEST(ProfileTextTest, FiatSymbolMatchesExactCodesAndFallsBackToThePound) {
  // The setter upper-cases a code but this lookup does not, so a lower-case "eur", as a file
  // edited by hand may hold, gets the pound sign, C2 A3, like any unknown code.
  const struct {
    const char* currency;
    const char* symbol;
  } cases[] = {{"EUR", "\xE2\x82\xAC"}, {"GBP", "\xC2\xA3"}, {"USD", "$"},
               {"eur", "\xC2\xA3"},     {"", "\xC2\xA3"},    {"JPY", "\xC2\xA3"}};
  for (const auto& row : cases) {
    Profile profile;
    profile.BaseCurrency = row.currency;
    EXPECT_EQ(profile.GetFiatSymbol(), row.symbol) << "currency: " << row.currency;
  }
}

TEST(ProfileLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // A directory at the path exists but has no text to read, so the load must not take it for a
  // missing file and create one.
  fs::create_directory(home.ProfilePath());
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  // The message differs between systems, so the expected text comes from kSystem.
  EXPECT_EQ(profile.GetFromJsonFile(DataFilesIn(home)).text(),
            kSystem.unreadable_directory(home.ProfilePath()));
  EXPECT_TRUE(fs::is_directory(home.ProfilePath()));
}

}  // namespace
}  // namespace vy::store

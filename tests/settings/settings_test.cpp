#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/settings_fixture.h"

namespace {

using std::chrono::year;
using std::chrono::year_month_day;
using testing::kFixedToday;
using testing::Ymd;

// The file that the first start writes when no system proxy is configured.
const char kNewFile[] =
    "[Proxy]\n"
    "Use Proxy=0\n"
    "Proxy Host=\n"
    "Proxy Port=80\n"
    "Use Local Port=0\n"
    "Local Port=0\n"
    "Use Proxy Authorization=0\n"
    "Proxy Username=\n"
    "Proxy Password=\n"
    "\n"
    "[Main]\n"
    "Status=0\n"
    "Height=410\n"
    "Width=640\n"
    "Left=50\n"
    "Top=50\n"
    "OutBar Width=105\n"
    "SenateColWidths=0,37,25,35,110,161,185\n"
    "HouseColWidths=0,37,25,32,32,114,161,185\n"
    "PresColWidths=0,37,110,160,245\n"
    "LeaderColWidths=0,0,100,80,110,160,245\n"
    "OddRowColor=16770775\n"
    "EvenRowColor=14148351\n"
    "\n"
    "[File Dates]\n"
    "Senate=5/1/1999\n"
    "House=9/20/1999\n"
    "Leaders=8/29/1999\n"
    "Parliament=6/1/1999\n"
    "Misc=7/17/2000\n"
    "\n"
    "[Mail]\n"
    "SMTP Server=\n"
    "email User=\n"
    "ReplyTo=\n"
    "UseRemoteEMail=1\n"
    "Max Recipients=99\n"
    "Send Copy=0\n"
    "SMTP Port=25\n"
    "SMTP Security=0\n"
    "\n"
    "[Contact]\n"
    "UseContact=1\n"
    "Name=\n"
    "Street1=\n"
    "Street2=\n"
    "City=\n"
    "State=\n"
    "ZipCode=\n"
    "UHomeP=\n"
    "UWorkP=\n"
    "UFax=\n"
    "UDist=\n";

class SettingsStore : public testing::SettingsFixture {};

// ---- the file's place ----------------------------------------------------------

TEST_F(SettingsStore, FileLivesInXdgConfigHomeAndItsFolderIsCreated) {
    EXPECT_FALSE(std::filesystem::exists(ConfigHome() + "/quorvane"));
    EXPECT_EQ(SettingsFilePath(), IniPath());
    EXPECT_TRUE(std::filesystem::is_directory(ConfigHome() + "/quorvane"));
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(SettingsStore, WithoutXdgConfigHomeTheFileLivesInHomeDotConfig) {
    env_.erase("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), root_ + "/home/.config/quorvane/quorvane.ini");
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/home/.config/quorvane"));
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    env_["XDG_CONFIG_HOME"] = "relative/dir";
    EXPECT_EQ(SettingsFilePath(), root_ + "/home/.config/quorvane/quorvane.ini");
    env_["XDG_CONFIG_HOME"] = "";
    EXPECT_EQ(SettingsFilePath(), root_ + "/home/.config/quorvane/quorvane.ini");
}

// ---- start-up sequence -----------------------------------------------------------

TEST_F(SettingsStore, NoFileAtStartCreatesItWithEveryKeyInOrder) {
    StartSettings();
    EXPECT_TRUE(FirstRun);
    EXPECT_EQ(ReadFile(IniPath()), kNewFile);
    EXPECT_EQ(Settings, TSettings{});
    EXPECT_EQ(Entries(ConfigHome() + "/quorvane"), std::vector<std::string>{"quorvane.ini"});
}

TEST_F(SettingsStore, NoFileAtStartTakesTheProxyFromTheSystem) {
    env_["http_proxy"] = "http://user:secret@proxy.example:3128/";
    StartSettings();
    EXPECT_TRUE(FirstRun);
    std::string text = ReadFile(IniPath());
    EXPECT_NE(text.find("[Proxy]\nUse Proxy=1\nProxy Host=proxy.example\nProxy Port=3128\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(Settings.UseProxy);
}

TEST_F(SettingsStore, SecondStartLoadsTheFileAndIsNotAFirstRun) {
    StartSettings();
    Settings.ReplyTo = "me@example.org";
    Settings.Status = 1;
    SaveSettings();
    Settings = TSettings{};
    StartSettings();
    EXPECT_FALSE(FirstRun);
    EXPECT_EQ(Settings.ReplyTo, "me@example.org");
    EXPECT_EQ(Settings.Status, 1);
}

TEST_F(SettingsStore, EveryFieldSurvivesASaveAndALoad) {
    TSettings s;
    s.UseProxy = true;
    s.ProxyHost = "proxy.example";
    s.ProxyPort = 8080;
    s.UseLocalPort = true;
    s.LocalPort = 1234;
    s.UseProxyAuthorization = true;
    s.ProxyUsername = "jane";
    s.ProxyPassword = "p=ss;w#rd ";  // "=" inside; a trailing blank is trimmed
    s.Status = 1;
    s.Height = 700;
    s.Width = 900;
    s.Left = -8;
    s.Top = -8;
    s.OutBarWidth = 150;
    s.SenateColWidths = {1, 2, 3, 4, 5, 6, 7};
    s.HouseColWidths = {1, 2, 3, 4, 5, 6, 7, 8};
    s.PresColWidths = {9, 8, 7, 6, 5};
    s.LeaderColWidths = {0, 0, 1, 2, 3, 4, 5};
    s.OddRowColor = 0x00FFEEDD;
    s.EvenRowColor = 0;
    s.Senate = Ymd(2024, 1, 2);
    s.House = Ymd(2023, 12, 31);
    s.Leaders = Ymd(1999, 1, 1);
    s.Parliament = Ymd(2000, 2, 29);
    s.Misc = Ymd(2010, 10, 10);
    s.SMTPServer = "smtp.example.org";
    s.EmailUser = "jane";
    s.ReplyTo = "Jane <jane@example.org>";
    s.MaxRecipients = 25;
    s.UseRemoteEmail = false;
    s.SMTPPort = 587;
    s.SMTPSecurity = 2;
    s.UseContact = false;
    s.Name = "Jane Q. Citizen";
    s.Street1 = "1 Main Street";
    s.Street2 = "Apt. 2";
    s.City = "Springfield";
    s.State = "IL";
    s.ZipCode = "62701";
    s.UHomeP = "555-0100";
    s.UWorkP = "555-0101";
    s.UFax = "555-0102";
    s.UDist = "13";
    Settings = s;
    SaveSettings();
    Settings = TSettings{};
    LoadSettings();
    s.ProxyPassword = "p=ss;w#rd";
    EXPECT_EQ(Settings, s);
}

// ---- reading a hand-written file ---------------------------------------------------

TEST_F(SettingsStore, HandWrittenFileReadsWithDefaultsForBadValues) {
    WriteFile(IniPath(),
              "; Quorvane settings, edited by hand\r\n"
              "[proxy]\r\n"
              "use proxy = 1\r\n"
              "PROXY PORT=0x1F90\r\n"
              "\r\n"
              "[MAIN]\r\n"
              "status=1\r\n"
              "height=$200\r\n"
              "width=wide\r\n"
              "senatecolwidths=1,2,3\r\n"
              "HouseColWidths=1,2,3,4,5,6,7,8\r\n"
              "PresColWidths=1,2,x,4,5\r\n"
              "leadercolwidths=1,2,3,4,5,6,7,8\r\n"
              "OddRowColor=255\r\n"
              "\r\n"
              "[mail]\r\n"
              "max recipients=0x10\r\n"
              "USEREMOTEEMAIL=0\r\n"
              "ReplyTo =  me@example.org  \r\n"
              "\r\n"
              "[Contact]\r\n"
              "usecontact=0\r\n"
              "Name=Jane Q. Citizen\r\n");
    SetDefaultSettings();
    LoadSettings();
    const TSettings builtin;
    // Use Proxy is 1 without a Proxy Host: the invariant turns it off.
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyPort, 8080);
    EXPECT_EQ(Settings.Status, 1);
    EXPECT_EQ(Settings.Height, 512);
    EXPECT_EQ(Settings.Width, builtin.Width);
    EXPECT_EQ(Settings.SenateColWidths, builtin.SenateColWidths);  // too few values
    EXPECT_EQ(Settings.HouseColWidths, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Settings.PresColWidths, builtin.PresColWidths);      // not a number
    EXPECT_EQ(Settings.LeaderColWidths, builtin.LeaderColWidths);  // too many values
    EXPECT_EQ(Settings.OddRowColor, 255);
    EXPECT_EQ(Settings.EvenRowColor, builtin.EvenRowColor);
    EXPECT_EQ(Settings.MaxRecipients, 16);
    EXPECT_FALSE(Settings.UseRemoteEmail);
    EXPECT_EQ(Settings.ReplyTo, "me@example.org");
    EXPECT_FALSE(Settings.UseContact);
    EXPECT_EQ(Settings.Name, "Jane Q. Citizen");
    EXPECT_EQ(Settings.City, "");
    // No File Dates section: every list date is 1/1/1990.
    for (auto date :
         {Settings.Senate, Settings.House, Settings.Leaders, Settings.Parliament, Settings.Misc}) {
        EXPECT_EQ(date, Ymd(1990, 1, 1));
    }
}

TEST_F(SettingsStore, UseProxyWithEmptyHostIsOffAfterLoadAndTheNextSaveWritesZero) {
    WriteFile(IniPath(), "[Proxy]\nUse Proxy=1\nProxy Host=\nProxy Port=3128\n");
    LoadSettings();
    EXPECT_FALSE(Settings.UseProxy);
    SaveSettings();
    EXPECT_NE(ReadFile(IniPath()).find("[Proxy]\nUse Proxy=0\nProxy Host=\nProxy Port=3128\n"),
              std::string::npos);
}

TEST_F(SettingsStore, SaveTurnsUseProxyOffWhenTheHostIsEmpty) {
    Settings.UseProxy = true;
    Settings.ProxyHost = "";
    SaveSettings();
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_NE(ReadFile(IniPath()).find("Use Proxy=0\n"), std::string::npos);
    Settings.UseProxy = true;
    Settings.ProxyHost = "proxy.example";
    SaveSettings();
    EXPECT_TRUE(Settings.UseProxy);
    EXPECT_NE(ReadFile(IniPath()).find("Use Proxy=1\nProxy Host=proxy.example\n"),
              std::string::npos);
}

TEST_F(SettingsStore, DateThatDoesNotConvertBecomesToday) {
    WriteFile(IniPath(),
              "[File Dates]\nSenate=31/12/1999\nHouse=01/01/1990\nLeaders=9/20/1999\n"
              "Parliament=soon\n");
    LoadSettings();
    EXPECT_EQ(Settings.Senate, kFixedToday);
    EXPECT_EQ(Settings.House, Ymd(1990, 1, 1));
    EXPECT_EQ(Settings.Leaders, Ymd(1999, 9, 20));
    EXPECT_EQ(Settings.Parliament, kFixedToday);
    EXPECT_EQ(Settings.Misc, Ymd(1990, 1, 1));  // missing key
}

TEST_F(SettingsStore, UnreadableFileReadsAsAnEmptyOne) {
    std::filesystem::create_directories(IniPath());
    Settings.ReplyTo = "kept@example.org";
    Settings.Height = 333;
    LoadSettings();
    EXPECT_EQ(Settings.ReplyTo, "kept@example.org");
    EXPECT_EQ(Settings.Height, 333);
    EXPECT_EQ(Settings.Senate, Ymd(1990, 1, 1));
    EXPECT_EQ(Settings.Misc, Ymd(1990, 1, 1));
}

TEST_F(SettingsStore, MaxRecipientsInHexadecimalOrInLetters) {
    WriteFile(IniPath(), "[Mail]\nMax Recipients=0x10\n");
    SetDefaultSettings();
    LoadSettings();
    EXPECT_EQ(Settings.MaxRecipients, 16);

    WriteFile(IniPath(), "[Mail]\nMax Recipients=ten\n");
    SetDefaultSettings();
    LoadSettings();
    EXPECT_EQ(Settings.MaxRecipients, 99);

    WriteFile(IniPath(), "[Mail]\nMax Recipients=$20\n");
    LoadSettings();
    EXPECT_EQ(Settings.MaxRecipients, 32);
}

TEST_F(SettingsStore, MailPortAndSecurityReadWithinTheirRanges) {
    // The [Mail] section as a release before these keys wrote it.
    const std::string olderMail =
        "[Mail]\nSMTP Server=smtp.example.org\nemail User=jane\nReplyTo=jane@example.org\n"
        "UseRemoteEMail=0\nMax Recipients=50\n";
    const struct {
        std::string Extra;  // lines after the older section's keys
        int Port, Security;
    } rows[] = {
        {"", 25, 0},
        {"SMTP Port=587\nSMTP Security=1\n", 587, 1},
        {"smtp port=0x1D1\nSMTP SECURITY=3\n", 465, 3},
        {"SMTP Port=0\nSMTP Security=4\n", 25, 0},
        {"SMTP Port=65536\nSMTP Security=-1\n", 25, 0},
        {"SMTP Port=submission\nSMTP Security=tls\n", 25, 0},
        {"SMTP Port=65535\nSMTP Security=2\n", 65535, 2},
    };
    for (const auto& row : rows) {
        WriteFile(IniPath(), olderMail + row.Extra);
        SetDefaultSettings();
        LoadSettings();
        EXPECT_EQ(Settings.SMTPPort, row.Port) << row.Extra;
        EXPECT_EQ(Settings.SMTPSecurity, row.Security) << row.Extra;
        // The older keys read as they always did.
        EXPECT_EQ(Settings.SMTPServer, "smtp.example.org");
        EXPECT_EQ(Settings.EmailUser, "jane");
        EXPECT_FALSE(Settings.UseRemoteEmail);
        EXPECT_EQ(Settings.MaxRecipients, 50);
    }
}

TEST_F(SettingsStore, MissingKeysKeepTheFieldsCurrentValues) {
    WriteFile(IniPath(), "[Mail]\nReplyTo=me@example.org\n");
    Settings.SMTPServer = "kept.example.org";
    Settings.Height = 333;
    Settings.UseRemoteEmail = false;
    LoadSettings();
    EXPECT_EQ(Settings.SMTPServer, "kept.example.org");
    EXPECT_EQ(Settings.Height, 333);
    EXPECT_FALSE(Settings.UseRemoteEmail);
    EXPECT_EQ(Settings.ReplyTo, "me@example.org");
}

TEST_F(SettingsStore, LongValueIsReadAsItsFirst2047Characters) {
    WriteFile(IniPath(), "[Contact]\nName=" + std::string(2100, 'n') + "\n");
    LoadSettings();
    EXPECT_EQ(Settings.Name, std::string(2047, 'n'));
}

TEST_F(SettingsStore, ReaderAndWriterSpellingsOfUseRemoteEmailAreOneKey) {
    StartSettings();
    Settings.UseRemoteEmail = false;
    SaveSettings();
    std::string text = ReadFile(IniPath());
    EXPECT_NE(text.find("UseRemoteEMail=0\n"), std::string::npos);
    EXPECT_EQ(text.find("UseRemoteEmail"), std::string::npos);
    Settings.UseRemoteEmail = true;
    LoadSettings();
    EXPECT_FALSE(Settings.UseRemoteEmail);
    // A file that spells it the reader's way keeps that spelling when written.
    WriteFile(IniPath(), "[Mail]\nUseRemoteEmail=0\n");
    Settings.UseRemoteEmail = true;
    SaveSettings();
    text = ReadFile(IniPath());
    EXPECT_NE(text.find("[Mail]\nUseRemoteEmail=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("UseRemoteEMail"), std::string::npos) << text;
}

// ---- writing into a hand-written file ---------------------------------------------

TEST_F(SettingsStore, SaveReplacesKeysInPlaceAndAppendsNewOnesAtTheirSectionsEnd) {
    WriteFile(IniPath(),
              "; top comment\r\n"
              "[main]\r\n"
              "; window placement\r\n"
              "HEIGHT = 500\r\n"
              "custom=keep me\r\n"
              "\r\n"
              "[Unknown]\r\n"
              "foo=bar\r\n"
              "[mail]\r\n"
              "max recipients=7\r\n"
              "# end of mail\r\n");
    SetDefaultSettings();
    LoadSettings();
    Settings.Height = 600;
    SaveSettings();
    EXPECT_EQ(ReadFile(IniPath()),
              "; top comment\n"
              "[main]\n"
              "; window placement\n"
              "HEIGHT = 600\n"
              "custom=keep me\n"
              "Status=0\n"
              "Width=640\n"
              "Left=50\n"
              "Top=50\n"
              "OutBar Width=105\n"
              "SenateColWidths=0,37,25,35,110,161,185\n"
              "HouseColWidths=0,37,25,32,32,114,161,185\n"
              "PresColWidths=0,37,110,160,245\n"
              "LeaderColWidths=0,0,100,80,110,160,245\n"
              "OddRowColor=16770775\n"
              "EvenRowColor=14148351\n"
              "\n"
              "[Unknown]\n"
              "foo=bar\n"
              "[mail]\n"
              "max recipients=7\n"
              "# end of mail\n"
              "SMTP Server=\n"
              "email User=\n"
              "ReplyTo=\n"
              "UseRemoteEMail=1\n"
              "Send Copy=0\n"
              "SMTP Port=25\n"
              "SMTP Security=0\n"
              "\n"
              "[Proxy]\n"
              "Use Proxy=0\n"
              "Proxy Host=\n"
              "Proxy Port=80\n"
              "Use Local Port=0\n"
              "Local Port=0\n"
              "Use Proxy Authorization=0\n"
              "Proxy Username=\n"
              "Proxy Password=\n"
              "\n"
              "[File Dates]\n"
              "Senate=1/1/1990\n"
              "House=1/1/1990\n"
              "Leaders=1/1/1990\n"
              "Parliament=1/1/1990\n"
              "Misc=1/1/1990\n"
              "\n"
              "[Contact]\n"
              "UseContact=1\n"
              "Name=\n"
              "Street1=\n"
              "Street2=\n"
              "City=\n"
              "State=\n"
              "ZipCode=\n"
              "UHomeP=\n"
              "UWorkP=\n"
              "UFax=\n"
              "UDist=\n");
}

TEST_F(SettingsStore, SavingTheSameSettingsTwiceGivesTheSameFile) {
    StartSettings();
    SaveSettings();
    EXPECT_EQ(ReadFile(IniPath()), kNewFile);
}

// ---- refused writes ------------------------------------------------------------------

TEST_F(SettingsStore, FolderWhereTheFileShouldGoRaisesTheExactMessage) {
    std::filesystem::create_directories(IniPath());
    WriteFile(IniPath() + "/inside.txt", "keep");
    Settings.ReplyTo = "me@example.org";
    const TSettings before = Settings;
    try {
        SaveSettings();
        FAIL() << "no error raised";
    } catch (const ESettingsWriteError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + IniPath()).c_str());
    }
    EXPECT_EQ(Settings, before);
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
    EXPECT_EQ(ReadFile(IniPath() + "/inside.txt"), "keep");
    EXPECT_EQ(Entries(ConfigHome() + "/quorvane"), std::vector<std::string>{"quorvane.ini"});
}

TEST_F(SettingsStore, RefusedWriteLeavesTheOldFileIntact) {
    StartSettings();
    Settings.Name = "Jane Q. Citizen";
    SaveSettings();
    const std::string old_text = ReadFile(IniPath());
    Settings.Name = std::string(2000, 'x');  // the new file is larger than the limit
    Settings.Street1 = std::string(2000, 'y');
    const TSettings before = Settings;
    const std::string expected = "Unable to write to " + IniPath();
    int rc = InChildWithFileSizeLimit(static_cast<rlim_t>(old_text.size()), [&] {
        try {
            SaveSettings();
        } catch (const ESettingsWriteError& e) {
            return std::string(e.what()) == expected ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(rc, 0) << "0: the exact error; 1: no error; 2: another message";
    EXPECT_EQ(ReadFile(IniPath()), old_text);
    EXPECT_EQ(Entries(ConfigHome() + "/quorvane"), std::vector<std::string>{"quorvane.ini"});
    EXPECT_EQ(Settings, before);
    // Once there is room the same save goes through.
    SaveSettings();
    LoadSettings();
    EXPECT_EQ(Settings, before);
}

}  // namespace

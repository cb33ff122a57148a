// ReadSystemProxy: the environment's http_proxy (else HTTP_PROXY) stands for
// the registry's "ProxyEnable" and "ProxyServer".

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "support/settings_fixture.h"

namespace {

struct ProxyRow {
    const char* server;
    const char* host;
    int port;
    bool use;
};

void PrintTo(const ProxyRow& row, std::ostream* os) {
    *os << '"' << row.server << '"';
}

class ProxyTable : public testing::SettingsFixture,
                   public ::testing::WithParamInterface<ProxyRow> {};

TEST_P(ProxyTable, RowHolds) {
    const ProxyRow& row = GetParam();
    env_["http_proxy"] = row.server;
    SetDefaultSettings();
    EXPECT_EQ(Settings.ProxyHost, row.host);
    EXPECT_EQ(Settings.ProxyPort, row.port);
    EXPECT_EQ(Settings.UseProxy, row.use);
}

// The registry algorithm's example table; a set variable means "ProxyEnable" 1.
INSTANTIATE_TEST_SUITE_P(
    RegistryExamples, ProxyTable,
    ::testing::Values(ProxyRow{"http=P:3128;ftp=Q:21", "P", 3128, true},
                      ProxyRow{"P:8080", "P", 8080, true}, ProxyRow{"http://P", "P", 80, true},
                      ProxyRow{"ftp=Q:21", "", 80, false}, ProxyRow{"P:abc", "P", 80, true},
                      ProxyRow{"P:8080/x", "P", 80, true}, ProxyRow{"P/x", "P", 80, true}));

// The environment's URL form, reduced to the registry's form first.
INSTANTIATE_TEST_SUITE_P(
    UrlForm, ProxyTable,
    ::testing::Values(ProxyRow{"http://user:secret@proxy.example:3128/", "proxy.example", 3128,
                               true},
                      ProxyRow{"http://proxy.example:3128", "proxy.example", 3128, true},
                      ProxyRow{"http://proxy.example:3128/some/path", "proxy.example", 3128, true},
                      ProxyRow{"https://proxy.example:8443/", "proxy.example", 8443, true},
                      ProxyRow{"HTTP://Proxy.Example:3128/", "Proxy.Example", 3128, true},
                      ProxyRow{"http://user@proxy.example/", "proxy.example", 80, true},
                      ProxyRow{"http://us:p@ss@proxy.example:3128", "proxy.example", 3128, true},
                      ProxyRow{"http://proxy.example:3128?x=1", "proxy.example", 3128, true},
                      ProxyRow{"http://:3128/", "", 3128, false},
                      ProxyRow{"10.0.0.1:3128", "10.0.0.1", 3128, true},
                      // Proxies that take no HTTP requests are no HTTP proxy.
                      ProxyRow{"socks5://p:1080", "", 80, false},
                      ProxyRow{"SOCKS5H://user@p:1080/", "", 80, false}));

TEST(ReduceProxyUrl, DropsUserPartAndPathAndKeepsOtherValues) {
    EXPECT_EQ(ReduceProxyUrl("http://user:secret@proxy.example:3128/"),
              "http://proxy.example:3128");
    EXPECT_EQ(ReduceProxyUrl("https://proxy.example/"), "http://proxy.example");
    EXPECT_EQ(ReduceProxyUrl("Http://p:1#frag"), "http://p:1");
    for (const char* same :
         {"http=P:3128;ftp=Q:21", "P:8080", "P:8080/x", "P/x", "ftp=Q:21", "socks5://p:1080", ""}) {
        EXPECT_EQ(ReduceProxyUrl(same), same);
    }
}

class SystemProxy : public testing::SettingsFixture {};

TEST_F(SystemProxy, NoVariableMeansNoProxyAndLeavesHostAndPort) {
    Settings.UseProxy = true;
    Settings.ProxyHost = "earlier.example";
    Settings.ProxyPort = 81;
    ReadSystemProxy();
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyHost, "earlier.example");
    EXPECT_EQ(Settings.ProxyPort, 81);
    SetDefaultSettings();
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyHost, "");
    EXPECT_EQ(Settings.ProxyPort, 80);
}

TEST_F(SystemProxy, EmptyVariableCountsAsUnset) {
    env_["http_proxy"] = "";
    SetDefaultSettings();
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyHost, "");
}

TEST_F(SystemProxy, UpperCaseVariableIsTheFallback) {
    env_["HTTP_PROXY"] = "upper.example:8000";
    SetDefaultSettings();
    EXPECT_TRUE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyHost, "upper.example");
    EXPECT_EQ(Settings.ProxyPort, 8000);

    env_["http_proxy"] = "";
    SetDefaultSettings();
    EXPECT_EQ(Settings.ProxyHost, "upper.example");

    env_["http_proxy"] = "lower.example:3128";
    SetDefaultSettings();
    EXPECT_EQ(Settings.ProxyHost, "lower.example");
    EXPECT_EQ(Settings.ProxyPort, 3128);
}

TEST_F(SystemProxy, ListWithoutHttpEntryOrOtherSchemeClearsTheHost) {
    for (const char* value : {"https=S:443;ftp=Q:21", "socks5://S:1080"}) {
        Settings.UseProxy = true;
        Settings.ProxyHost = "earlier.example";
        Settings.ProxyPort = 81;
        env_["http_proxy"] = value;
        ReadSystemProxy();
        EXPECT_FALSE(Settings.UseProxy) << value;
        EXPECT_EQ(Settings.ProxyHost, "") << value;
        EXPECT_EQ(Settings.ProxyPort, 81) << value;
    }
}

TEST_F(SystemProxy, EmptyHostTurnsTheProxyOff) {
    env_["http_proxy"] = ":8080";
    SetDefaultSettings();
    EXPECT_FALSE(Settings.UseProxy);
    EXPECT_EQ(Settings.ProxyHost, "");
    EXPECT_EQ(Settings.ProxyPort, 8080);
}

TEST_F(SystemProxy, RealEnvironmentIsReadWhenNoLookupIsInstalled) {
    SetEnvironmentLookup({});
    const char* old = std::getenv("http_proxy");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("http_proxy", "http://env.example:3129/", 1);
    SetDefaultSettings();
    if (saved) {
        ::setenv("http_proxy", saved->c_str(), 1);
    } else {
        ::unsetenv("http_proxy");
    }
    EXPECT_EQ(Settings.ProxyHost, "env.example");
    EXPECT_EQ(Settings.ProxyPort, 3129);
    EXPECT_TRUE(Settings.UseProxy);
}

}  // namespace

#pragma once

// The settings store. The process-wide record `Settings`, one field
// per key of the settings file quorvane.ini, and the operations that fill it
// and write it back.
//
// On this platform the file lives in the per-user configuration folder
// ($XDG_CONFIG_HOME/quorvane/, by default ~/.config/quorvane/), which plays
// the role of the Windows directory, and the system proxy comes from the
// environment's http_proxy (else HTTP_PROXY) in place of the registry.
//
// Every function here runs on the user-interface thread; nothing is locked.

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "settings/ini_file.h"

// One field per key of the settings file, named after the key (blanks
// dropped). A new record holds the built-in defaults (the key table in
// settings.cpp gives them), so TSettings{} is the record that
// SetDefaultSettings starts from (before the system proxy is read).
struct TSettings {
    TSettings();

    // [Proxy]
    bool UseProxy;
    std::string ProxyHost;
    int ProxyPort;
    bool UseLocalPort;  // kept, not used
    int LocalPort;      // kept, not used
    bool UseProxyAuthorization;
    std::string ProxyUsername;
    std::string ProxyPassword;  // plain text

    // [Main]
    int Status;  // 1 = main window was maximized when it last closed
    int Height;
    int Width;
    int Left;
    int Top;
    int OutBarWidth;
    std::array<int, 7> SenateColWidths;
    std::array<int, 8> HouseColWidths;
    std::array<int, 5> PresColWidths;
    std::array<int, 7> LeaderColWidths;
    int OddRowColor;  // red in bits 0-7, green 8-15, blue 16-23
    int EvenRowColor;

    // [File Dates]: the date of the installed copy of each list file.
    std::chrono::year_month_day Senate;      // senate.dat
    std::chrono::year_month_day House;       // house.dat
    std::chrono::year_month_day Leaders;     // leaders.dat
    std::chrono::year_month_day Parliament;  // legis.dat
    std::chrono::year_month_day Misc;        // misc.dat

    // [Mail]
    std::string SMTPServer;
    std::string EmailUser;
    std::string ReplyTo;
    int MaxRecipients;
    bool UseRemoteEmail;  // read as "UseRemoteEmail", written as "UseRemoteEMail"
    bool SendCopy;        // "Send Copy": the compose window's "Send me a copy"
    int SMTPPort;         // TCP port of SMTPServer, 1 to 65535
    // How the session is protected: 0 plain text, 1 STARTTLS when the server
    // offers it, 2 STARTTLS required, 3 TLS from the first byte. The password
    // is kept in the desktop's keyring, never here.
    int SMTPSecurity;

    // [Contact]
    bool UseContact;
    std::string Name;
    std::string Street1;
    std::string Street2;
    std::string City;
    std::string State;
    std::string ZipCode;
    std::string UHomeP;
    std::string UWorkP;
    std::string UFax;
    std::string UDist;

    bool operator==(const TSettings&) const = default;
};

// The process-wide settings record.
extern TSettings Settings;

// True when the settings file did not exist at start (set by StartSettings).
// The main window clears it at the end of its first-run sequence.
extern bool FirstRun;

// quorvane.ini in $XDG_CONFIG_HOME/quorvane/ ($XDG_CONFIG_HOME when set to an
// absolute path, else $HOME/.config, else the user's home from the password
// database). The folder is created (mode 0700) when missing.
std::string SettingsFilePath();

// Puts every built-in default into Settings, then calls ReadSystemProxy.
void SetDefaultSettings();

// Overwrites UseProxy, ProxyHost and ProxyPort from the system proxy: the
// environment's http_proxy, else HTTP_PROXY, stands for the registry. Set and
// non-empty means "ProxyEnable" 1 and its value is "ProxyServer", parsed by the
// registry's algorithm after ReduceProxyUrl; unset (or empty) means "ProxyEnable" 0
// and no "ProxyServer", so ProxyHost and ProxyPort keep their values. A URL of
// another scheme ("socks5://host:1080") names no HTTP proxy and is taken as a
// list without an HTTP entry: UseProxy off, ProxyHost empty, ProxyPort kept.
void ReadSystemProxy();

// The registry's form of an environment proxy value: a value starting with
// "http://" or "https://" (any letter case) loses its user part and whatever
// follows the host and port ("/", "?" or "#" and beyond) and is given back as
// "http://HOST[:PORT]"; any other value is returned unchanged.
// "http://user:secret@proxy.example:3128/" -> "http://proxy.example:3128".
std::string ReduceProxyUrl(std::string_view value);

// Reads every key of the settings file into Settings, each with the field's
// current value as default (the File Dates keys with "01/01/1990", a date that
// does not convert giving today's date; a width list that is not exactly N
// non-negative integers giving the key's built-in default list; an SMTP Port
// or SMTP Security outside its range keeping the field's value, as a
// malformed number does). A missing or
// unreadable file reads as an empty one: every field keeps its value except
// the File Dates, which become 1/1/1990. Then applies the Use Proxy invariant.
void LoadSettings();

// Applies the Use Proxy invariant to Settings and writes every field to the
// settings file, in the fixed key order, replacing the file once (durably).
// Raises ESettingsWriteError ("Unable to write to <path>") when the system
// refuses; the file is then left exactly as it was.
void SaveSettings();

// The start-up sequence (the main window calls it while it is created):
// SetDefaultSettings; then LoadSettings and FirstRun := false when the file
// exists, otherwise FirstRun := true and SaveSettings (which creates the file;
// its ESettingsWriteError goes to the caller).
void StartSettings();

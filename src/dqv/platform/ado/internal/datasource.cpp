#include "dqv/platform/ado/internal/datasource.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/ado/internal/connectionstring.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"

namespace dqv::ado {
namespace {

/// Adds nothing for an empty value.
void AddKey(std::string& text, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  const bool isPlain = FindFirstOf(value, ";{}") == std::string_view::npos && Trimmed(value) == value;
  text += AnsiToUtf8(key).view();
  text += isPlain ? "=" : "={";
  const Utf8Text utf8 = AnsiToUtf8(value);
  for (const char byte : utf8.view()) text.append(byte == '}' ? 2 : 1, byte);
  text += isPlain ? ";" : "};";
}

bool IsAccessFile(const CString& path) {
  constexpr std::size_t kSignatureOffset = 4;
  std::string start(32, '\0');
  try {
    CFile(path).Read(start.data(), start.size());
  } catch (const CFileException&) {
    throw _com_error(adErrOpeningFile, "The database file cannot be opened.");
  }
  const std::string_view signature = std::string_view(start).substr(kSignatureOffset);
  return signature.starts_with("Standard Jet DB") || signature.starts_with("Standard ACE DB");
}

/// This driver understands no quoting, but it takes a URI, which has escapes and can forbid creating the file.
std::string SqliteText(const std::string& nativePath, bool isReadOnly) {
  std::error_code ignored;
  std::string uri = "file://";
  for (const char byte : std::filesystem::absolute(nativePath, ignored).string()) {
    const bool isSpecial = std::string_view("%?#;={}").find(byte) != std::string_view::npos;
    uri += isSpecial ? FormatText("%%%02X", {byte}) : std::string(1, byte);
  }
  uri += isReadOnly ? "?mode=ro" : "?mode=rw";
  constexpr std::size_t kLongestUri = 511;  // The driver would cut a longer one, and so open another file.
  if (uri.size() > kLongestUri) throw _com_error(adErrOpeningFile, "The path of the database file is too long.");
  // StepAPI would be quicker, but with it the driver calls every expression a text, COUNT(*) included, and reports
  // success for a PRAGMA or a WITH ... UPDATE that it never ran.
  return "Driver=SQLite3;Database=" + uri + ";BigInt=1;FKSupport=1;SyncPragma=FULL;";
}

void MapFile(const ConnectionString& keys, DataSource& source) {
  const CString path = keys.Value({"Data Source"});
  if (!IsAccessFile(path)) {
    source.odbcText = SqliteText(ToNativePath(path).str(), source.isReadOnly);
    return;
  }
  // This driver has neither quoting nor escapes, so it never sees the name.
  source.file = Descriptor(TheFileCalls().open(ToNativePath(path).c_str(), O_RDONLY, 0));
  source.odbcText = "Driver=MDBTools;DBQ=/proc/self/fd/" + std::to_string(source.file.Get()) + ';';
  source.isReadOnly = true;
}

/// The address is "host", "host\instance" or "host,port"; a port makes the instance needless.
void AddServer(std::string& text, std::string_view address) {
  if (EqualsNoCase(address.substr(0, 4), "tcp:")) address.remove_prefix(4);
  const std::string_view name = Trimmed(FieldAt(address, ',', 0));
  const std::string_view port = Trimmed(FieldAt(address, ',', 1));
  const std::string_view instance = FieldAt(name, '\\', 1);
  CString server = FieldAt(name, '\\', 0);
  if (server.IsEmpty() || server == "." || EqualsNoCase(server, "(local)")) server = "localhost";
  const bool asksInstance = port.empty() && !instance.empty();
  AddKey(text, "Server", asksInstance ? server + '\\' + CString(instance) : server);
  if (!asksInstance) AddKey(text, "Port", port.empty() ? "1433" : port);
}

std::string SqlServerText(const ConnectionString& keys) {
  std::string text = "Driver=FreeTDS;";
  AddServer(text, keys.Value({"Data Source", "Server"}));
  AddKey(text, "Database", keys.Value({"Initial Catalog", "Database"}));
  AddKey(text, "UID", keys.Value({"User ID", "UID"}));
  AddKey(text, "PWD", keys.Value({"Password", "PWD"}));
  const CString encrypt = ToLower(keys.Value({"Use Encryption for Data", "Encrypt"}));
  if (encrypt == "true" || encrypt == "yes") AddKey(text, "Encryption", "require");
  return text + "ClientCharset=UTF-8;";
}

/// Empty for a key that is meant for us and not for the driver.
std::string_view OdbcKey(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kRenamed = {{
      {"Data Source", "DSN"},
      {"Initial Catalog", "Database"},
      {"User ID", "UID"},
      {"Password", "PWD"},
      {"Provider", ""},
      {"Mode", ""},
      {"Persist Security Info", ""},
      {"Extended Properties", ""},
  }};
  const auto* found = std::ranges::find_if(kRenamed, [&](const auto& pair) { return EqualsNoCase(pair.first, key); });
  return found == kRenamed.end() ? key : found->second;
}

std::string OdbcText(const ConnectionString& keys) {
  std::string text;
  for (const ConnectionString& list : {keys, ConnectionString(keys.Value({"Extended Properties"}))}) {
    for (const ConnectionString::Entry& entry : list.Entries()) {
      if (const std::string_view key = OdbcKey(entry.key); !key.empty()) AddKey(text, key, entry.value);
    }
  }
  return text;
}

ConnectionString FollowDataLink(const CString& text) {
  // A text without any key is the name of an ODBC data source.
  ConnectionString keys(text.Find('=') < 0 ? "DSN=" + QuoteConnectionValue(text) : text);
  const CString link = keys.Value({"File Name"});
  if (link.IsEmpty()) return keys;
  const CString linked = ReadDataLink(ReadWholeFile(link).value_or(""));
  if (linked.IsEmpty()) throw _com_error(adErrOpeningFile, "The data-link file cannot be read.");
  return ConnectionString(linked);
}

}  // namespace

DataSource ResolveDataSource(const CString& text, bool isReadOnly) {
  const ConnectionString keys = FollowDataLink(text);
  DataSource source{keys.Value({"Provider"}), "", isReadOnly || EqualsNoCase(keys.Value({"Mode"}), "Read")};
  if (source.provider.IsEmpty()) source.provider = kDefaultProvider;

  const std::string provider = ToUpper(source.provider);
  if (provider.starts_with("MICROSOFT.JET.OLEDB")) {
    MapFile(keys, source);
  } else if (provider.starts_with("SQLOLEDB")) {
    source.odbcText = SqlServerText(keys);
  } else if (provider.starts_with(kDefaultProvider)) {
    source.odbcText = OdbcText(keys);
  } else {
    throw _com_error(adErrProviderNotFound, "The provider is unknown.");
  }
  return source;
}

}  // namespace dqv::ado

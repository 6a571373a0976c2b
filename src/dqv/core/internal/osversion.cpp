/*
 * Finds out which Linux system is running, and words an `OsVersion`, be it of Linux or Windows, as
 * one line of text. `RunningOsVersion` takes the name, numbers and machine from the kernel and
 * then lets the os-release file replace the name. `OperatingSystemText` chooses a helper by
 * platform. The helpers append to one shared text, where the Windows names carry their own
 * trailing blank, and plain numbers stand in when a helper has added nothing.
 */
#include "dqv/core/internal/osversion.h"

#include <sys/utsname.h>

#include "dqv/core/internal/systemtable.h"

namespace dqv {
namespace {

using Text = FixedText<255>;

// Strips one pair of equal quotes and leaves a value with unequal ends alone. The size check keeps
// a lone quote from counting as both ends.
std::string_view Unquoted(std::string_view value) {
  const bool isQuoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
  return isQuoted ? value.substr(1, value.size() - 2) : value;
}

const char* SystemReleaseFile() {
  // The file under /etc has precedence; the one under /usr/lib is the fallback.
  return access("/etc/os-release", R_OK) == 0 ? "/etc/os-release" : "/usr/lib/os-release";
}

void AppendWindows9x(const OsVersion& version, Text& text) {
  // Leaving the text empty makes `OperatingSystemText` fall back on the numbers.
  if (version.major != 4) return;
  // The letter is the second character, as in " B". A text of one character yields its terminating
  // zero here, which matches no letter.
  const char update = version.servicePack.IsEmpty() ? '\0' : version.servicePack.Terminated()[1];
  if (version.minor == 0) {
    text += "Microsoft Windows 95 ";
    if (update == 'B' || update == 'C') text += "OSR2 ";
  } else if (version.minor == 10) {
    text += "Microsoft Windows 98 ";
    if (update == 'A') text += "SE ";
  } else if (version.minor == 90) {
    text += "Microsoft Windows Millennium Edition ";
  }
}

const char* ServerEdition(const OsVersion& version) {
  // Tested before Enterprise, so that a system with both bits gets the Datacenter name.
  if ((version.suites & OsVersion::kSuiteDatacenter) != 0) return "DataCenter Server ";
  if ((version.suites & OsVersion::kSuiteEnterprise) != 0) {
    return version.major == 4 ? "Advanced Server " : "Enterprise Server ";
  }
  // Compares the whole mask, not one bit: 0x400 alone is a Web Server, but 0x440 is a plain
  // Server.
  return version.suites == OsVersion::kSuiteBlade ? "Web Server " : "Server ";
}

const char* EditionOfOption(std::string_view option) {
  if (EqualsNoCase(option, "WINNT")) return "Professional ";
  if (EqualsNoCase(option, "LANMANNT")) return "Server ";
  return EqualsNoCase(option, "SERVERNT") ? "Advanced Server " : "";
}

void AppendWindowsNt(const OsVersion& version, Text& text) {
  if (version.major < 5) text += "Microsoft Windows NT ";
  if (version.major == 5 && version.minor == 0) text += "Microsoft Windows 2000 ";

  // The name of 5.1 depends on the product, so the branches below add it, unlike that of 5.0.
  const bool isFiveOne = version.major == 5 && version.minor == 1;
  if (version.product == OsVersion::Product::Workstation) {
    if (isFiveOne) text += "Microsoft Windows XP ";
    text += (version.suites & OsVersion::kSuitePersonal) != 0 ? "Home Edition " : "Professional ";
  } else if (version.product == OsVersion::Product::Server) {
    if (isFiveOne) text += "Microsoft Windows .NET ";
    text += ServerEdition(version);
  } else if (version.product == OsVersion::Product::Untold) {
    text += EditionOfOption(version.productOption.View());
  }

  if (version.major < 5) text.AppendFormat("version %d.%d ", version.major, version.minor);
  // Only the low 16 bits are the build shown: 0x04000A28 prints as 2600.
  text.AppendFormat("%s (Build %d)", version.servicePack.Terminated(), version.build & 0xFFFF);
}

void AppendNumbers(const OsVersion& version, Text& text) {
  text.AppendFormat("%d.%d build %d", version.major, version.minor, version.build);
}

void AppendLinux(const OsVersion& version, Text& text) {
  text += version.distribution.View();
  if (!version.distributionVersion.IsEmpty()) text.AppendFormat(" %s", version.distributionVersion.Terminated());
  text += ", kernel ";
  AppendNumbers(version, text);
}

}  // namespace

OsVersion RunningOsVersion(const char* releaseFile) {
  utsname kernel{};
  // The default result has the platform `Unknown`, for which the text stays empty.
  if (uname(&kernel) != 0) return {};

  // The kernel's name is the starting value, so the distribution is named even without a readable
  // release file.
  OsVersion version{.platform = OsVersion::Platform::Linux, .distribution = kernel.sysname};
  std::string_view release = kernel.release;
  // Each call also drops the character behind its number. "6.1.0-18-amd64" thus gives 6, 1 and 0,
  // and the rest is ignored.
  for (int* number : {&version.major, &version.minor, &version.build}) *number = TakeNumber<int>(release);
  version.isX64 = std::string_view(kernel.machine) == "x86_64";

  if (releaseFile == nullptr) releaseFile = SystemReleaseFile();
  ForEachEntry(releaseFile, '=', [&](std::string_view label, std::string_view value) {
    value = Unquoted(value);
    // An empty NAME must not wipe out the kernel's name. An empty VERSION_ID may be stored,
    // because `AppendLinux` leaves it out.
    if (label == "NAME" && !value.empty()) version.distribution = value;
    if (label == "VERSION_ID") version.distributionVersion = value;
  });
  return version;
}

Text OperatingSystemText(const OsVersion& version) {
  Text text;
  switch (version.platform) {
    case OsVersion::Platform::Unknown:
      return text;
    case OsVersion::Platform::Windows9x:
      AppendWindows9x(version, text);
      break;
    case OsVersion::Platform::WindowsNt:
      AppendWindowsNt(version, text);
      break;
    case OsVersion::Platform::Linux:
      AppendLinux(version, text);
      break;
  }
  // Windows 9x with numbers that have no name ends here: 4.20 with build 7 becomes "4.20 build 7".
  if (text.IsEmpty()) AppendNumbers(version, text);
  return text;
}

}  // namespace dqv

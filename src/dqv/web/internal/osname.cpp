#include "dqv/web/internal/osname.h"

namespace dqv {
namespace {

using Platform = OsVersion::Platform;
using Condition = bool (*)(const OsVersion&);

bool Always(const OsVersion&) { return true; }
bool IsNt(const OsVersion& version) { return version.platform == Platform::WindowsNt; }
bool Is9x(const OsVersion& version) { return version.platform == Platform::Windows9x; }
bool IsWorkstation(const OsVersion& version) { return version.product == OsVersion::Product::Workstation; }
bool IsServer(const OsVersion& version) { return !IsWorkstation(version); }
bool IsX64Workstation(const OsVersion& version) { return IsWorkstation(version) && version.isX64; }
bool IsFirstRelease(const OsVersion& version) { return !version.isSecondRelease; }

constexpr int kAnySuites = -1;

/// In a table, the first row that fits counts.
struct Row {
  int major;
  int minor;
  Condition holds;
  const char* text;
  int suites = kAnySuites;  ///< Fits only a system that has this suite and no other.
};

constexpr Row kNames[] = {
    {4, 0, IsNt, "Microsoft Windows NT 4.0"},
    {4, 0, Is9x, "Microsoft Windows 95"},
    {4, 10, Always, "Microsoft Windows 98"},
    {4, 90, Always, "Microsoft Windows Me"},
    {5, 0, Always, "Microsoft Windows 2000"},
    {5, 1, Always, "Microsoft Windows XP"},
    {5, 2, IsX64Workstation, "Microsoft Windows XP Professional x64 Edition"},
    {5, 2, IsFirstRelease, "Microsoft Windows Server 2003"},
    {5, 2, Always, "Microsoft Windows Server 2003 R2"},
    {6, 0, IsWorkstation, "Microsoft Windows Vista"},
    {6, 0, IsServer, "Microsoft Windows Server 2008"},
    {6, 1, IsWorkstation, "Microsoft Windows 7"},
    {6, 1, IsServer, "Microsoft Windows Server 2008 R2"},
    {6, 2, IsWorkstation, "Microsoft Windows 8"},
    {6, 2, IsServer, "Microsoft Windows Server 2012"},
    {6, 3, IsWorkstation, "Microsoft Windows 8.1"},
    {6, 3, IsServer, "Microsoft Windows Server 2012 R2"},
};

constexpr Row kEditions[] = {
    {5, 0, Always, "Advanced Server", OsVersion::kSuiteEnterprise},
    {5, 1, Always, "Embedded", OsVersion::kSuiteEmbedded},
    {5, 1, Always, "Home Edition", OsVersion::kSuitePersonal},
    {5, 1, Always, "Professional"},
    {5, 2, IsFirstRelease, "Web Edition", OsVersion::kSuiteBlade},
    {5, 2, IsFirstRelease, "Compute Cluster Edition", OsVersion::kSuiteComputeServer},
    {5, 2, Always, "Storage Server", OsVersion::kSuiteStorageServer},
    {5, 2, IsFirstRelease, "Datacenter Edition", OsVersion::kSuiteDatacenter},
    {5, 2, IsFirstRelease, "Enterprise Edition", OsVersion::kSuiteEnterprise},
    {6, 0, IsServer, "Datacenter Server", OsVersion::kSuiteDatacenter},
    {6, 0, IsServer, "Enterprise", OsVersion::kSuiteEnterprise},
    {6, 0, IsWorkstation, "Home", OsVersion::kSuitePersonal},
};

template <std::size_t kCount>
const char* LookUp(const Row (&table)[kCount], const OsVersion& version, const char* otherwise) {
  if (version.platform == Platform::Unknown) return otherwise;
  for (const Row& row : table) {
    const bool hasSuites = row.suites == kAnySuites || row.suites == version.suites;
    if (row.major == version.major && row.minor == version.minor && hasSuites && row.holds(version)) return row.text;
  }
  return otherwise;
}

}  // namespace

std::string GetOsName(const OsVersion& version) {
  if (version.platform == Platform::Linux) return std::string(version.distribution.View());
  return LookUp(kNames, version, "unknown OperatingSystem.");
}

std::string GetOsEdition(const OsVersion& version) {
  if (version.platform == Platform::Linux) return std::string(version.distributionVersion.View());
  return LookUp(kEditions, version, "");
}

}  // namespace dqv

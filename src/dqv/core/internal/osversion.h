#pragma once

#include "dqv/core/internal/fixedsize.h"
#include "dqv/platform/base/types.h"

namespace dqv {

/// What an operating system says about itself. Crash reports and the usage analytics each word it in their own way.
struct OsVersion {
  enum class Platform { Unknown, Windows9x, WindowsNt, Linux };
  /// `Untold` stands for a system that knows neither product types nor suites.
  enum class Product { Untold, Workstation, DomainController, Server };

  static constexpr WORD kSuiteEnterprise = 0x2;
  static constexpr WORD kSuiteEmbedded = 0x40;
  static constexpr WORD kSuiteDatacenter = 0x80;
  static constexpr WORD kSuitePersonal = 0x200;
  static constexpr WORD kSuiteBlade = 0x400;
  static constexpr WORD kSuiteStorageServer = 0x2000;
  static constexpr WORD kSuiteComputeServer = 0x4000;

  Platform platform = Platform::Unknown;  ///< `Unknown` when the system did not answer.
  int major = 0;                          ///< On Linux the three numbers are the kernel's.
  int minor = 0;
  int build = 0;

  Product product = Product::Untold;
  WORD suites = 0;
  bool isSecondRelease = false;
  bool isX64 = false;
  FixedText<127> servicePack{};
  FixedText<79> productOption{};  ///< "WINNT", "LANMANNT" or "SERVERNT", where the product is untold.

  FixedText<127> distribution{};        ///< Such as "Debian GNU/Linux". Never empty on Linux.
  FixedText<63> distributionVersion{};  ///< Such as "12". A rolling release has none.
};

/// Safe during a crash, like the text below. `releaseFile` replaces the system's os-release file.
DQV_API OsVersion RunningOsVersion(const char* releaseFile = nullptr);

/// The wording of a crash report. Empty for an unknown platform.
DQV_API FixedText<255> OperatingSystemText(const OsVersion& version);

}  // namespace dqv

#include "dqv/core/systeminfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "dqv/core/internal/osversion.h"
#include "dqv/core/internal/processor.h"
#include "dqv/core/internal/versiontext.h"
#include "testing.h"

namespace dqv {
namespace {

TEST(SystemDescription, WordsProgramVersions) {
  const std::pair<ProgramVersion, const char*> cases[] = {
      {{"P", 0, 9, 2, 104}, "P Beta 9.2 beta 104"}, {{"P", 0, 9, 0, 0}, "P Beta 9.0"},
      {{"P", 2, 0, 0, 4}, "P version 2.0 beta 4"},  {{"P", 2, 0, 7, 104}, "P version 2.0.7 beta 4"},
      {{"P", 2, 1, 0, 100}, "P version 2.1a"},      {{"P", 2, 1, 3, 200}, "P version 2.1.3b"},
      {{"P", 2, 1, 0, 0}, "P version 2.1"},         {{nullptr, 2, 1, 3, 0}, " version 2.1.3"},
  };
  for (const auto& [version, text] : cases) EXPECT_EQ(VersionText(version).View(), text);

  const std::string longName(1000, 'n');
  EXPECT_EQ(VersionText({longName.c_str(), 1}).View(), longName.substr(0, 255));
}

TEST(SystemDescription, WordsOperatingSystems) {
  using enum OsVersion::Platform;
  using enum OsVersion::Product;
  const auto withPack = [](OsVersion version, const char* servicePack, const char* option = "") {
    version.servicePack = servicePack;
    version.productOption = option;
    return version;
  };
  const std::pair<OsVersion, const char*> cases[] = {
      {{}, ""},
      {withPack({Windows9x, 4, 0}, " C"), "Microsoft Windows 95 OSR2 "},
      {withPack({Windows9x, 4, 10}, " A"), "Microsoft Windows 98 SE "},
      {{Windows9x, 4, 10}, "Microsoft Windows 98 "},
      {{Windows9x, 4, 90}, "Microsoft Windows Millennium Edition "},
      {{Windows9x, 4, 3, 1212}, "4.3 build 1212"},
      {withPack({WindowsNt, 4, 0, 0x10565}, "SP6", "LanmanNT"),
       "Microsoft Windows NT Server version 4.0 SP6 (Build 1381)"},
      {{WindowsNt, 4, 0, 1381, Server, 0x2}, "Microsoft Windows NT Advanced Server version 4.0  (Build 1381)"},
      {{WindowsNt, 5, 0, 2195, Server, 0x82}, "Microsoft Windows 2000 DataCenter Server  (Build 2195)"},
      {withPack({WindowsNt, 5, 1, 2600, Workstation, 0x300}, "SP3"),
       "Microsoft Windows XP Home Edition SP3 (Build 2600)"},
      {{WindowsNt, 5, 1, 3590, Server, 0x400}, "Microsoft Windows .NET Web Server  (Build 3590)"},
      {{WindowsNt, 5, 2, 3790, Server, 0x410}, "Server  (Build 3790)"},
      {{WindowsNt, 5, 2, 3790, Server, 0x12}, "Enterprise Server  (Build 3790)"},
      {{WindowsNt, 6, 1, 7601, Workstation}, "Professional  (Build 7601)"},
      {{WindowsNt, 6, 1, 7601, DomainController}, " (Build 7601)"},
  };
  for (const auto& [version, text] : cases) EXPECT_EQ(OperatingSystemText(version).View(), text);
}

TEST(SystemDescription, NamesTheRunningDistributionAndKernel) {
  const test::ScratchFolder folder;
  folder.Write("release", "PRETTY_NAME=\"no\"\n#" + std::string(9000, '-') + "\nNAME=\"Fleet OS\"\nVERSION_ID=7.1");
  const OsVersion version = RunningOsVersion(folder.Native("release").c_str());

  utsname kernel{};
  uname(&kernel);
  EXPECT_THAT(kernel.release, testing::StartsWith(Formatted("%d.%d.%d", version.major, version.minor, version.build)));
  EXPECT_EQ(CString(OperatingSystemText(version).View()),
            Formatted("Fleet OS 7.1, kernel %d.%d build %d", version.major, version.minor, version.build));
  EXPECT_EQ(RunningOsVersion(folder.Native("missing").c_str()).distribution.View(), "Linux");
}

TEST(SystemDescription, WordsProcessors) {
  using enum ProcessorRecord::Architecture;
  const std::tuple<ProcessorRecord::Architecture, WORD, WORD, const char*> cases[] = {
      {Intel, 4, 6503, "Intel, Level: 80486, Stepping: A3"},
      {Intel, 3, 3, "Intel, Level: 80386, Stepping: 3"},
      {Intel, 5, 1027, "Intel, Level: Pentium,  MMXStepping: 10-27"},
      {Intel, 25, 1, "Intel, Level: Unknown 25, Stepping: 0-1"},
      {Mips, 4, 123, "MIPS, Level: R4000, Stepping: 00123"},
      {Alpha, 21064, 6602, "Alpha, Level: 21064, Stepping: B2"},
      {PowerPc, 9, 305, "PowerPC, Level: 604+, Stepping: 3.5"},
      {Unknown, 4, 305, "Unknown, Level: Unknown 4, Stepping: 3-5"},
      {ProcessorRecord::Architecture{9}, 6, 305, "Unknown 9, Level: Unknown 6, Stepping: 3-5"},
  };
  for (const auto& [architecture, level, revision, text] : cases) {
    EXPECT_EQ(
        ProcessorText({.architecture = architecture, .level = level, .revision = revision, .hasMmx = true}).View(),
        "Vendor: Unknown, Speed: Unknown, Type: Unknown, Number Of Processors: 0, Architecture: "s + text);
  }
}

TEST(SystemDescription, DescribesTheFirstProcessorAndCountsAll) {
  const test::ScratchFolder folder;
  folder.Write("cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: 9 Lakes\n"
               "stepping\t: 7\ncpu MHz\t\t: 2499.998\n\nprocessor\t: 1\ncpu MHz\t\t: 800.0\n");
  EXPECT_EQ(ProcessorText(ReadProcessor(folder.Native("cpuinfo").c_str())).View(),
            "Vendor: GenuineIntel, Speed: 2499MHz, Type: Intel Pentium compatible, Number Of Processors: 2, "
            "Architecture: Intel, Level: Pentium II/Pro, Stepping: 217-67");

  EXPECT_THAT(CProcessorInfo().GetProcessorName().Bytes(),
              HasSubstr(Formatted("Number Of Processors: %d, Architecture: Intel, ", get_nprocs())));
}

TEST(SystemDescription, GivesRealMemoryFigures) {
  const CString text = CMemoryInfo().GetMemoryInfo();
  unsigned long used = 0, total = 0, available = 0, space = 0, freeSpace = 0, resident = 0, mostResident = 0;
  ASSERT_EQ(
      std::sscanf(text.Bytes().c_str(),
                  "Memory Used %lu%%, Total Physical Memory %luKB, Physical Memory Available %luKB, Total Virtual "
                  "Memory %luKB, Available Virtual Memory %luKB, Working Set Min: %luKB Max: %luKB",
                  &used, &total, &available, &space, &freeSpace, &resident, &mostResident),
      7);
  EXPECT_THAT(text.Bytes(), testing::EndsWith("KB .\r\n"));

  struct sysinfo system {};
  sysinfo(&system);
  EXPECT_LE(total, system.totalram * system.mem_unit / 1024);  // A container may show less.
  ASSERT_GT(total, available);
  EXPECT_EQ(used, (total - available) * 100 / total);
  EXPECT_GT(freeSpace, 0U);
  EXPECT_GT(space - freeSpace, resident);
  EXPECT_GT(resident, 1000U);
  EXPECT_GE(mostResident, resident);
}

}  // namespace
}  // namespace dqv

/*
 * Checks that extraction writes nothing outside its target folder, whatever the archive's entries
 * are called.
 */
#include "dqv/core/fzip.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  const test::ScratchFolder scratch;
  CFZip::ZipExtract(scratch.Write("a.zip", input), scratch.Path("jail/out"));
  for (const std::string& name : scratch.List())
    Check(name == "a.zip" || name == "jail/" || name.starts_with("jail/out/"));
}

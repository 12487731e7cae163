// Writes the command reference and the explorer's command list from the families' tables:
//   veltrane-command-reference <commands.md> <commands.js>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/command_drift.h"
#include "app/command_reference.h"
#include "app/explorer_commands.h"

namespace {

bool write_file(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (file) return true;
  std::fprintf(stderr, "veltrane-command-reference: cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: veltrane-command-reference <commands.md> <commands.js>\n");
    return 2;
  }
  auto sources = veltrane::compiled_command_sources();
  if (!sources) {
    std::fprintf(stderr, "veltrane-command-reference: %s\n", sources.error().message.c_str());
    return 1;
  }
  // A declaration the reference would leave out, or describe wrongly, stops it here.
  auto faults = veltrane::declaration_faults(sources->plugins, sources->granted_keys);
  for (const auto& fault : faults) std::fprintf(stderr, "veltrane-command-reference: %s\n", fault.c_str());
  if (!faults.empty()) return 1;
  bool written = write_file(argv[1], veltrane::command_reference_markdown(*sources));
  written = write_file(argv[2], veltrane::explorer_commands_script(*sources)) && written;
  return written ? 0 : 1;
}

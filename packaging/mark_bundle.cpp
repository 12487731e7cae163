// Marks an installed copy of the program with the package kind it ships in, by replacing the
// last three letters of the bundle marker in the file:
//   veltrane_mark_bundle PROGRAM KIND      (KIND: DEB, RPM, APP, PAC, MSI or NSS)
// The marker must occur exactly once; anything else means the wrong file or an already marked
// one, and the file is left untouched.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/app/bundle_type.h"

namespace {

int fail(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM KIND\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string marker = veltrane::bundle_marker();
  const std::string_view prefix = std::string_view(marker).substr(0, marker.size() - 3);
  const std::string marked = std::string(prefix) + argv[2];
  if (!veltrane::bundle_type_of(marked))
    return fail(argv[0], "unknown package kind '" + std::string(argv[2]) + "'");

  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(argv[0], "cannot read " + path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  std::size_t first = content.find(marker);
  if (first == std::string::npos) return fail(argv[0], "no bundle marker " + marker + " in " + path);
  if (content.find(marker, first + 1) != std::string::npos)
    return fail(argv[0], "the bundle marker occurs more than once in " + path);

  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(first));
  out.write(marked.data(), static_cast<std::streamsize>(marked.size()));
  if (!out.flush()) return fail(argv[0], "cannot write " + path);
  return 0;
}

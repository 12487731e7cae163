#include <cstdint>
#include <memory>

#include "commands/image/image.h"
#include "stress_page.h"

namespace veltrane::testing {
namespace {

constexpr std::uint32_t kSide = 8'192;
constexpr std::size_t kBytes = std::size_t{kSide} * kSide * 4;  // 256 MiB

// Pixels whose every 32-bit word differs from its neighbours, so a lost, doubled or shifted
// block changes the checksum.
ImageData large_image() {
  ImageData image{Bytes(kBytes), kSide, kSide};
  for (std::size_t i = 0; i < kBytes; ++i)
    image.rgba[i] = static_cast<std::uint8_t>((i * 7 + (i >> 10)) & 0xff);
  return image;
}

// h = h * 31 + word over the little-endian 32-bit words, as the page computes it.
std::uint32_t checksum(const Bytes& bytes) {
  std::uint32_t hash = 0;
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    std::uint32_t word =
        bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (std::uint32_t{bytes[i + 3]} << 24);
    hash = hash * 31 + word;
  }
  return hash;
}

using LargeReply = StressTest;

TEST_F(LargeReply, A256MebibyteImageReplyArrivesIntact) {
  open(Transport::Scheme);
  auto image = std::make_shared<ImageResource>(large_image());
  const std::uint32_t expected = checksum(image->data().rgba);
  // The page cannot send 256 MiB of pixels as JSON numbers in reasonable time; the image is
  // put into the page's table directly and only the reply is under test.
  ResourceId rid = app().webview("main")->resources().add(image);

  start_job("const value = await window.__SHELL_INTERNALS__.invoke('plugin:image|rgba', {rid: " +
            std::to_string(rid) +
            "});"
            "const words = new Uint32Array(value);"
            "let hash = 0;"
            "for (let i = 0; i < words.length; i++) hash = (Math.imul(hash, 31) + words[i]) >>> 0;"
            "return [value instanceof ArrayBuffer, value.byteLength, hash];");
  // A bound for a hang, not a speed requirement: a loaded machine may take minutes to copy it.
  auto result = finish_job(std::chrono::minutes(8));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::array({true, kBytes, expected}));
}

}  // namespace
}  // namespace veltrane::testing

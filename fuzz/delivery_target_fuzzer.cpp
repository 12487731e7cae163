#include "bridge/delivery_target.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

// A decoded target writes back to JSON that decodes to the same target, and keeps a label
// exactly when its kind has one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<DeliveryTarget>(
      data, size,
      [](const Json& json, const DeliveryTarget& target) {
        check(json.is_object() && json.at("kind") == kind_name(target.kind), "the kind comes from \"kind\"");
        if (DeliveryTarget::has_label(target.kind))
          check(json.at("label") == target.label, "the label comes from \"label\"");
        else
          check(target.label.empty(), "kinds without a label carry none");
        auto again = decode<DeliveryTarget>(target.to_json());
        check(again && *again == target, "to_json decodes back to the same target");
      },
      [](const Json&, const std::string&) {});
}

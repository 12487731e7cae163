#pragma once

#include <string>
#include <vector>

namespace veltrane::testing {

// Drives the pointer and the keyboard that tests/with-wayland.sh put on sway's seat
// (tests/wayland/virtual_pointer.c, virtual_keyboard.c): each answers once sway has what it was
// told. A device that is missing or refuses a line fails the test.

// Tells the pointer `lines` ("move X Y WIDTH HEIGHT", "press BUTTON", "release BUTTON") in turn.
bool tell_seat_pointer(const std::vector<std::string>& lines);

// Presses `keys` ("ctrl+shift+k": key symbol names joined by '+') on the US keyboard.
bool press_on_seat_keyboard(const std::string& keys);

}  // namespace veltrane::testing

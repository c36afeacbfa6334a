// Signed decimal integers within the 32-bit range, shared by the answers and the seed reply.
#ifndef TUMBRIL_DRIVER_PARSE_INT32_H
#define TUMBRIL_DRIVER_PARSE_INT32_H

#include <cstdint>
#include <string_view>

namespace tumbril::driver {

// An optional sign and decimal digits only (any number of leading zeros), within the 32-bit
// range; false for anything else.
bool parse_int32(std::string_view text, int32_t& value);

}  // namespace tumbril::driver

#endif

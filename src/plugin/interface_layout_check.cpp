// The build-time check of our interface declarations against the public
// layout: a member that moves, or a record that changes size, stops the
// build of the module (and of our host, which compiles the same header).
#include <cstddef>

#include "plugin/host_api.h"
#include "plugin/interface_layout.h"

namespace {

constexpr bool k32Bit = sizeof(void*) == 4;

#define ORBISFOLD_CHECK_SIZE(record, size32, size64)      \
  static_assert(sizeof(record) == (k32Bit ? size32 : size64), \
                "size of " #record " differs from the interface's");
ORBISFOLD_INTERFACE_SIZES(ORBISFOLD_CHECK_SIZE)
#undef ORBISFOLD_CHECK_SIZE

#define ORBISFOLD_CHECK_OFFSET(record, member, offset32, offset64)        \
  static_assert(offsetof(record, member) == (k32Bit ? offset32 : offset64), \
                "offset of " #record "::" #member " differs from the interface's");
ORBISFOLD_INTERFACE_OFFSETS(ORBISFOLD_CHECK_OFFSET)
#undef ORBISFOLD_CHECK_OFFSET

}  // namespace

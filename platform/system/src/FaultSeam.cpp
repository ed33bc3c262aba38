/*
 * Holds the process-wide decider that Decide loads; null lets calls proceed.
 */
#include "FaultSeam.h"

namespace faultplan::detail {

std::atomic<Decider> g_decider{nullptr};

}  // namespace faultplan::detail

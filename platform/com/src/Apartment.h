#pragma once

namespace com {

// Whether the calling thread has entered an apartment.
bool InApartment();

}  // namespace com

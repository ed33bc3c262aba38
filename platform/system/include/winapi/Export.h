// Symbol visibility for the platform library.
#pragma once

#define WINAPI_EXPORT __attribute__((visibility("default")))

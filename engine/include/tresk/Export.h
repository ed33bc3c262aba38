// Symbol visibility for the tresk library: the classes it exports.
#pragma once

#define TRESK_API __attribute__((visibility("default")))

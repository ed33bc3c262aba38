// Symbol visibility for the tresk library: the class is exported, its private helpers are not.
#pragma once

#define TRESK_API __attribute__((visibility("default")))
#define TRESK_LOCAL __attribute__((visibility("hidden")))

// Reading a registry script into its tree of keys (syntax: winapi/Registrar.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace com::registrar {

struct ScriptKey {
    std::string name;
    bool forceRemove = false;
    bool noRemove = false;
    std::optional<std::string> defaultValue;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<ScriptKey> children;
};

// How deep blocks of keys may nest below HKEY_CLASSES_ROOT: the tree is read and written by
// recursion, whose depth this bounds.
constexpr int kDeepestNesting = 32;

// The keys below HKEY_CLASSES_ROOT, or the fault ("line 3: expected '}'") in `*fault`.
std::optional<std::vector<ScriptKey>> ReadScript(const std::string &script, std::string *fault);

// The script with each %NAME% replaced and %% made %, or the fault in `*fault`.
std::optional<std::string> Substitute(const std::string &script,
                                      const std::map<std::string, std::string> &replacements,
                                      std::string *fault);

}  // namespace com::registrar

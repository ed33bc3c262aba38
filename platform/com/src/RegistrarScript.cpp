/*
 * Turns the text of a registry script into a tree of ScriptKey in two separate steps: Substitute
 * fills in the %NAME% marks, then ReadScript parses the result. The parser is a recursive descent
 * over one token of lookahead: Advance scans the next token into next_, and the grammar methods
 * look at it and move on. The first fault stops everything by turning the lookahead into an end
 * token, so the methods unwind without checks at each step. Both steps return no value on a fault
 * and describe it, with its line, through the fault pointer.
 */
#include "RegistrarScript.h"

#include <strings.h>

#include <cctype>
#include <string_view>

namespace com::registrar {

namespace {

// Quoted text has its own kind so that it can never be taken for a keyword. The line is the one
// where the token starts, for use in fault messages.
struct Token {
    enum Kind { kWord, kQuoted, kOpen, kClose, kEquals, kEnd } kind;
    std::string text;
    int line;
};

bool IsWordCharacter(char c) {
    return !std::isspace(static_cast<unsigned char>(c)) && c != '{' && c != '}' && c != '=' &&
           c != '\'';
}

// Keywords match in any case but only unquoted: val starts a named value, while 'val' in quotes
// names a key.
bool SameWord(const Token &token, const char *word) {
    return token.kind == Token::kWord && strcasecmp(token.text.c_str(), word) == 0;
}

// Keeps a reference to the script, which must outlive the reader. One instance reads one script,
// as the position and the fault state are never reset.
class Reader {
public:
    explicit Reader(const std::string &script) : script_(script) {}

    std::optional<std::vector<ScriptKey>> Script() {
        std::vector<ScriptKey> keys;
        Advance();
        while (ok_ && next_.kind != Token::kEnd) {
            // NoRemove before the root is accepted and dropped, since the root has no ScriptKey
            // that could carry the flag.
            if (SameWord(next_, "NoRemove")) Advance();
            if (!SameWord(next_, "HKCR") && !SameWord(next_, "HKEY_CLASSES_ROOT")) {
                Fail("expected HKCR");
                break;
            }
            Advance();
            // Several root blocks in one script add to the same list, in script order.
            Block(&keys);
        }
        if (!ok_) return std::nullopt;
        return keys;
    }

    const std::string &fault() const { return fault_; }

private:
    // '{' entry* '}', nested at most kDeepestNesting levels below HKCR.
    void Block(std::vector<ScriptKey> *keys, ScriptKey *owner = nullptr) {
        if (!Expect(Token::kOpen, "'{'")) return;
        // The root's own block counts as level 1, so the 32nd nested block is still read and the
        // 33rd fails.
        if (++depth_ > kDeepestNesting) {
            return Fail("keys nest deeper than " + std::to_string(kDeepestNesting) + " levels");
        }
        while (ok_ && next_.kind != Token::kClose) {
            // Fail also ends the loop, so a script that stops early cannot keep it running.
            if (next_.kind == Token::kEnd) return Fail("expected '}'");
            if (SameWord(next_, "val")) {
                if (owner == nullptr) return Fail("a named value needs a key");
                NamedValue(owner);
            } else {
                Key(keys);
            }
        }
        // After a fault inside the block these two lines do no harm: the depth is no longer used
        // and Advance returns at once.
        --depth_;
        Advance();
    }

    // ['ForceRemove' | 'NoRemove'] name ['=' 's' value] [block]
    void Key(std::vector<ScriptKey> *keys) {
        // A key that was cut short by a fault may still reach the list, but Script then discards
        // the whole list.
        ScriptKey key;
        key.forceRemove = SameWord(next_, "ForceRemove");
        key.noRemove = SameWord(next_, "NoRemove");
        if (key.forceRemove || key.noRemove) Advance();
        if (!Name(&key.name)) return;
        if (next_.kind == Token::kEquals) {
            Advance();
            // Makes the value present even when its text is empty: = s '' sets an empty default
            // value, while no = leaves the default value alone.
            key.defaultValue.emplace();
            if (!StringValue(&*key.defaultValue)) return;
        }
        if (next_.kind == Token::kOpen) Block(&key.children, &key);
        keys->push_back(std::move(key));
    }

    // 'val' name '=' 's' value
    void NamedValue(ScriptKey *owner) {
        Advance();
        std::string name;
        std::string value;
        // The order of the calls is the grammar; the first that fails has already recorded the
        // fault.
        if (!Name(&name) || !Expect(Token::kEquals, "'='") || !StringValue(&value)) return;
        owner->values.emplace_back(std::move(name), std::move(value));
    }

    bool Name(std::string *name) {
        if (next_.kind != Token::kWord && next_.kind != Token::kQuoted) {
            Fail("expected a key name");
            return false;
        }
        // Quoted text can be empty, hence the first test. A backslash would turn the one name into
        // a path of several keys.
        if (next_.text.empty() || next_.text.find('\\') != std::string::npos) {
            Fail("a key name must be one non-empty name without backslashes");
            return false;
        }
        *name = next_.text;
        Advance();
        return true;
    }

    bool StringValue(std::string *value) {
        if (!SameWord(next_, "s")) {
            Fail("expected the value type s (string)");
            return false;
        }
        Advance();
        if (next_.kind != Token::kQuoted && next_.kind != Token::kWord) {
            Fail("expected a value");
            return false;
        }
        *value = next_.text;
        Advance();
        return true;
    }

    bool Expect(Token::Kind kind, const char *what) {
        if (next_.kind != kind) {
            Fail(std::string("expected ") + what);
            return false;
        }
        Advance();
        return true;
    }

    // Keeps the first fault only, as later ones would be consequences of it. The end token makes
    // the loops and comparisons of the callers stop.
    void Fail(const std::string &what) {
        if (!ok_) return;
        ok_ = false;
        fault_ = "line " + std::to_string(next_.line) + ": " + what;
        next_ = {Token::kEnd, "", next_.line};
    }

    void Advance() {
        // Keeps the end token that Fail has set; reading on would bring the parser back to life.
        if (!ok_) return;
        SkipSpace();
        // Starts from an end token, which stands when no text is left; otherwise the branches
        // below fill in the rest.
        next_ = {Token::kEnd, "", line_};
        if (position_ >= script_.size()) return;
        char c = script_[position_];
        // Must come before the test for '{', which would take a GUID's brace for a block. A block
        // whose first name starts with a hex digit, such as CLSID, therefore needs a space after
        // its brace.
        if (StartsGuid()) {
            Guid();
        } else if (c == '{' || c == '}' || c == '=') {
            ++position_;
            next_.kind = c == '{' ? Token::kOpen : c == '}' ? Token::kClose : Token::kEquals;
        } else if (c == '\'') {
            Quoted();
        } else {
            std::size_t start = position_;
            while (position_ < script_.size() && IsWordCharacter(script_[position_])) ++position_;
            next_ = {Token::kWord, script_.substr(start, position_ - start), line_};
        }
    }

    // A brace followed by a hex digit starts a GUID name such as {0123...}, not a block.
    bool StartsGuid() const {
        return script_[position_] == '{' && position_ + 1 < script_.size() &&
               std::isxdigit(static_cast<unsigned char>(script_[position_ + 1]));
    }

    // The braces stay part of the word. Without a closing brace the word ends at the next space or
    // at the end of the script.
    void Guid() {
        std::size_t start = position_;
        while (position_ < script_.size() && script_[position_] != '}' &&
               !std::isspace(static_cast<unsigned char>(script_[position_])))
            ++position_;
        if (position_ < script_.size() && script_[position_] == '}') ++position_;
        next_ = {Token::kWord, script_.substr(start, position_ - start), line_};
    }

    void Quoted() {
        int startLine = line_;
        std::string text;
        for (++position_; position_ < script_.size(); ++position_) {
            char c = script_[position_];
            if (c == '\n') ++line_;
            if (c != '\'') {
                text.push_back(c);
            } else if (position_ + 1 < script_.size() && script_[position_ + 1] == '\'') {
                text.push_back('\'');
                ++position_;
            } else {
                ++position_;
                next_ = {Token::kQuoted, std::move(text), startLine};
                return;
            }
        }
        // Text may span lines, so the fault names the line of the opening quote instead of the one
        // where the script ran out.
        next_.line = startLine;
        Fail("unterminated quoted text");
    }

    void SkipSpace() {
        while (position_ < script_.size() &&
               std::isspace(static_cast<unsigned char>(script_[position_]))) {
            if (script_[position_] == '\n') ++line_;
            ++position_;
        }
    }

    const std::string &script_;
    std::size_t position_ = 0;
    int line_ = 1;
    Token next_{Token::kEnd, "", 1};
    bool ok_ = true;
    int depth_ = 0;
    std::string fault_;
};

// Lines count from 1; a line break at the position itself still belongs to its line.
int LineAt(const std::string &text, std::size_t position) {
    int line = 1;
    for (std::size_t i = 0; i < position; ++i) line += text[i] == '\n';
    return line;
}

}  // namespace

std::optional<std::vector<ScriptKey>> ReadScript(const std::string &script, std::string *fault) {
    Reader reader(script);
    auto keys = reader.Script();
    if (!keys) *fault = reader.fault();
    return keys;
}

// Copies the script character by character and looks up what stands between two percent signs,
// with case mattering. Replaced text is not scanned again, so a % inside a value stays as it is.
std::optional<std::string> Substitute(const std::string &script,
                                      const std::map<std::string, std::string> &replacements,
                                      std::string *fault) {
    std::string out;
    for (std::size_t position = 0; position < script.size(); ++position) {
        if (script[position] != '%') {
            out.push_back(script[position]);
            continue;
        }
        std::size_t end = script.find('%', position + 1);
        if (end == std::string::npos) {
            *fault = "line " + std::to_string(LineAt(script, position)) + ": unterminated %";
            return std::nullopt;
        }
        std::string name = script.substr(position + 1, end - position - 1);
        auto found = replacements.find(name);
        // The empty name comes from %%, so 50%% gives 50%. It is tested before the lookup result,
        // so an entry with an empty name cannot change that.
        if (name.empty()) {
            out.push_back('%');
        } else if (found != replacements.end()) {
            out += found->second;
        } else {
            *fault = "line " + std::to_string(LineAt(script, position)) +
                     ": no value for %" + name + "%";
            return std::nullopt;
        }
        // Moves to the closing %, which the loop's increment then passes.
        position = end;
    }
    return out;
}

}  // namespace com::registrar

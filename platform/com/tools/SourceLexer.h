// The tokens of a type library source: names, numbers, quoted texts and punctuation; comments
// and preprocessor lines are skipped.
#pragma once

#include <string>

namespace tlbc {

struct Token {
    enum Kind { kName, kNumber, kText, kPunct, kEnd } kind = kEnd;
    std::string text;
    int line = 1;
};

class Lexer {
public:
    explicit Lexer(std::string source) : source_(std::move(source)) {}

    Token Next();
    // The raw text up to (not including) `stop`, trimmed; for uuid(...) whose digits are no token.
    std::string RawUntil(char stop);

private:
    void SkipSpaceAndComments();

    std::string source_;
    std::size_t position_ = 0;
    int line_ = 1;
};

}  // namespace tlbc

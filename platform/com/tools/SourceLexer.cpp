/*
 * Cuts a source text into tokens on demand, moving one position forward through it and counting
 * newlines as it goes. Next first skips blanks, comments and lines that begin with '#', then picks
 * the token's kind by its first character. RawUntil reads from the same position without forming
 * tokens, so it continues right behind the last token returned. Each way of moving forward must
 * count the newlines it passes, or later tokens carry wrong line numbers.
 */
#include "SourceLexer.h"

#include <cctype>

namespace tlbc {

namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
// Letters and the point belong to a number, so 0x1F and 1.0 are one token each; a sign is not part
// of it.
bool IsNumberPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.';
}

}  // namespace

void Lexer::SkipSpaceAndComments() {
    while (position_ < source_.size()) {
        char c = source_[position_];
        bool lineStart = position_ == 0 || source_[position_ - 1] == '\n';
        if (c == '\n') {
            ++line_;
            ++position_;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++position_;
        } else if (source_.compare(position_, 2, "//") == 0 || (c == '#' && lineStart)) {
            // Stops on the newline and not behind it, so that the next turn of the loop counts the
            // line.
            position_ = source_.find('\n', position_);
            if (position_ == std::string::npos) position_ = source_.size();
        } else if (source_.compare(position_, 2, "/*") == 0) {
            std::size_t end = source_.find("*/", position_ + 2);
            // A comment that is not closed reaches to the end of the source.
            end = end == std::string::npos ? source_.size() : end + 2;
            for (std::size_t i = position_; i < end; ++i) line_ += source_[i] == '\n';
            position_ = end;
        } else {
            return;
        }
    }
}

Token Lexer::Next() {
    SkipSpaceAndComments();
    Token token;
    token.line = line_;
    if (position_ >= source_.size()) return token;
    char c = source_[position_];
    std::size_t start = position_;
    if (IsNameStart(c)) {
        while (position_ < source_.size() && IsNamePart(source_[position_])) ++position_;
        token.kind = Token::kName;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
        while (position_ < source_.size() && IsNumberPart(source_[position_])) ++position_;
        token.kind = Token::kNumber;
    } else if (c == '"') {
        token.kind = Token::kText;
        for (++position_; position_ < source_.size() && source_[position_] != '"'; ++position_) {
            // A backslash is dropped and the character behind it kept as it is: \" gives a quote
            // and \n the letter n.
            if (source_[position_] == '\\' && position_ + 1 < source_.size()) ++position_;
            if (source_[position_] == '\n') ++line_;
            token.text.push_back(source_[position_]);
        }
        if (position_ >= source_.size()) {
            // Other punctuation is a single character, so this longer text cannot be mistaken for
            // it; Parser::Advance looks for it.
            token.kind = Token::kPunct;
            token.text = "unterminated text";
            return token;
        }
        ++position_;
        return token;
    } else {
        ++position_;
        token.kind = Token::kPunct;
    }
    token.text = source_.substr(start, position_ - start);
    return token;
}

std::string Lexer::RawUntil(char stop) {
    std::size_t end = source_.find(stop, position_);
    if (end == std::string::npos) end = source_.size();
    std::string raw = source_.substr(position_, end - position_);
    for (char c : raw) line_ += c == '\n';
    position_ = end;
    std::size_t first = raw.find_first_not_of(" \t\r\n");
    std::size_t last = raw.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : raw.substr(first, last - first + 1);
}

}  // namespace tlbc

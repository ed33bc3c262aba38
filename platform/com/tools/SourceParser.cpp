/*
 * Turns the text of a type library source into a filled Library structure in two passes. The first
 * is a recursive descent over the lexer's tokens with one token of lookahead; it builds types,
 * functions and constants, and notes names that may be defined only later. The second, Resolve,
 * turns those names into references, counts method table slots and converts default values. Types
 * are addressed by their index in the library throughout, since the vectors grow while parsing.
 * The first fault stops token reading and is the one reported; methods called after it still run
 * but get only an end token.
 */
#include "SourceParser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "SourceLexer.h"
#include "Utf16.h"

namespace tlbc {

using namespace com::typelib;

namespace {

// Members of dual interfaces without an id get one from here on, as is customary.
constexpr MEMBERID kFirstAutomaticId = 0x60020000;
// Counts from here within each enumeration, so its second constant has id 0x40000001.
constexpr MEMBERID kFirstConstantId = 0x40000000;

// The arguments are kept as plain tokens, with any commas among them, because their meaning
// depends on the attribute's name.
struct Attribute {
    std::string name;
    std::vector<Token> arguments;
    std::string raw;  // uuid(...) keeps its text
    int line = 0;
};

class Attributes {
public:
    std::vector<Attribute> list;

    // Returns the first match, so when an attribute is given twice the earlier one counts.
    const Attribute *Find(const std::string &name) const {
        for (const Attribute &attribute : list) {
            if (attribute.name == name) return &attribute;
        }
        return nullptr;
    }
    bool Has(const std::string &name) const { return Find(name) != nullptr; }
};

// `kind` tells which one of the three values holds.
struct Literal {
    enum Kind { kInteger, kReal, kText } kind = kInteger;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

struct BuiltinType {
    const char *name;
    VARTYPE vt;
};

// Two-word names are matched with a single space, which is how TypeName joins them. A name not in
// this table is taken for a type from this or an imported library.
constexpr BuiltinType kBuiltins[] = {
    {"long", VT_I4},          {"int", VT_INT},         {"short", VT_I2},
    {"char", VT_I1},          {"signed char", VT_I1},  {"hyper", VT_I8},
    {"__int64", VT_I8},       {"unsigned long", VT_UI4}, {"unsigned int", VT_UINT},
    {"unsigned short", VT_UI2}, {"unsigned char", VT_UI1}, {"byte", VT_UI1},
    {"unsigned hyper", VT_UI8}, {"float", VT_R4},      {"double", VT_R8},
    {"BSTR", VT_BSTR},        {"VARIANT", VT_VARIANT}, {"VARIANT_BOOL", VT_BOOL},
    {"HRESULT", VT_HRESULT},  {"SCODE", VT_ERROR},     {"DATE", VT_DATE},
    {"CURRENCY", VT_CY},      {"DECIMAL", VT_DECIMAL}, {"void", VT_VOID},
    {"LPSTR", VT_LPSTR},      {"LPWSTR", VT_LPWSTR},
};

// A name that the source uses before the library has been read whole.
struct PendingType {
    std::string name;
    int line;
};

// Holds positions and not pointers, because the vectors of types, functions and parameters are
// still moving when this is noted.
struct PendingDefault {
    std::size_t type, func, param;
    Literal literal;
    std::string constant;  // a named constant instead of the literal
    int line;
};

class Parser {
public:
    // The import reader is kept by reference and must outlive the parser. Reading the first token
    // here sets up the rule for the other methods: next_ is the token not yet consumed.
    Parser(const std::string &source, const ImportReader &readImport)
        : lexer_(source), readImport_(readImport) {
        Advance();
    }

    // Names are resolved only after the whole source was read without a fault. `fault` is written
    // on failure only, and the library may then be partly filled.
    bool Parse(Library *library, std::string *fault) {
        library_ = library;
        File();
        if (ok_) Resolve();
        if (!ok_) *fault = fault_;
        return ok_;
    }

private:
    // ---- tokens ----

    void Advance() {
        // After a fault no more tokens are read, so next_ stays the end token that Fail put there.
        if (!ok_) return;
        next_ = lexer_.Next();
        // The lexer reports a text without its closing quote as a punctuation token with this
        // wording.
        if (next_.kind == Token::kPunct && next_.text == "unterminated text")
            Fail("unterminated text");
    }

    // Quoted text and numbers never match, so the string "library" in quotes is not mistaken for
    // the keyword.
    bool Is(const char *text) const {
        return (next_.kind == Token::kPunct || next_.kind == Token::kName) && next_.text == text;
    }

    bool Accept(const char *text) {
        if (!Is(text)) return false;
        Advance();
        return true;
    }

    bool Expect(const char *text) {
        if (Accept(text)) return true;
        Fail(std::string("expected '") + text + "'" + Found());
        return false;
    }

    std::string Found() const {
        if (next_.kind == Token::kEnd) return ", found the end";
        return ", found '" + next_.text + "'";
    }

    // Gives an empty name after a fault. Callers carry on with it and rely on ok_ being checked
    // before anything is stored.
    std::string Name(const char *what) {
        if (next_.kind != Token::kName) {
            Fail(std::string("expected ") + what + Found());
            return std::string();
        }
        std::string name = next_.text;
        Advance();
        return name;
    }

    void Fail(const std::string &what, int line = 0) {
        // Later faults are mostly consequences of the first one, so they are dropped.
        if (!ok_) return;
        ok_ = false;
        fault_ = "line " + std::to_string(line != 0 ? line : next_.line) + ": " + what;
        // An end token matches no keyword or bracket, so loops and optional parts stop without
        // further checks.
        next_ = Token();
    }

    // ---- structure ----

    void File() {
        bool seen = false;
        while (ok_ && next_.kind != Token::kEnd) {
            Attributes attributes = AttributeList();
            if (!Is("library")) return Fail("expected 'library'" + Found());
            if (seen) return Fail("a source holds one library");
            seen = true;
            Library(attributes);
        }
        if (ok_ && !seen) Fail("no library in the source");
    }

    // The list is optional: without an opening bracket the result is empty and no token is
    // consumed.
    Attributes AttributeList() {
        Attributes attributes;
        if (!Accept("[")) return attributes;
        do {
            Attribute attribute;
            attribute.line = next_.line;
            attribute.name = Name("an attribute");
            if (attribute.name == "uuid") {
                // The lexer stands right after the '(' that is the token ahead.
                if (!Is("(")) {
                    Fail("expected '('" + Found());
                    break;
                }
                // Hex digits such as 6E1A3C52 would not survive as tokens, so the raw text is
                // taken straight from the lexer. The '(' must not be accepted first, because that
                // would already read part of the uuid as a token. The Advance after this loads the
                // ')' where the raw text stopped.
                attribute.raw = lexer_.RawUntil(')');
                Advance();
                Expect(")");
            } else if (Accept("(")) {
                while (ok_ && !Is(")")) {
                    attribute.arguments.push_back(next_);
                    Advance();
                }
                Expect(")");
            }
            attributes.list.push_back(std::move(attribute));
        } while (ok_ && Accept(","));
        Expect("]");
        return attributes;
    }

    void Library(const Attributes &attributes) {
        Advance();
        library_->name = com::ToUtf16(Name("the library's name"));
        library_->libid = Guid(attributes, "library");
        Version(attributes, &library_->major, &library_->minor);
        library_->doc = HelpString(attributes);
        library_->helpContext = HelpContext(attributes);
        if (const Attribute *lcid = attributes.Find("lcid")) library_->lcid = Integer(*lcid);
        if (const Attribute *file = attributes.Find("helpfile")) library_->helpFile = Text(*file);
        if (attributes.Has("hidden")) library_->flags |= LIBFLAG_FHIDDEN;
        if (attributes.Has("restricted")) library_->flags |= LIBFLAG_FRESTRICTED;
        if (attributes.Has("control")) library_->flags |= LIBFLAG_FCONTROL;
        // Set on each library, so even one without attributes has the registered FLAGS value 8.
        library_->flags |= LIBFLAG_FHASDISKIMAGE;
        Expect("{");
        while (ok_ && !Is("}")) {
            if (next_.kind == Token::kEnd) return Fail("expected '}'");
            LibraryItem();
        }
        Expect("}");
        Accept(";");
        // Only a semicolon may follow the closing brace.
        if (ok_ && next_.kind != Token::kEnd) Fail("text after the library" + Found());
    }

    void LibraryItem() {
        // An importlib line takes no attributes, so it is tried before the attribute list that the
        // other items may begin with.
        if (Accept("importlib")) return ImportLib();
        Attributes attributes = AttributeList();
        if (Accept("typedef")) return Enum(attributes);
        if (Accept("interface")) return Interface(attributes);
        if (Accept("coclass")) return CoClass(attributes);
        Fail("expected importlib, typedef, interface or coclass" + Found());
    }

    void ImportLib() {
        Expect("(");
        // Saved because the reader runs after the closing tokens, when next_ may already be on a
        // later line.
        int line = next_.line;
        if (next_.kind != Token::kText) return Fail("expected the imported file's name");
        std::string file = next_.text;
        Advance();
        Expect(")");
        Expect(";");
        // Keeps a faulty line from making the reader open a file.
        if (!ok_) return;
        // Written in full because the parser's own method named Library hides the type's name
        // inside this class.
        com::typelib::Library imported;
        std::string why;
        if (!readImport_(file, &imported, &why)) return Fail("cannot import " + file + ": " + why, line);
        // This list and imported_ grow together, so position i means the same import in both.
        // External stores such positions and would point at the wrong library if the two fell out
        // of step.
        library_->imports.push_back(
            {imported.libid, imported.major, imported.minor, imported.lcid, com::ToUtf16(file)});
        imported_.push_back(std::move(imported));
    }

    void Enum(Attributes attributes) {
        // Attributes may stand before `typedef` or between it and `enum`. Both lists are joined,
        // and for a repeated attribute the one before `typedef` counts.
        Attributes more = AttributeList();
        attributes.list.insert(attributes.list.end(), more.list.begin(), more.list.end());
        Expect("enum");
        // The name right after `enum` is optional and is dropped; the type is known by the name
        // after the closing brace.
        if (next_.kind == Token::kName) Advance();
        Type type;
        type.kind = TKIND_ENUM;
        type.doc = HelpString(attributes);
        type.helpContext = HelpContext(attributes);
        // An enumeration may go without a uuid, unlike libraries, interfaces and coclasses.
        if (attributes.Has("uuid")) type.guid = Guid(attributes, "enumeration");
        Version(attributes, &type.major, &type.minor);
        if (attributes.Has("hidden")) type.flags |= TYPEFLAG_FHIDDEN;
        Expect("{");
        std::int64_t nextValue = 0;
        while (ok_ && !Is("}")) {
            // A constant without a value gets the previous one plus 1, starting from 0: `A, B = 5,
            // C` gives 0, 5 and 6.
            nextValue = Constant(&type, nextValue) + 1;
            // A comma before the closing brace is accepted, because the loop then sees '}' and
            // ends.
            if (!Accept(",")) break;
        }
        Expect("}");
        int line = next_.line;
        std::string name = Name("the enumeration's name");
        Expect(";");
        AddType(std::move(type), name, line);
    }

    // One enumeration constant; returns its value.
    std::int64_t Constant(Type *type, std::int64_t value) {
        Attributes attributes = AttributeList();
        int line = next_.line;
        std::string name = Name("a constant");
        if (Accept("=")) value = IntegerLiteral(Expression());
        if (!ok_) return value;
        // Constants of all enumerations share one set of names, since a default value or another
        // constant refers to them without naming the enumeration.
        if (!constants_.emplace(name, value).second) Fail("constant " + name + " defined twice", line);
        Var var;
        var.memid = kFirstConstantId + static_cast<MEMBERID>(type->vars.size());
        var.name = com::ToUtf16(name);
        var.doc = HelpString(attributes);
        var.helpContext = HelpContext(attributes);
        var.varkind = VAR_CONST;
        var.type.vt = VT_I4;
        var.value.vt = VT_I4;
        // The library holds 32-bit signed values, so 0x80000000 is stored as -2147483648. The
        // value returned for counting on is the one before this cast.
        var.value.integer = static_cast<std::int32_t>(value);
        type->vars.push_back(std::move(var));
        return value;
    }

    void Interface(const Attributes &attributes) {
        int line = next_.line;
        std::string name = Name("the interface's name");
        // Nothing needs to be noted for it, because type names are looked up only when the whole
        // source has been read.
        if (Accept(";")) return;  // a forward declaration
        Type type;
        type.kind = TKIND_INTERFACE;
        type.guid = Guid(attributes, "interface");
        type.doc = HelpString(attributes);
        type.helpContext = HelpContext(attributes);
        Version(attributes, &type.major, &type.minor);
        bool dual = attributes.Has("dual");
        if (dual) type.flags |= TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
        if (attributes.Has("oleautomation")) type.flags |= TYPEFLAG_FOLEAUTOMATION;
        if (attributes.Has("hidden")) type.flags |= TYPEFLAG_FHIDDEN;
        if (attributes.Has("nonextensible")) type.flags |= TYPEFLAG_FNONEXTENSIBLE;
        // The place this interface will take once AddType appends it. Nothing else may add a type
        // before then, or the notes made under this index would belong to another type.
        std::size_t index = library_->types.size();
        if (Accept(":")) bases_[index] = {Name("the base interface"), line};
        Expect("{");
        while (ok_ && !Is("}")) {
            if (next_.kind == Token::kEnd) return Fail("expected '}'");
            Method(&type, index, dual);
        }
        Expect("}");
        Expect(";");
        // Runs before the type is moved into the library, while its functions can still be read
        // here.
        CheckIds(type, line);
        AddType(std::move(type), name, line);
    }

    void Method(Type *type, std::size_t typeIndex, bool dual) {
        Attributes attributes = AttributeList();
        int line = next_.line;
        Func func;
        std::string resultType;
        // The function's future index is the present size of the list, and SIZE_MAX in the
        // parameter's place stands for the return type. RefAt reads these positions back.
        func.result = TypeName(typeIndex, type->funcs.size(), SIZE_MAX, &resultType);
        func.name = com::ToUtf16(Name("the method's name"));
        func.doc = HelpString(attributes);
        func.helpContext = HelpContext(attributes);
        // A method with more than one of these attributes takes the first in this order, and one
        // with none is an ordinary function.
        func.invkind = attributes.Has("propget")      ? INVOKE_PROPERTYGET
                       : attributes.Has("propput")    ? INVOKE_PROPERTYPUT
                       : attributes.Has("propputref") ? INVOKE_PROPERTYPUTREF
                                                      : INVOKE_FUNC;
        if (attributes.Has("hidden")) func.flags |= FUNCFLAG_FHIDDEN;
        if (attributes.Has("restricted")) func.flags |= FUNCFLAG_FRESTRICTED;
        if (const Attribute *id = attributes.Find("id")) {
            func.memid = static_cast<MEMBERID>(Integer(*id));
        } else {
            // Depends on the position in the interface: the third method without an id gets
            // 0x60020002. Inserting a method above it therefore changes its id.
            func.memid = kFirstAutomaticId + static_cast<MEMBERID>(type->funcs.size());
        }
        // Only the position among the interface's own methods for now. CountSlots replaces it once
        // the size of the base is known.
        func.slot = static_cast<std::uint16_t>(type->funcs.size());
        Expect("(");
        // `(void)` is read as an empty parameter list.
        if (Is("void")) {
            Advance();
        } else {
            while (ok_ && !Is(")")) {
                Parameter(&func, typeIndex, type->funcs.size());
                if (!Accept(",")) break;
            }
        }
        Expect(")");
        Expect(";");
        // The spelled type name is compared, so the word HRESULT itself is required.
        if (dual && resultType != "HRESULT")
            Fail("the methods of a dual interface return HRESULT", line);
        CheckParameters(func, line);
        type->funcs.push_back(std::move(func));
    }

    void Parameter(Func *func, std::size_t typeIndex, std::size_t funcIndex) {
        Attributes attributes = AttributeList();
        Param param;
        std::string typeName;
        param.type = TypeName(typeIndex, funcIndex, func->params.size(), &typeName);
        param.name = com::ToUtf16(Name("the parameter's name"));
        if (attributes.Has("in")) param.flags |= PARAMFLAG_FIN;
        if (attributes.Has("out")) param.flags |= PARAMFLAG_FOUT;
        if (attributes.Has("retval")) param.flags |= PARAMFLAG_FRETVAL;
        if (attributes.Has("lcid")) param.flags |= PARAMFLAG_FLCID;
        if (attributes.Has("optional")) param.flags |= PARAMFLAG_FOPT;
        // A parameter without a direction counts as an input.
        if ((param.flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT)) == 0) param.flags |= PARAMFLAG_FIN;
        if (const Attribute *value = attributes.Find("defaultvalue")) {
            // A default value makes the parameter optional even when the source does not say so.
            param.flags |= PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT;
            PendingDefault pending{typeIndex, funcIndex, func->params.size(), {}, {}, value->line};
            // A single name is a constant that may be defined further down, so only its name is
            // kept; a literal is converted at once.
            if (value->arguments.size() == 1 && value->arguments[0].kind == Token::kName) {
                pending.constant = value->arguments[0].text;
            } else {
                pending.literal = LiteralOf(value->arguments, value->line);
            }
            defaults_.push_back(std::move(pending));
        }
        func->params.push_back(std::move(param));
    }

    // Checks the finished list, because several rules concern a parameter's place among the
    // others. The first broken rule ends the check.
    void CheckParameters(const Func &func, int line) {
        bool optionalSeen = false;
        for (std::size_t i = 0; i < func.params.size(); ++i) {
            const Param &param = func.params[i];
            bool retval = (param.flags & PARAMFLAG_FRETVAL) != 0;
            bool optional = (param.flags & PARAMFLAG_FOPT) != 0;
            // TypeName has already taken one '*' from `IDispatch *` and `IUnknown *`, so these
            // types show zero levels although they are pointers.
            if ((param.flags & PARAMFLAG_FOUT) != 0 && param.type.pointers == 0 &&
                param.type.vt != VT_DISPATCH && param.type.vt != VT_UNKNOWN)
                return Fail("an out parameter must be a pointer", line);
            if (retval && (i + 1 != func.params.size() || (param.flags & PARAMFLAG_FOUT) == 0))
                return Fail("the retval parameter must be the last and an out parameter", line);
            // A VARIANT can itself say that it was left out, by value or behind one pointer. Other
            // types need a default value for that.
            bool variant = param.type.vt == VT_VARIANT && param.type.pointers <= 1;
            if (optional && (param.flags & PARAMFLAG_FHASDEFAULT) == 0 && !variant)
                return Fail("an optional parameter without a default value must be a VARIANT",
                            line);
            // Result and language parameters are left out of the ordering rule. Scale passes with
            // value required, factor and offset optional and the result last.
            if (!retval && (param.flags & PARAMFLAG_FLCID) == 0) {
                if (optionalSeen && !optional)
                    return Fail("a required parameter follows an optional one", line);
                optionalSeen = optionalSeen || optional;
            }
        }
    }

    void CheckIds(const Type &type, int line) {
        std::set<std::pair<MEMBERID, INVOKEKIND>> seen;
        for (const Func &func : type.funcs) {
            // Id and kind of call are checked together, so the get and put methods of one property
            // may share an id, but two get methods may not.
            if (!seen.emplace(func.memid, func.invkind).second)
                return Fail("two members with the id " + std::to_string(func.memid), line);
        }
    }

    void CoClass(const Attributes &attributes) {
        int line = next_.line;
        std::string name = Name("the class's name");
        Type type;
        type.kind = TKIND_COCLASS;
        type.guid = Guid(attributes, "coclass");
        type.doc = HelpString(attributes);
        type.helpContext = HelpContext(attributes);
        Version(attributes, &type.major, &type.minor);
        // Classes can be created unless the source says otherwise.
        if (!attributes.Has("noncreatable")) type.flags |= TYPEFLAG_FCANCREATE;
        if (attributes.Has("appobject")) type.flags |= TYPEFLAG_FAPPOBJECT;
        if (attributes.Has("hidden")) type.flags |= TYPEFLAG_FHIDDEN;
        if (attributes.Has("aggregatable")) type.flags |= TYPEFLAG_FAGGREGATABLE;
        if (attributes.Has("control")) type.flags |= TYPEFLAG_FCONTROL;
        std::size_t index = library_->types.size();
        Expect("{");
        while (ok_ && !Is("}")) {
            Attributes implAttributes = AttributeList();
            if (!Accept("interface") && !Accept("dispinterface"))
                return Fail("expected 'interface'" + Found());
            Impl impl;
            if (implAttributes.Has("default")) impl.flags |= IMPLTYPEFLAG_FDEFAULT;
            if (implAttributes.Has("source")) impl.flags |= IMPLTYPEFLAG_FSOURCE;
            if (implAttributes.Has("restricted")) impl.flags |= IMPLTYPEFLAG_FRESTRICTED;
            // The interface's name is noted under the class's index and the place the entry is
            // about to take, so this has to come before the push. ResolveImpl fills in the
            // reference later.
            implNames_[{index, type.impls.size()}] = {Name("an interface"), next_.line};
            type.impls.push_back(impl);
            Expect(";");
        }
        Expect("}");
        Expect(";");
        AddType(std::move(type), name, line);
    }

    void AddType(Type type, const std::string &name, int line) {
        if (!ok_) return;
        type.name = com::ToUtf16(name);
        // The name is tied to the index the type takes on the next push. Constants are kept in
        // another map, so a type and a constant may share a name.
        if (!typeIndexes_.emplace(name, library_->types.size()).second)
            return Fail("type " + name + " defined twice", line);
        library_->types.push_back(std::move(type));
    }

    // ---- types and values ----

    // A type name with its '*'s; a name that is no built-in type is resolved at the end.
    TypeRef TypeName(std::size_t type, std::size_t func, std::size_t param, std::string *name) {
        // `const` is accepted in front of the type and leaves no trace in the library.
        Accept("const");
        int line = next_.line;
        *name = Name("a type");
        // Joins a sign and a basic type into one name: `unsigned char *` becomes "unsigned char"
        // with one pointer level. `unsigned` alone means `unsigned int`.
        if ((*name == "unsigned" || *name == "signed") && next_.kind == Token::kName &&
            (Is("long") || Is("int") || Is("short") || Is("char") || Is("hyper"))) {
            *name += " " + next_.text;
            Advance();
        } else if (*name == "unsigned") {
            *name = "unsigned int";
        }
        TypeRef ref;
        while (Accept("*")) ++ref.pointers;
        for (const BuiltinType &builtin : kBuiltins) {
            if (*name == builtin.name) ref.vt = builtin.vt;
        }
        // The automation types for these interfaces already mean a pointer, so one '*' is used up:
        // `IDispatch **` is VT_DISPATCH with one level left.
        if ((*name == "IDispatch" || *name == "IUnknown") && ref.pointers > 0) {
            ref.vt = *name == "IDispatch" ? VT_DISPATCH : VT_UNKNOWN;
            --ref.pointers;
        }
        // Still empty means that no entry above matched. The reference stays open and is noted
        // with the place to write it to.
        if (ref.vt == VT_EMPTY) {
            ref.vt = VT_USERDEFINED;
            pendingTypes_.push_back({{type, func, param}, {*name, line}});
        }
        if (ref.pointers > 3) Fail("too many levels of pointers", line);
        return ref;
    }

    // Reads minus signs and then one value, and stops there; there is no arithmetic. A name is
    // looked up at once, so here a constant must be defined before it is used, unlike in a default
    // value.
    Literal Expression() {
        std::vector<Token> tokens;
        int line = next_.line;
        while (ok_ && (Is("-") || next_.kind == Token::kNumber || next_.kind == Token::kName ||
                       next_.kind == Token::kText)) {
            tokens.push_back(next_);
            Advance();
            if (tokens.back().kind != Token::kPunct) break;
        }
        if (tokens.size() == 1 && tokens[0].kind == Token::kName) {
            auto found = constants_.find(tokens[0].text);
            if (found == constants_.end()) Fail("unknown constant " + tokens[0].text, line);
            Literal literal;
            literal.integer = found != constants_.end() ? found->second : 0;
            return literal;
        }
        return LiteralOf(tokens, line);
    }

    // Accepts one token, or a minus sign and a number. It serves constants, default values and
    // numeric attributes, so its faults carry the caller's line.
    Literal LiteralOf(const std::vector<Token> &tokens, int line) {
        Literal literal;
        bool negative = tokens.size() == 2 && tokens[0].text == "-";
        const Token *token = tokens.empty() ? nullptr : &tokens.back();
        if (token == nullptr || tokens.size() > 2 || (tokens.size() == 2 && !negative)) {
            Fail("expected a constant value", line);
            return literal;
        }
        if (token->kind == Token::kText && !negative) {
            literal.kind = Literal::kText;
            literal.text = token->text;
            return literal;
        }
        if (token->kind != Token::kNumber) {
            Fail("expected a constant value", line);
            return literal;
        }
        const std::string &text = token->text;
        char *end = nullptr;
        // The conversion functions set errno on overflow but never clear it, so an old value would
        // look like a fault.
        errno = 0;
        // The point decides the kind. A number such as 1e5, which has none, is read as an integer,
        // stops at the 'e' and is refused below.
        bool real = text.find('.') != std::string::npos && text.rfind("0x", 0) != 0;
        if (real) {
            literal.kind = Literal::kReal;
            literal.real = std::strtod(text.c_str(), &end);
            if (negative) literal.real = -literal.real;
        } else {
            // Base 0 follows the C prefixes: 0x10 is 16 and 010 is 8. Reading it unsigned lets
            // 0xFFFFFFFFFFFFFFFF through, which becomes -1 when cast.
            unsigned long long value = std::strtoull(text.c_str(), &end, 0);
            literal.integer = negative ? -static_cast<std::int64_t>(value)
                                       : static_cast<std::int64_t>(value);
        }
        // Catches both a value out of range and characters left over after the number.
        if (errno != 0 || end == nullptr || *end != '\0') Fail("malformed number " + text, line);
        return literal;
    }

    std::int64_t IntegerLiteral(const Literal &literal) {
        if (literal.kind != Literal::kInteger) Fail("expected an integer");
        return literal.integer;
    }

    // ---- attributes ----

    GUID Guid(const Attributes &attributes, const char *what) {
        GUID guid = {};
        const Attribute *uuid = attributes.Find("uuid");
        if (uuid == nullptr) {
            Fail(std::string("the ") + what + " needs a uuid");
            return guid;
        }
        unsigned data1, data2, data3, bytes[8];
        int consumed = 0;
        // Reads the standard form of 8-4-4-4-12 digits; the last two groups are taken as eight
        // bytes. %n stores how far the match came and is not counted among the fields.
        int fields = std::sscanf(uuid->raw.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n",
                                 &data1, &data2, &data3, &bytes[0], &bytes[1], &bytes[2],
                                 &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7], &consumed);
        // The field widths are only upper limits, so a short group would still match. The total
        // length of 36 rules that out, and the consumed length shows that the match reached the
        // very end.
        if (fields != 11 || uuid->raw.size() != 36 || consumed != 36) {
            Fail("malformed uuid " + uuid->raw, uuid->line);
            return guid;
        }
        guid.Data1 = data1;
        guid.Data2 = static_cast<WORD>(data2);
        guid.Data3 = static_cast<WORD>(data3);
        for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(bytes[i]);
        return guid;
    }

    void Version(const Attributes &attributes, WORD *major, WORD *minor) {
        const Attribute *version = attributes.Find("version");
        // Without the attribute, the version that the caller's structure already holds stays as it
        // is.
        if (version == nullptr) return;
        unsigned high = 0, low = 0;
        // The parts are two whole numbers and no decimal fraction: 1.10 means major 1, minor 10.
        // Each has to fit into 16 bits.
        if (version->arguments.size() != 1 ||
            std::sscanf(version->arguments[0].text.c_str(), "%u.%u", &high, &low) != 2 ||
            high > 0xFFFF || low > 0xFFFF)
            return Fail("malformed version", version->line);
        *major = static_cast<WORD>(high);
        *minor = static_cast<WORD>(low);
    }

    std::u16string Text(const Attribute &attribute) {
        if (attribute.arguments.size() != 1 || attribute.arguments[0].kind != Token::kText) {
            Fail("expected a quoted text for " + attribute.name, attribute.line);
            return std::u16string();
        }
        return com::ToUtf16(attribute.arguments[0].text);
    }

    // A missing text is no fault and gives an empty string, while one that is not a quoted text is
    // refused by Text.
    std::u16string HelpString(const Attributes &attributes) {
        const Attribute *help = attributes.Find("helpstring");
        return help != nullptr ? Text(*help) : std::u16string();
    }

    std::int64_t Integer(const Attribute &attribute) {
        Literal literal = LiteralOf(attribute.arguments, attribute.line);
        if (ok_ && literal.kind != Literal::kInteger)
            Fail("expected an integer for " + attribute.name, attribute.line);
        return literal.integer;
    }

    DWORD HelpContext(const Attributes &attributes) {
        const Attribute *context = attributes.Find("helpcontext");
        return context != nullptr ? static_cast<DWORD>(Integer(*context)) : 0;
    }

    // ---- resolution ----

    struct Place {
        std::size_t type, func, param;
        bool operator<(const Place &other) const {
            return std::tie(type, func, param) < std::tie(other.type, other.func, other.param);
        }
    };

    // The order matters: slots can be counted only once the bases are known. A fault does not
    // leave these loops, but Fail keeps the first one.
    void Resolve() {
        for (auto &[place, pending] : pendingTypes_) ResolveTypeName(place, pending);
        // The map goes by type index, so a base defined earlier in the source already has its own
        // flags when an interface derived from it is handled.
        for (auto &[index, base] : bases_) ResolveBase(index, base);
        for (Type &type : library_->types) CountSlots(&type, 0);
        for (auto &[key, pending] : implNames_) ResolveImpl(key, pending);
        for (const PendingDefault &pending : defaults_) ResolveDefault(pending);
    }

    // The reference for `name`: a local type, or a type of an imported library.
    std::optional<std::uint32_t> Reference(const std::string &name, TYPEKIND *kind,
                                           const Type **found = nullptr) {
        // A local type wins over an imported one of the same name, and an earlier import over a
        // later one.
        auto local = typeIndexes_.find(name);
        if (local != typeIndexes_.end()) {
            *kind = library_->types[local->second].kind;
            if (found != nullptr) *found = &library_->types[local->second];
            return static_cast<std::uint32_t>(local->second);
        }
        std::u16string wide = com::ToUtf16(name);
        for (std::size_t i = 0; i < imported_.size(); ++i) {
            for (const Type &type : imported_[i].types) {
                if (type.name != wide) continue;
                *kind = type.kind;
                if (found != nullptr) *found = &type;
                // A local reference is an index into the library's types. With this bit set, the
                // rest is an index into the list of externals instead.
                return kExternalReference | External(i, type);
            }
        }
        return std::nullopt;
    }

    std::uint32_t External(std::size_t import, const Type &type) {
        auto &externals = library_->externals;
        // A type used in several places gets one entry only. The name is compared along with the
        // guid because an enumeration may have no uuid of its own.
        for (std::size_t i = 0; i < externals.size(); ++i) {
            if (externals[i].import == import && externals[i].guid == type.guid &&
                externals[i].name == type.name)
                return static_cast<std::uint32_t>(i);
        }
        externals.push_back({static_cast<std::uint32_t>(import), type.guid, type.name, type.kind});
        return static_cast<std::uint32_t>(externals.size() - 1);
    }

    // The pointer stays good during resolution, since no type, function or parameter is added any
    // more.
    TypeRef *RefAt(const Place &place) {
        Func &func = library_->types[place.type].funcs[place.func];
        return place.param == SIZE_MAX ? &func.result : &func.params[place.param].type;
    }

    void ResolveTypeName(const Place &place, const PendingType &pending) {
        TYPEKIND kind;
        auto reference = Reference(pending.name, &kind);
        if (!reference) return Fail("unknown type " + pending.name, pending.line);
        // A coclass, for example, describes an object that can be created and not a value that can
        // be passed.
        if (kind != TKIND_ENUM && kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)
            return Fail(pending.name + " cannot be used as a parameter type", pending.line);
        RefAt(place)->reference = *reference;
    }

    // An interface derived from IDispatch, or from an interface that can be called through
    // it, can be called through IDispatch itself.
    void ResolveBase(std::size_t index, const PendingType &base) {
        TYPEKIND kind;
        const Type *found = nullptr;
        auto reference = Reference(base.name, &kind, &found);
        if (!reference || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH))
            return Fail("unknown base interface " + base.name, base.line);
        constexpr WORD kDispatchable = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
        const bool dispatchable = base.name == "IDispatch" || kind == TKIND_DISPATCH ||
                                  (found->flags & kDispatchable) != 0;
        Type &type = library_->types[index];
        // The base becomes the interface's first implemented type, which is where CountSlots looks
        // for it.
        type.impls.push_back({*reference, 0});
        if (dispatchable) type.flags |= TYPEFLAG_FDISPATCHABLE;
        // An imported base is not among this library's types, so its slot count is saved here for
        // CountSlots.
        if (*reference & kExternalReference) externalSlots_[index] = found->slots;
    }

    // The table's size: the base's slots and the own functions; each function's slot follows.
    std::uint16_t CountSlots(Type *type, int depth) {
        // The depth limit ends the recursion when interfaces name each other as bases in a circle.
        if (type->kind != TKIND_INTERFACE || depth > 64) return 0;
        std::size_t index = static_cast<std::size_t>(type - library_->types.data());
        std::uint16_t base = 0;
        if (!type->impls.empty()) {
            std::uint32_t reference = type->impls[0].reference;
            // A local base is counted first by recursion, so the order of definition does not
            // matter. With IDispatch's 7 slots as the base, the third own method lands in slot 7 +
            // 2 = 9, and eight methods make 15 slots.
            base = (reference & kExternalReference)
                       ? externalSlots_[index]
                       : CountSlots(&library_->types[reference], depth + 1);
        }
        for (std::size_t i = 0; i < type->funcs.size(); ++i)
            type->funcs[i].slot = static_cast<std::uint16_t>(base + i);
        type->slots = static_cast<std::uint16_t>(base + type->funcs.size());
        return type->slots;
    }

    void ResolveImpl(const std::pair<std::size_t, std::size_t> &key, const PendingType &pending) {
        TYPEKIND kind;
        auto reference = Reference(pending.name, &kind);
        if (!reference || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH))
            return Fail("unknown interface " + pending.name, pending.line);
        library_->types[key.first].impls[key.second].reference = *reference;
    }

    // The default value in the parameter's own type (an enumeration's is VT_I4; a VARIANT's
    // keeps the literal's type).
    void ResolveDefault(const PendingDefault &pending) {
        Param &param = library_->types[pending.type].funcs[pending.func].params[pending.param];
        Literal literal = pending.literal;
        if (!pending.constant.empty()) {
            auto found = constants_.find(pending.constant);
            if (found == constants_.end())
                return Fail("unknown constant " + pending.constant, pending.line);
            // The literal noted with a named constant was left at its starting kind, an integer,
            // so only the number has to be filled in.
            literal.integer = found->second;
        }
        VARTYPE vt = param.type.vt == VT_USERDEFINED ? VT_I4 : param.type.vt;
        if (vt == VT_VARIANT) {
            // A VARIANT has no type of its own to convert to, so the literal decides: quoted text
            // gives VT_BSTR, 1.5 gives VT_R8 and 2 gives VT_I4.
            vt = literal.kind == Literal::kText   ? VT_BSTR
                 : literal.kind == Literal::kReal ? VT_R8
                                                  : VT_I4;
        }
        Value &value = param.defaultValue;
        value.vt = vt;
        switch (vt) {
            case VT_BSTR:
                // Leaving the switch means a mismatch and leads to the fault at the end; the cases
                // that fit return instead.
                if (literal.kind != Literal::kText) break;
                value.text = com::ToUtf16(literal.text);
                return;
            case VT_R4:
            case VT_R8:
                if (literal.kind == Literal::kText) break;
                // An integer literal is welcome for a real parameter: 2 becomes 2.0.
                value.real = literal.kind == Literal::kReal ? literal.real
                                                            : static_cast<double>(literal.integer);
                return;
            case VT_BOOL:
                if (literal.kind != Literal::kInteger) break;
                // Automation's true is -1, so a default of 1 is stored as VARIANT_TRUE and not as
                // 1.
                value.integer = literal.integer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
                return;
            case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_UI1:
            case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT: case VT_ERROR:
                if (literal.kind != Literal::kInteger) break;
                value.integer = literal.integer;
                return;
            default:
                break;
        }
        Fail("the default value does not suit the parameter's type", pending.line);
    }

    Lexer lexer_;
    const ImportReader &readImport_;
    // The one token of lookahead: already taken from the lexer but not yet used by the grammar.
    Token next_;
    bool ok_ = true;
    std::string fault_;
    com::typelib::Library *library_ = nullptr;
    // Kept until the end because names are looked up in it during resolution. Its order is that of
    // the library's import list.
    std::vector<com::typelib::Library> imported_;
    std::map<std::string, std::size_t> typeIndexes_;
    std::map<std::string, std::int64_t> constants_;
    std::vector<std::pair<Place, PendingType>> pendingTypes_;
    std::map<std::size_t, PendingType> bases_;
    // Filled by ResolveBase for interfaces with an imported base and read by CountSlots, by type
    // index.
    std::map<std::size_t, std::uint16_t> externalSlots_;
    // Keyed by the class's index and the interface's place within the class.
    std::map<std::pair<std::size_t, std::size_t>, PendingType> implNames_;
    std::vector<PendingDefault> defaults_;
};

}  // namespace

// `library` should come in empty, since references to imports count from the first importlib line
// of this source. On a false result, `fault` holds the line and the reason, and the library's
// content should not be used.
bool ParseSource(const std::string &source, const ImportReader &readImport,
                 com::typelib::Library *library, std::string *fault) {
    return Parser(source, readImport).Parse(library, fault);
}

}  // namespace tlbc

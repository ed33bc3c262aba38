// What the field conversions need from the editor's controls, addressed by control id. Texts are
// exchanged in their stored form, with line breaks as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace intro {

// The most characters that a control delivers, and that a box takes.
constexpr std::size_t kControlTextLimit = 254;

class ControlTexts {
public:
    virtual std::u16string Text(std::int32_t id) const = 0;
    virtual void SetText(std::int32_t id, std::u16string_view text) = 0;
    virtual bool IsChecked(std::int32_t id) const = 0;
    virtual void SetChecked(std::int32_t id, bool checked) = 0;

protected:
    ~ControlTexts() = default;
};

}  // namespace intro

// The data set shown in the editor's controls and read back from them. Numbers, dates, currency
// values and decimals are converted as text in the system's default locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ControlTexts.h"
#include "DataSetFile.h"

namespace intro {

// The most characters that a control is given.
constexpr std::size_t kShownTextLimit = 255;

// Shows every field; 0, or kPlatformFailure when an element of the variant cannot be taken out
// (the remaining variant boxes then keep their text).
std::int32_t DataSetToControls(DataSetFile &file, ControlTexts &controls);

// Reads every control into the data set; 0, the id of the control whose text does not convert
// (the last error value holds the conversion's HRESULT), or kPlatformFailure.
std::int32_t ControlsToDataSet(DataSetFile &file, const ControlTexts &controls);

// The texts that the *shown with* conversion of box `id` gives for the extreme values of its
// field, among which is the widest that the box can show; none for a text box.
std::vector<std::u16string> ExtremeTexts(std::int32_t id);

// The word that names the field of control `id` in a conversion failure ("BYTE", ...).
const char *FieldErrorName(std::int32_t id);

}  // namespace intro

/*
 * Composes the message for a failure code. Three codes of the data set file have complete texts of
 * their own, filled in with sizes or counts; any other code gets a heading chosen by its range,
 * followed by the system's text for the file's last error. The caller has to ask while the file
 * object still describes that failure, because the details are read from it here.
 */
#include "FailureText.h"

#include <string>

#include <winapi/Kernel32.h>

#include "FieldConversions.h"

namespace intro {

namespace {

constexpr DWORD kSystemTextSize = 256;

// Each text starts with a space because Head appends it directly to "failed on"; an unlisted code
// adds nothing.
const char16_t *OperationText(std::int32_t failure) {
    switch (failure) {
        case ZVX_FAILURE_INTERNAL:
            return u" internal operation.";
        case ZVX_FAILURE_OPEN:
            return u" file opening.";
        case ZVX_FAILURE_CLOSE:
            return u" file closing.";
        case ZVX_FAILURE_FLUSH:
            return u" file flushing.";
        case ZVX_FAILURE_READ:
            return u" file reading.";
        case ZVX_FAILURE_WRITE:
            return u" file writing.";
        case ZVX_FAILURE_GETPOS:
            return u" reading file position.";
        case ZVX_FAILURE_SETPOS:
            return u" setting file position.";
        case ZVX_FAILURE_GETSIZE:
            return u" reading file size.";
        case ZVX_FAILURE_SETSIZE:
            return u" changing file size.";
        case ZVX_FAILURE_STAT:
            return u" retrieving file information.";
        case ZVX_FAILURE_FILE:
            return u" file system operation.";
        default:
            return u"";
    }
}

// The range tells the source: below 0 the engine, up to 99 Windows, and from 100 on a field, so
// 106 is passed to FieldErrorName.
std::u16string Head(std::int32_t code) {
    if (code < 0) return u"Zavrix method failed on" + std::u16string(OperationText(code)) + u"\n\n";
    if (code < 100) return u"Windows error occured.\n\n";
    const std::string name = FieldErrorName(code);
    // Each char becomes one UTF-16 unit, which is right only for ASCII names.
    return std::u16string(name.begin(), name.end()) + u" field data error:\n\n";
}

// The system's text for `error`; empty when the system has none.
std::u16string SystemText(std::int32_t error) {
    char16_t text[kSystemTextSize] = {};
    const DWORD length =
        winapi::FormatMessageW(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                               static_cast<DWORD>(error), 0, text, kSystemTextSize, nullptr);
    // The returned length decides how much is used, so a length of 0 gives an empty text.
    return std::u16string(text, length);
}

std::u16string Number(std::int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The size must exceed kSlotSize, or the stated excess would not be positive.
std::u16string TooLargeText(std::int32_t size) {
    return u"Data set too large for its slot.\n\nIt takes " + Number(size) + u" bytes, " +
           Number(size - kSlotSize) + u" more than the " + Number(kSlotSize) +
           u" bytes of a slot. Nothing was saved; shorten its texts.";
}

std::u16string GoneText(std::int32_t index, std::int32_t count) {
    // Indexes count from 0 and the list from 1: index 4 with 3 data sets left gives "SET #5" and
    // "3 data sets".
    return u"The file no longer holds SET #" + Number(index + 1) + u".\n\nIt holds " +
           Number(count) + (count == 1 ? u" data set" : u" data sets") +
           u" now, as the list shows; another program has changed it. Nothing was read or "
           u"written.";
}

std::u16string FileFullText() {
    return u"The data set file is full.\n\nA new data set would take it past " +
           Number(static_cast<std::int32_t>(kLargestFileSize)) +
           u" bytes, the most it can hold. Nothing was saved; save over a data set instead.";
}

}  // namespace

std::u16string FailureText(std::int32_t code, DataSetFile &file) {
    // These codes are tested before Head, which would sort them by range alone. The size is
    // computed again from the data set in memory.
    if (code == kDataSetTooLarge) return TooLargeText(file.EncodedSize());
    if (code == kDataSetGone) return GoneText(file.CurrentIndex(), file.Count());
    if (code == kDataSetFileFull) return FileFullText();
    return Head(code) + SystemText(file.LastError());
}

}  // namespace intro

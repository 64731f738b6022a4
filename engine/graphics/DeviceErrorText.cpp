/*
 * Turns display and device error codes into text from a fixed table held in the program.
 * GetErrorText searches the table for the code, falls back to a general text when there is no
 * match, and copies the result into the caller's buffer. The copy is cut to fit and ends with a
 * terminator, so the buffer can be used as a C string whatever its size, as long as it holds at
 * least one byte.
 */
#include "engine/graphics/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

namespace {

// One code and its text. Rows are searched from the top and the first match ends the search, so
// the order matters only if a code is listed twice.
struct ErrorTextRow {
    std::uint32_t code;
    const char* text;
};

// Texts as the display and device runtimes word them.
constexpr ErrorTextRow kErrorTextRows[] = {
    {0x087A0001u, "The target window or output has been occluded. The application should suspend rendering "
                  "operations if possible."},
    {0x087A0002u, "Target window is clipped."},
    {0x087A0004u, ""},
    {0x087A0005u, "No access to desktop."},
    {0x087A0006u, ""},
    {0x087A0007u, "Display mode has changed"},
    {0x087A0008u, "Display mode is changing"},
    {0x887A0001u, "The application has made an erroneous API call that it had enough information to avoid. This "
                  "error is intended to denote that the application should be altered to avoid the error. Use of "
                  "the debug version of the DXGI.DLL will provide run-time debug output with further information."},
    {0x887A0002u, "The item requested was not found. For GetPrivateData calls, this means that the specified GUID "
                  "had not been previously associated with the object."},
    {0x887A0003u, "The specified size of the destination buffer is too small to hold the requested data."},
    {0x887A0004u, "Unsupported."},
    {0x887A0005u, "Hardware device removed."},
    {0x887A0006u, "Device hung due to badly formed commands."},
    {0x887A0007u, "Device reset due to a badly formed commant."},
    {0x887A000Au, "Was still drawing."},
    {0x887A000Bu, "The requested functionality is not supported by the device or the driver."},
    {0x887A000Cu, "The requested functionality is not supported by the device or the driver."},
    {0x887A0020u, "An internal driver error occurred."},
    {0x887A0021u, "The application attempted to perform an operation on an DXGI output that is only legal after "
                  "the output has been claimed for exclusive owenership."},
    {0x887A0022u, "The requested functionality is not supported by the device or the driver."},
    {0x887A0023u, "Remote desktop client disconnected."},
    {0x887A0024u, "Remote desktop client is out of memory."},
    {0x887C0001u, "There are too many unique state objects."},
    {0x887C0002u, "File not found"},
    {0x887C0003u, "Therea are too many unique view objects."},
    {0x887C0004u, "Deferred context requires Map-Discard usage pattern"},
};

} // namespace

// Returns the buffer it was given, so the call can be used directly as a string argument. A null
// buffer comes back as null.
char* CDX11GraphicsDevice::GetErrorText(std::uint32_t code, char* buffer, std::uint32_t size) {
    // No system message table here: the built-in text always answers. A size of 0
    // would wrap the cut below and write past the buffer.
    if (!buffer || size == 0) return buffer;
    const char* text = "Unknown Error";
    for (const ErrorTextRow& row : kErrorTextRows) {
        if (row.code == code) {
            text = row.text;
            break;
        }
    }
    // One byte is kept for the terminator. With size 8, "Unsupported." has 12 characters, so
    // min(12, 7) copies "Unsuppo" and the terminator lands at index 7.
    const std::size_t length = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

} // namespace fzgl

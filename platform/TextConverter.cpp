/*
 * Wraps one iconv descriptor, opened by the constructor, reused by each Convert call and closed by
 * the destructor.
 */
#include "platform/TextConverter.h"

#include <iconv.h>

namespace plat {

namespace {

iconv_t DescriptorOf(void* handle) { return static_cast<iconv_t>(handle); }

} // namespace

TextConverter::TextConverter(const char* to, const char* from) {
    if (to == nullptr || from == nullptr) return;
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1, not null; the handle then stays null and Convert refuses.
    if (cd != reinterpret_cast<iconv_t>(-1)) m_handle = cd;
}

TextConverter::~TextConverter() {
    if (m_handle != nullptr) iconv_close(DescriptorOf(m_handle));
}

long TextConverter::Convert(const void* in, std::size_t inBytes, void* out, std::size_t outBytes) {
    if (m_handle == nullptr || (in == nullptr && inBytes != 0) || (out == nullptr && outBytes != 0)) return -1;
    iconv_t cd = DescriptorOf(m_handle);
    // An earlier call that failed may have left the descriptor in the middle of a shift state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(static_cast<const char*>(in));
    char* target = static_cast<char*>(out);
    std::size_t sourceLeft = inBytes;
    std::size_t targetLeft = outBytes;
    const std::size_t failed = static_cast<std::size_t>(-1);
    if (iconv(cd, &source, &sourceLeft, &target, &targetLeft) == failed) return -1;
    // A null input makes iconv write the closing shift sequence, which needs output room too.
    if (iconv(cd, nullptr, nullptr, &target, &targetLeft) == failed) return -1;
    return static_cast<long>(outBytes - targetLeft);
}

} // namespace plat

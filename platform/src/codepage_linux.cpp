// Code page 932 through glibc's iconv ("CP932", the Windows flavour of
// Shift_JIS, so that the mapping matches WideCharToMultiByte).
#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace platform {
namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one unit of input (of `unit` bytes); returns false when the
    // input cannot be represented or is invalid.
    bool Convert(const char* in, size_t inLen, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        out.append(buf, dst - buf);
        return true;
    }

  private:
    iconv_t cd_;
};

// iconv descriptors are not thread-safe; one per thread keeps the module's
// procedures callable from any thread.
Converter& ToCp932() {
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}
Converter& FromCp932() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

void AppendUtf16Le(std::u16string& out, const std::string& le) {
    for (size_t i = 0; i + 1 < le.size(); i += 2) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(le[i]) |
                                            (static_cast<unsigned char>(le[i + 1]) << 8)));
    }
}

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

std::string ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    Converter& to = ToCp932();
    Converter& back = FromCp932();
    std::string bytes;
    std::string again;
    for (char16_t u : text) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        // Each unit alone, and only when it comes back unchanged: iconv also
        // maps look-alikes (U+00A5 to 0x5C, U+301C to 0x8160) that the
        // Windows conversion refuses, and both must measure text alike.
        const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        bytes.clear();
        again.clear();
        if (to.Convert(in, 2, bytes) && back.Convert(bytes.data(), bytes.size(), again) &&
            again.size() == 2 && again[0] == in[0] && again[1] == in[1]) {
            out += bytes;
        } else {
            out.push_back('?');
        }
    }
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    Converter& c = FromCp932();
    std::string le;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(b);
            continue;
        }
        size_t len = (IsLeadByte(b) && i + 1 < bytes.size()) ? 2 : 1;
        le.clear();
        if (c.Convert(bytes.data() + i, len, le)) {
            AppendUtf16Le(out, le);
            i += len - 1;
        } else {
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

}  // namespace platform

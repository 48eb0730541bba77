// The printf engine for 16-bit format texts. It never needs the caller's buffer to be large
// enough: output past the limit is counted, not stored, so the same call both measures and
// formats. Digits and float text are produced in pieces (precision zeros are emitted, not
// stored), so no precision or width can overrun a working area either.
#include "WideCLib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// A va_list that helpers can consume by reference on every ABI.
struct ArgList {
    va_list ap;
};

enum class IntSize { Plain, Short, Wide };  // 32-bit, "h" 16-bit, "ll"/"I64" 64-bit

struct Directive {
    bool blank = false;
    bool alternate = false;
    bool plus = false;
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: unset
    IntSize size = IntSize::Plain;
};

// Where units go: a stream (two bytes each) or a buffer that stores while below its limit.
class Sink {
public:
    Sink(WidePrintTarget* target, int mode) : target_(target), mode_(mode) {}

    void Put(WCHAR unit)
    {
        if (mode_ == kWidePrintStream) {
            if (fputc(unit >> 8, target_->stream) != EOF &&
                fputc(unit & 0xFF, target_->stream) != EOF)
                ++count_;
            return;
        }
        if (count_ < target_->limit)
            target_->buffer[count_] = unit;
        ++count_;
    }

    void Repeat(WCHAR unit, size_t n)
    {
        if (mode_ == kWidePrintBuffer) {  // past the limit only the count moves
            size_t stored = count_ < target_->limit ? std::min(n, target_->limit - count_) : 0;
            for (size_t i = 0; i < stored; ++i)
                target_->buffer[count_ + i] = unit;
            count_ += n;
            return;
        }
        for (size_t i = 0; i < n; ++i)
            Put(unit);
    }

    template <typename Unit>
    void Write(const Unit* units, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put(WCHAR(static_cast<std::make_unsigned_t<Unit>>(units[i])));
    }

    size_t Count() const { return count_; }

private:
    WidePrintTarget* target_;
    int mode_;
    size_t count_ = 0;
};

// One converted item: sign or prefix, zeros demanded by the precision, then the text,
// padded to the width as the flags say.
template <typename Unit>
void EmitField(Sink& out, const Directive& d, const char* prefix, size_t zeros, const Unit* text,
               size_t length)
{
    size_t prefixLength = 0;
    while (prefix[prefixLength])
        ++prefixLength;
    size_t used = prefixLength + zeros + length;
    size_t pad = size_t(d.width) > used ? size_t(d.width) - used : 0;
    if (!d.left && !d.zero)
        out.Repeat(' ', pad);
    out.Write(prefix, prefixLength);
    if (!d.left && d.zero)
        out.Repeat('0', pad);
    out.Repeat('0', zeros);
    out.Write(text, length);
    if (d.left)
        out.Repeat(' ', pad);
}

// Reads a decimal number at p, saturating rather than overflowing.
int ReadNumber(const WCHAR*& p)
{
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value > (INT_MAX - 9) / 10 ? INT_MAX : value * 10 + (*p - '0');
    return value;
}

// Digits of value in base 8, 10 or 16, most significant first, into out (24 units hold
// any 64-bit value); returns how many.
size_t Digits(uint64_t value, unsigned base, bool upper, char* out)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[24];
    size_t n = 0;
    do {
        reversed[n++] = set[value % base];
        value /= base;
    } while (value);
    for (size_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

void EmitInteger(Sink& out, Directive d, WCHAR type, ArgList& args)
{
    bool isSigned = type == 'd' || type == 'i';
    uint64_t magnitude;
    bool negative = false;
    if (isSigned) {
        int64_t v;
        if (d.size == IntSize::Wide)
            v = va_arg(args.ap, long long);
        else if (d.size == IntSize::Short)
            v = short(va_arg(args.ap, int));
        else
            v = va_arg(args.ap, int);
        negative = v < 0;
        magnitude = negative ? 0 - uint64_t(v) : uint64_t(v);
    } else if (d.size == IntSize::Wide) {
        magnitude = va_arg(args.ap, unsigned long long);
    } else if (d.size == IntSize::Short) {
        magnitude = static_cast<unsigned short>(va_arg(args.ap, unsigned));
    } else {
        magnitude = va_arg(args.ap, unsigned);
    }

    int precision = d.precision < 0 ? 1 : d.precision;
    if (d.precision >= 0)
        d.zero = false;
    char digits[24];
    size_t length = 0;
    if (magnitude != 0 || precision != 0) {
        unsigned base = type == 'o' ? 8 : (type == 'x' || type == 'X') ? 16 : 10;
        length = Digits(magnitude, base, type == 'X', digits);
    }
    size_t zeros = size_t(precision) > length ? size_t(precision) - length : 0;

    const char* prefix = "";
    if (isSigned)
        prefix = negative ? "-" : d.plus ? "+" : d.blank ? " " : "";
    else if (d.alternate && magnitude != 0 && (type == 'x' || type == 'X'))
        prefix = type == 'x' ? "0x" : "0X";
    EmitField(out, d, prefix, zeros, digits, length);
}

void EmitPointer(Sink& out, const Directive& d, ArgList& args)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args.ap, void*));
    // Printed with precision 8, then the leading zeros are dropped again: all of them, or
    // with the zero flag only while the digits are wider than the field.
    char digits[24];
    size_t length = Digits(value, 16, false, digits);
    size_t zeros = length < 8 ? 8 - length : 0;
    size_t skip = 0;
    auto wider = [&] { return !d.zero || zeros + length - skip > size_t(d.width); };
    while (zeros > 0 && wider())
        --zeros;
    while (zeros == 0 && skip < length && digits[skip] == '0' && wider())
        ++skip;
    EmitField(out, d, "", zeros, digits + skip, length - skip);
}

// snprintf's "%.*<type>" (with "#" when alternate); returns the length the text needs.
int FormatDouble(char* buffer, size_t room, double value, int precision, char type,
                 bool alternate)
{
    char format[6];
    char* f = format;
    *f++ = '%';
    if (alternate)
        *f++ = '#';
    *f++ = '.';
    *f++ = '*';
    *f++ = type;
    *f = 0;
    return snprintf(buffer, room, format, precision, value);
}

char FloatType(int type)
{
    return type == 'E' || type == 'G' || type == 'e' || type == 'f' ? char(type) : 'g';
}

void EmitFloat(Sink& out, Directive d, WCHAR type, ArgList& args)
{
    double value = va_arg(args.ap, double);
    int precision = d.precision < 0 ? 6 : d.precision;
    char small[512];
    std::vector<char> large;
    char* text = small;
    int length = FormatDouble(small, sizeof small, value, precision, FloatType(type),
                              d.alternate);
    if (length < 0)
        length = 0;
    if (size_t(length) >= sizeof small) {  // a wide precision: room for all of it
        large.resize(size_t(length) + 1);
        text = large.data();
        FormatDouble(text, large.size(), value, precision, FloatType(type), d.alternate);
    }
    const char* prefix = d.plus ? "+" : d.blank ? " " : "";
    if (text[0] == '-') {
        prefix = "-";
        ++text;
        --length;
    }
    if (text[0] < '0' || text[0] > '9')
        d.zero = false;  // "inf" and "nan" are padded with blanks
    EmitField(out, d, prefix, 0, text, size_t(length));
}

void EmitText(Sink& out, const Directive& d, ArgList& args)
{
    static const WCHAR kNull[] = u"(null)";
    const WCHAR* s = va_arg(args.ap, const WCHAR*);
    if (!s)
        s = kNull;
    size_t length = 0;  // never reads past the precision
    while ((d.precision < 0 || length < size_t(d.precision)) && s[length])
        ++length;
    EmitField(out, d, "", 0, s, length);
}

void StoreCount(const Directive& d, size_t count, ArgList& args)
{
    if (d.size == IntSize::Short)
        *va_arg(args.ap, short*) = short(count);
    else if (d.size == IntSize::Wide)
        *va_arg(args.ap, long long*) = (long long)(count);
    else
        *va_arg(args.ap, int*) = int(count);
}

// Where a "*" width or precision comes from: the call's arguments or, when a format is
// only being read, nowhere (each one is counted instead).
struct StarSource {
    ArgList* args = nullptr;
    int taken = 0;
    int Next()
    {
        ++taken;
        return args ? va_arg(args->ap, int) : 0;
    }
};

// Parses flags, width, precision and size after a "%"; false when the format ends first.
bool ParseDirective(const WCHAR*& p, Directive& d, StarSource& stars)
{
    for (;; ++p) {
        if (*p == ' ')
            d.blank = true;
        else if (*p == '#')
            d.alternate = true;
        else if (*p == '+')
            d.plus = true;
        else if (*p == '-')
            d.left = true;
        else if (*p == '0')
            d.zero = true;
        else
            break;
    }
    if (*p == '*') {
        ++p;
        long long width = stars.Next();
        if (width < 0) {
            d.left = true;
            width = -width;
        }
        d.width = int(std::min<long long>(width, INT_MAX));
    } else {
        d.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            d.precision = std::max(stars.Next(), 0);
        } else {
            d.precision = ReadNumber(p);
        }
    }
    if (*p == 'h') {
        d.size = IntSize::Short;
        ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
        d.size = IntSize::Wide;
        p += 2;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        d.size = IntSize::Wide;
        p += 3;
    } else if (*p == 'l' || *p == 'L') {  // "l" is 32-bit as plain; "L" is ignored
        ++p;
    }
    return *p != 0;
}

}  // namespace

int print_wchar(WCHAR unit, WidePrintTarget* target, int mode, int count)
{
    if (mode == kWidePrintStream) {
        if (fputc(unit >> 8, target->stream) != EOF && fputc(unit & 0xFF, target->stream) != EOF)
            ++count;
        return count;
    }
    if (count >= 0 && size_t(count) < target->limit) {
        target->buffer[count] = unit;
        ++count;
    }
    return count;
}

int fmt_wprint(WidePrintTarget* target, const WCHAR* format, int mode, va_list args)
{
    ArgList list;
    va_copy(list.ap, args);
    Sink out(target, mode);
    for (const WCHAR* p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Directive d;
        StarSource stars{&list};
        if (!ParseDirective(p, d, stars))
            break;  // a directive cut off by the end of the format prints nothing
        WCHAR type = *p++;
        switch (type) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            EmitInteger(out, d, type, list);
            break;
        case 'p':
            EmitPointer(out, d, list);
            break;
        case 'e': case 'E': case 'f': case 'g': case 'G':
            EmitFloat(out, d, type, list);
            break;
        case 'c': {
            WCHAR unit = WCHAR(va_arg(list.ap, int) & 0xFFFF);
            EmitField(out, d, "", 0, &unit, 1);
            break;
        }
        case 's':
            EmitText(out, d, list);
            break;
        case 'n':
            StoreCount(d, out.Count(), list);
            break;
        default:  // "%%", "%S", "%C" and anything unknown print themselves
            out.Put(type);
            break;
        }
    }
    va_end(list.ap);
    return out.Count() > size_t(INT_MAX) ? -1 : int(out.Count());
}

bool wyn_format_takes(const WCHAR* format, const char* kinds)
{
    if (!format || !kinds)
        return false;
    const char* next = kinds;
    auto take = [&next](char kind) {
        if (*next != kind)
            return false;
        ++next;
        return true;
    };
    for (const WCHAR* p = format; *p;) {
        if (*p++ != '%')
            continue;
        Directive d;
        StarSource stars;
        if (!ParseDirective(p, d, stars))
            break;
        for (int i = 0; i < stars.taken; ++i)
            if (!take('i'))
                return false;
        bool fits = true;
        switch (*p++) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            fits = take(d.size == IntSize::Wide ? 'l' : 'i');
            break;
        case 'c':
            fits = take('i');
            break;
        case 'p':  // only a pointer meant for it: a text's would print a heap address
            fits = take('p');
            break;
        case 'e': case 'E': case 'f': case 'g': case 'G':
            fits = take('f');
            break;
        case 's':
            fits = take('s');
            break;
        case 'n':  // a text from outside never writes through an argument
            return false;
        default:
            break;
        }
        if (!fits)
            return false;
    }
    return true;
}

int wyn_vsnwprintf(WCHAR* buffer, size_t room, const WCHAR* format, va_list args)
{
    WidePrintTarget target;
    target.buffer = buffer;
    target.limit = buffer && room > 0 ? room - 1 : 0;
    int length = fmt_wprint(&target, format, kWidePrintBuffer, args);
    if (buffer && room > 0)
        buffer[length >= 0 && size_t(length) < target.limit ? size_t(length) : target.limit] = 0;
    return length;
}

int wyn_snwprintf(WCHAR* buffer, size_t room, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = wyn_vsnwprintf(buffer, room, format, args);
    va_end(args);
    return length;
}

int vswprintf(WCHAR* buffer, const WCHAR* format, va_list args)
{
    return wyn_vsnwprintf(buffer, SIZE_MAX, format, args);
}

int swprintf(WCHAR* buffer, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = wyn_vsnwprintf(buffer, SIZE_MAX, format, args);
    va_end(args);
    return length;
}

char* x_gcvt(double value, int precision, int type, char* buffer, size_t room)
{
    if (buffer && room > 0)
        FormatDouble(buffer, room, value, precision, FloatType(type), false);
    return buffer;
}

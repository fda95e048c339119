/*
 * Keeps a numeric edit and its slider in step in both directions. Typed characters are filtered by
 * class; each text update is then read, clamped to the range and passed to the slider, while a
 * drag or page step on the slider returns through ShowPosition as new text. The shared currency is
 * the edit's position: the value itself in integer mode, 0..1000 in real mode. Link the slider
 * before setting the range, because linking alone does not hand an existing range over.
 */
#include "dialogs/value_edit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/dialog_services.h"

namespace warblex::dialogs {

namespace {

// How much of an edit's text is read as its value.
constexpr int kMaxTextRead = 512;
// Slider positions of real mode.
constexpr int kRealPositions = 1000;

bool IsAsciiLetter(char32_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// Lets callers calculate in 64 bits and narrow the result without wrapping.
int32_t Saturate(long long value) {
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// printf's text of `value`, with a decimal point whatever the process's locale says: the
// desktop may have set a locale whose decimal separator is a comma.
template <typename T>
std::string Print(const std::string& format, T value) {
    // The first call only measures. The format must suit T: an int conversion for int, a floating
    // one for double.
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length < 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), value);
    std::string text(buffer.data(), static_cast<size_t>(length));
    const char* point = std::localeconv()->decimal_point;
    // Under a comma locale "3,50" becomes "3.50"; only the first separator is replaced.
    if (point != nullptr && std::strcmp(point, ".") != 0 && *point != '\0') {
        const size_t at = text.find(point);
        if (at != std::string::npos)
            text.replace(at, std::strlen(point), ".");
    }
    return text;
}

size_t SkipBlanks(const std::string& text) {
    size_t at = 0;
    // The cast matters: isspace is undefined for negative char values, which UTF-8 bytes can be.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

}  // namespace

// Answers a set of bits, one for each kind of number or text the character may appear in. '5' is
// 0x55 and shares bits with SignedInteger (0x11); '-' is 0x14, which shares one with SignedInteger
// but none with UnsignedInteger (0x01).
uint16_t CharacterClass(char32_t ch) {
    if (ch < 32)
        return CharacterMask::Control;
    if (ch >= '0' && ch <= '9')
        return CharacterMask::Digit;
    if (IsAsciiLetter(ch)) {
        const char32_t upper = ch >= 'a' ? ch - ('a' - 'A') : ch;
        if (upper == 'E')
            return CharacterMask::LetterE;
        // 'E' has been answered above, since it also belongs to real numbers.
        if (upper == 'X' || (upper >= 'A' && upper <= 'D') || upper == 'F')
            return CharacterMask::HexLetter;
        return CharacterMask::Letter;
    }
    switch (ch) {
        case '-':
            return CharacterMask::Minus;
        case '.':
            return CharacterMask::Point;
        case '_':
            return CharacterMask::Underscore;
        default:
            return CharacterMask::Other;
    }
}

int32_t ReadInteger(const std::string& text) {
    size_t at = SkipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    // Stopping just past 2^32 keeps value far from the limit of long long however many digits
    // follow, and Saturate gives the same answer: "-99999999999" reads as -2147483648. "12abc"
    // reads as 12, and text without digits as 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > (1LL << 32))
            break;  // beyond int32 either way
    }
    return Saturate(negative ? -value : value);
}

double ReadReal(const std::string& text) {
    // The C library's strtod reads the locale's decimal separator; this reads a point always.
    size_t at = SkipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    std::chars_format form = std::chars_format::general;
    // from_chars does not accept the "0x" prefix, so it is skipped here and the hex format chosen
    // instead.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        form = std::chars_format::hex;
        first += 2;
    }
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value, form);
    // from_chars leaves value untouched in this case, so the direction is taken from the
    // exponent's sign: "1e999" becomes infinity, "1e-999" zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small (a negative exponent) zero, as strtod answers them.
        const std::string_view number(first, static_cast<size_t>(result.ptr - first));
        const size_t exponent = number.find_first_of(form == std::chars_format::hex ? "pP" : "eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// ---- CwbValueEdit ---------------------------------------------------------------------------

bool CwbValueEdit::LinkSlider(Dialog& page, int sliderId) {
    // The cast gives null both for an id with nothing bound and for a control of another type, and
    // any earlier link is dropped.
    slider_ = dynamic_cast<CwbValueSlider*>(page.BoundControl(sliderId));
    if (slider_ != nullptr)
        slider_->SetEdit(this);
    return slider_ != nullptr;
}

int CwbValueEdit::SetIntRange(int min, int max, int ticks) {
    realMode_ = 0;
    intMin_ = min;
    intMax_ = max;
    ticks_ = ticks;
    ApplyRange();
    format_ = "%d";
    charMask_ = min < 0 ? CharacterMask::SignedInteger : CharacterMask::UnsignedInteger;
    return 1;
}

int CwbValueEdit::SetRealRange(double min, double max, int ticks, const char* format) {
    realMode_ = 1;
    realMin_ = min;
    realMax_ = max;
    realSpan_ = max - min;
    // In real mode the int range describes slider positions, not values.
    intMin_ = 0;
    intMax_ = kRealPositions;
    ticks_ = ticks;
    ApplyRange();
    format_ = format != nullptr ? format : "%f";
    charMask_ = CharacterMask::Real;
    return 1;
}

// position_ is left alone here; ShowPosition and TextUpdated are what set it.
int CwbValueEdit::SetIntValue(int value) {
    if (realMode_ != 0 || value < intMin_ || value > intMax_)
        return 0;
    SetWindowText(Print(format_, value));
    return 1;
}

int CwbValueEdit::SetRealValue(double value) {
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    if (realMode_ == 0 || !(value >= realMin_ && value <= realMax_))
        return 0;
    SetWindowText(Print(format_, value));
    return 1;
}

int CwbValueEdit::ShowPosition(int position) {
    if (position == position_)
        return 0;
    position_ = position;
    if (realMode_ == 0) {
        SetWindowText(Print("%d", position));
    } else {
        // The factor is 1 / kRealPositions, and the two must change together. In a range of -1..1,
        // position 250 gives -1 + 250 * 2 * 0.001 = -0.5.
        realValue_ = realMin_ + position * realSpan_ * 0.001;
        SetWindowText(Print(format_, realValue_));
    }
    return 1;
}

void CwbValueEdit::Beep() {
    // Without a parent dialog there are no services to ask, and the edit stays silent.
    if (Dialog* page = Parent())
        page->Services().Beep();
}

bool CwbValueEdit::OnChar(char32_t ch) {
    // One shared bit is enough. Control characters carry all bits, so Backspace passes every mask
    // the pages use.
    if ((CharacterClass(ch) & charMask_) != 0)
        return true;
    Beep();
    return false;
}

void CwbValueEdit::OnReflectedNotification(Notification code) {
    if (code == Notification::EditUpdate)
        TextUpdated();
}

void CwbValueEdit::ApplyRange() {
    // A range as wide as int's own still has a span that fits.
    intSpan_ = Saturate(static_cast<long long>(intMax_) - intMin_);
    if (slider_ == nullptr)
        return;
    // Linking again rereads the slider's orientation before the range is set. For 0..100 with 10
    // ticks the tick frequency below becomes 10; in real mode, 1000 / 10 = 100.
    slider_->SetEdit(this);
    slider_->SetRange(intMin_, intMax_);
    // Without tick intervals the whole range is one.
    slider_->SetTicFreq(ticks_ > 0 ? intSpan_ / ticks_ : intSpan_);
}

void CwbValueEdit::TextUpdated() {
    // Clamping is part of driving the slider, so an edit without one keeps its text as typed.
    if (slider_ == nullptr)
        return;
    const std::string text = GetWindowText(kMaxTextRead);
    bool clamped = false;
    if (realMode_ == 0) {
        const int32_t value = ReadInteger(text);
        // Empty text reads as 0, so with a minimum of 5 it counts as too small and is replaced by
        // 5.
        if (value < intMin_) {
            position_ = intMin_;
            clamped = true;
        } else if (value > intMax_) {
            position_ = intMax_;
            clamped = true;
        } else {
            position_ = value;
        }
    } else {
        realValue_ = ReadReal(text);
        // A text that reads as no number at all ("nan") is as far below the range as it gets.
        if (std::isnan(realValue_) || realValue_ < realMin_) {
            realValue_ = realMin_;
            clamped = true;
        } else if (realValue_ > realMax_) {
            realValue_ = realMax_;
            clamped = true;
        }
        // The test avoids dividing by an empty span. In -1..1 the value 0.5 gives 1.5 / 2 * 1000 =
        // 750; fractions are cut off, and the clamping above keeps the result within the slider's
        // range.
        const double scaled =
            realSpan_ > 0.0 ? (realValue_ - realMin_) / realSpan_ * intSpan_ : 0.0;
        position_ = static_cast<int>(scaled);
    }
    if (clamped)
        Beep();
    slider_->SetPosition(position_);
    if (clamped) {
        // Rewrites the text with the bound; the page then stores it.
        const int bound = position_;
        // ShowPosition ignores a position it already holds, so the stored one is forgotten first;
        // otherwise the text outside the range would stay.
        position_ = INT_MIN;
        ShowPosition(bound);
    }
}

// ---- CwbValueSlider -------------------------------------------------------------------------

void CwbValueSlider::SetEdit(CwbValueEdit* edit) {
    edit_ = edit;
    // The orientation is sampled only here, so the trackbar must have its style before it is
    // linked.
    inverted_ = IsVertical() ? 1 : 0;
}

void CwbValueSlider::SetRange(int min, int max) {
    // The limits are kept because mirroring needs both.
    min_ = min;
    max_ = max;
    Trackbar::SetRange(min, max, false);
}

void CwbValueSlider::SetPosition(int value) {
    // In 0..100 the value 30 puts an inverted thumb at 70. The same formula turns 70 back into 30
    // when the user scrolls, and the 64-bit sum keeps wide ranges from overflowing.
    const int position =
        inverted_ != 0 ? Saturate(static_cast<long long>(min_) + max_ - value) : value;
    SetPos(position);
}

void CwbValueSlider::OnReflectedScroll(int code, int position) {
    if (edit_ == nullptr)
        return;
    if (code != ScrollCode::PageUp && code != ScrollCode::PageDown &&
        code != ScrollCode::ThumbTrack) {
        return;  // line steps, Home, End and the end of a drag stay on the slider
    }
    if (inverted_ == 0) {
        position_ = GetPos();
        edit_->ShowPosition(position_);
        return;
    }
    // A drag uses the position delivered with the notification, a page step the trackbar's own.
    // position_ keeps this unmirrored thumb position; only the edit receives the mirrored value.
    position_ = code == ScrollCode::ThumbTrack ? position : GetPos();
    edit_->ShowPosition(Saturate(static_cast<long long>(min_) + max_ - position_));
}

}  // namespace warblex::dialogs

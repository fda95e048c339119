#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "dialogs/controls.h"

namespace warblex::dialogs {

class CwbValueSlider;

// The character classes of a typed character. A character is accepted when its class shares a
// bit with the edit's mask: bit 0 digits, 1 letters, 2 the characters of a real number (digits,
// '.', 'E', '-'), 3 punctuation, 4 a signed integer (digits, '-'), 5 the underscore, 6
// hexadecimal (digits, A to F, X). Control characters (below 32) belong to every class.
struct CharacterMask {
    enum : uint16_t {
        Control = 0xFFFF,
        Digit = 0x55,
        LetterE = 0x46,
        HexLetter = 0x42,  // A to D, F and X, either case
        Letter = 0x02,
        Minus = 0x14,
        Point = 0x04,
        Underscore = 0x28,
        Other = 0x08,
        // The masks the pages use.
        UnsignedInteger = 0x01,
        SignedInteger = 0x11,
        Real = 0x04,
    };
};
uint16_t CharacterClass(char32_t ch);

// A text read as a number by the C library's rules: leading blanks, a sign, the longest number
// that follows; 0 when none. The integer saturates at the limits of int32 instead of
// overflowing; the real may be infinite, and a text naming "nan" reads as NaN.
int32_t ReadInteger(const std::string& text);
double ReadReal(const std::string& text);

// The numeric edit of the pages: it accepts only the characters of its number type from the
// keyboard, clamps what it holds to its range (with a beep, rewriting the text with the bound),
// and drives a linked CwbValueSlider, which in turn rewrites it when dragged.
//
// Integer mode: the value is an int in intMin..intMax, shown with "%d". Real mode: the value is
// a double in realMin..realMax, shown with the given format, and the slider runs over 0..1000.
//
// GUI thread only.
class CwbValueEdit : public Edit {
  public:
    CwbValueEdit() = default;

    // Links the page's trackbar `sliderId`, which the page has bound as a CwbValueSlider; false
    // (and no slider) when it has not.
    bool LinkSlider(Dialog& page, int sliderId);
    // Integer mode with this range; `ticks` tick intervals on the slider. Digits only, or digits
    // and '-' when the minimum is negative. Answers 1.
    int SetIntRange(int min, int max, int ticks);
    // Real mode with this range and print format (e.g. "%.6f"); the slider runs over 0..1000.
    // Digits, '.', 'E' and '-'. Answers 1.
    int SetRealRange(double min, double max, int ticks, const char* format);
    // Shows `value` when in integer mode and in range; else changes nothing and answers 0.
    int SetIntValue(int value);
    // Shows `value` when in real mode and in range; else changes nothing and answers 0.
    int SetRealValue(double value);
    // Shows slider position `position` (the value itself in integer mode); 0 when it is the
    // position shown already.
    int ShowPosition(int position);

    // The rejection signal; the default is the desktop's beep.
    virtual void Beep();

    uint16_t CharMask() const { return charMask_; }
    bool IsRealMode() const { return realMode_ != 0; }
    int Position() const { return position_; }

  protected:
    bool OnChar(char32_t ch) override;
    void OnReflectedNotification(Notification code) override;

  private:
    void ApplyRange();
    void TextUpdated();

    uint16_t charMask_ = CharacterMask::UnsignedInteger;
    CwbValueSlider* slider_ = nullptr;
    std::string format_;
    int ticks_ = 0;
    int realMode_ = 0;
    int intMin_ = 0;
    int intMax_ = 0;
    int position_ = INT_MIN;  // INT_MIN: no value shown yet
    int intSpan_ = 0;
    double realMin_ = 0.0;
    double realMax_ = 0.0;
    double realValue_ = 0.0;
    double realSpan_ = 0.0;
};

// The trackbar linked to a CwbValueEdit. Dragging the thumb, or paging with the keyboard or a
// click on the channel, shows the new position in the edit; line steps (arrow keys), Home and
// End move the thumb only. A vertical trackbar is inverted: its top is the maximum.
//
// GUI thread only.
class CwbValueSlider : public Trackbar {
  public:
    CwbValueSlider() = default;

    // Links the edit and reads the trackbar's style: inverted when it is vertical.
    void SetEdit(CwbValueEdit* edit);
    // Stores the range and sets the trackbar's, without redrawing.
    void SetRange(int min, int max);
    // Moves the thumb to `value` (mirrored within the range when inverted), redrawing.
    void SetPosition(int value);

    bool IsInverted() const { return inverted_ != 0; }

  protected:
    void OnReflectedScroll(int code, int position) override;

  private:
    CwbValueEdit* edit_ = nullptr;
    int min_ = 0;
    int max_ = 0;
    int position_ = INT_MAX;
    int inverted_ = 0;
};

}  // namespace warblex::dialogs

// The escape sequences of xterm-like terminals and of the Linux console,
// mapped to the PC's keys.
#include "key_decoder.h"

namespace keys {
namespace {

constexpr uint8_t kEsc = 27;
// Limit on an unfinished "ESC [" sequence. Below 32 bytes Csi asks for more; from 32 on it drops
// everything it was given, so an endless run of parameter bytes cannot hold up the input for good.
constexpr size_t kLongestSequence = 32;

// Scan codes of the PC keyboard.
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr uint8_t kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
constexpr uint8_t kInsert = 82, kDelete = 83, kShiftTab = 15;

// Scan codes of the letter keys, a to z, for Alt with a letter.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A key carries either a character code or a scan code, with the other field 0. A zero byte
// therefore must not come through here, since both fields would be 0; Decode turns it into a scan
// code first.
Key Character(uint8_t code) { return Key{code, 0}; }
Key Scan(uint8_t scan) { return Key{0, scan}; }

// Modifier parameter of a sequence: 1 + (1 shift, 2 alt, 4 ctrl).
bool HasShift(int modifier) { return modifier > 1 && ((modifier - 1) & 1) != 0; }
// Several modifiers can hold at once: 7 - 1 = 6 has both the Alt and the Ctrl bit. The callers
// test Ctrl first, so it wins.
bool HasAlt(int modifier) { return modifier > 1 && ((modifier - 1) & 2) != 0; }
bool HasCtrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

// F1..F12 (1-based) with their Shift, Ctrl and Alt forms.
Key FunctionKey(int number, int modifier) {
  // Each form of F1 to F10 is a consecutive run, so the offset from F1 is enough: Ctrl-F5 gives 94
  // + 4 = 98. With several modifiers Ctrl goes before Alt, and Alt before Shift.
  if (number <= 10) {
    const uint8_t offset = static_cast<uint8_t>(number - 1);
    if (HasCtrl(modifier)) return Scan(static_cast<uint8_t>(94 + offset));
    if (HasAlt(modifier)) return Scan(static_cast<uint8_t>(104 + offset));
    if (HasShift(modifier)) return Scan(static_cast<uint8_t>(84 + offset));
    return Scan(static_cast<uint8_t>(59 + offset));
  }
  // F11 and F12 lie outside those runs and have pairs of their own: Shift-F12 gives 135 + 1 = 136.
  // The callers pass no number above 12.
  const uint8_t offset = static_cast<uint8_t>(number - 11);
  if (HasCtrl(modifier)) return Scan(static_cast<uint8_t>(137 + offset));
  if (HasAlt(modifier)) return Scan(static_cast<uint8_t>(139 + offset));
  if (HasShift(modifier)) return Scan(static_cast<uint8_t>(135 + offset));
  return Scan(static_cast<uint8_t>(133 + offset));
}

// Cursor and editing keys; with Ctrl, the PC's own codes where it has them.
Key EditingKey(uint8_t scan, int modifier) {
  if (HasCtrl(modifier)) {
    switch (scan) {
      case kLeft:
        return Scan(115);
      case kRight:
        return Scan(116);
      case kEnd:
        return Scan(117);
      case kPageDown:
        return Scan(118);
      case kHome:
        return Scan(119);
      case kPageUp:
        return Scan(132);
      // Up, Down, Insert and Delete have no Ctrl form here and keep their plain scan code, as
      // every key does with Shift or Alt.
      default:
        break;
    }
  }
  return Scan(scan);
}

// "ESC [ params final": the parameters are numbers separated by ";".
Verdict Csi(const uint8_t* bytes, size_t count, Key& key, size_t& used, bool& incomplete) {
  incomplete = false;
  // The Linux console's F1..F5: ESC [ [ A .. E.
  if (count >= 3 && bytes[2] == '[') {
    // This form has to be settled before the parameter loop, which would take the second "[" for
    // the final byte and leave the letter behind as a typed character.
    if (count < 4) {
      incomplete = true;
      return Verdict::kNeedMore;
    }
    used = 4;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      key = FunctionKey(bytes[3] - 'A' + 1, 1);
      return Verdict::kKey;
    }
    return Verdict::kDrop;
  }
  // 0 stands for a parameter that was left out. Only the first two are kept; later ones are read
  // past.
  int params[2] = {0, 0};
  int index = 0;
  bool privateMarker = false;
  size_t at = 2;
  for (; at < count; ++at) {
    const uint8_t byte = bytes[at];
    if (byte >= '0' && byte <= '9') {
      // Growth stops once the value reaches 1000, so it never exceeds 9999 and cannot overflow
      // however many digits arrive. Further digits are still consumed.
      if (index < 2 && params[index] < 1000) params[index] = params[index] * 10 + (byte - '0');
    } else if (byte == ';') {
      ++index;
    } else if (byte >= 0x3C && byte <= 0x3F) {
      privateMarker = true;  // "<", "=", ">", "?": mouse and other reports
    } else if (byte >= 0x20 && byte <= 0x2F) {
      // intermediate bytes: no key of ours has them
      privateMarker = true;
    } else {
      break;
    }
  }
  if (at >= count) {
    if (count >= kLongestSequence) {
      used = count;
      return Verdict::kDrop;
    }
    incomplete = true;
    return Verdict::kNeedMore;
  }
  // Set before the sequence is judged, so that an unwanted one is skipped whole: the mouse report
  // "ESC [ < 0 ; 1 ; 1 M" uses 9 bytes and none of them turns up as typing.
  used = at + 1;
  const uint8_t final = bytes[at];
  if (privateMarker || final < 0x40 || final > 0x7E) return Verdict::kDrop;
  // A missing or zero parameter counts as 1, which as a modifier means none. "ESC [ 1 ; 5 C" has
  // modifier 5, so Ctrl, and gives Ctrl-Right, 116.
  const int first = params[0] == 0 ? 1 : params[0];
  const int modifier = params[1] == 0 ? 1 : params[1];
  switch (final) {
    case 'A':
      key = EditingKey(kUp, modifier);
      return Verdict::kKey;
    case 'B':
      key = EditingKey(kDown, modifier);
      return Verdict::kKey;
    case 'C':
      key = EditingKey(kRight, modifier);
      return Verdict::kKey;
    case 'D':
      key = EditingKey(kLeft, modifier);
      return Verdict::kKey;
    case 'H':
      key = EditingKey(kHome, modifier);
      return Verdict::kKey;
    case 'F':
      key = EditingKey(kEnd, modifier);
      return Verdict::kKey;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = FunctionKey(final - 'P' + 1, modifier);
      return Verdict::kKey;
    case 'Z':
      key = Scan(kShiftTab);
      return Verdict::kKey;
    case '~':
      // Here the first parameter names the key and the second, as elsewhere, the modifiers.
      switch (first) {
        case 1:
        case 7:
          key = EditingKey(kHome, modifier);
          return Verdict::kKey;
        case 2:
          key = EditingKey(kInsert, modifier);
          return Verdict::kKey;
        case 3:
          key = EditingKey(kDelete, modifier);
          return Verdict::kKey;
        case 4:
        case 8:
          key = EditingKey(kEnd, modifier);
          return Verdict::kKey;
        case 5:
          key = EditingKey(kPageUp, modifier);
          return Verdict::kKey;
        case 6:
          key = EditingKey(kPageDown, modifier);
          return Verdict::kKey;
        // The numbers skip 16 and 22, so the amount subtracted grows by one after each gap: 15 is
        // F5, 17 is F6, 21 is F10 and 23 is F11.
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
          key = FunctionKey(first - 10, modifier);
          return Verdict::kKey;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
          key = FunctionKey(first - 11, modifier);
          return Verdict::kKey;
        case 23:
        case 24:
          key = FunctionKey(first - 12, modifier);
          return Verdict::kKey;
        default:
          return Verdict::kDrop;
      }
    default:
      return Verdict::kDrop;
  }
}

// "ESC O final": F1..F4 and the cursor keys in the terminal's application mode.
Verdict Ss3(uint8_t final, Key& key) {
  // This form has no parameters, so function keys get modifier 1, that is, none.
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = FunctionKey(final - 'P' + 1, 1);
      return Verdict::kKey;
    case 'A':
      key = Scan(kUp);
      return Verdict::kKey;
    case 'B':
      key = Scan(kDown);
      return Verdict::kKey;
    case 'C':
      key = Scan(kRight);
      return Verdict::kKey;
    case 'D':
      key = Scan(kLeft);
      return Verdict::kKey;
    case 'H':
      key = Scan(kHome);
      return Verdict::kKey;
    case 'F':
      key = Scan(kEnd);
      return Verdict::kKey;
    default:
      return Verdict::kDrop;
  }
}

}  // namespace

// Takes one key or one unwanted sequence from the front of `bytes`; the caller moves on by `used`.
// `key` is set only with kKey, and kNeedMore leaves `used` at 0. With `complete` true the answer
// is never kNeedMore: what is there is decided as it stands.
Verdict Decode(const uint8_t* bytes, size_t count, bool complete, Key& key, size_t& used) {
  used = 0;
  if (count == 0) return complete ? Verdict::kDrop : Verdict::kNeedMore;
  const uint8_t first = bytes[0];
  if (first != kEsc) {
    used = 1;
    // A terminal's Backspace sends DEL; the PC's gives 8. Ctrl-@ sends 0,
    // the PC's Ctrl-2 key without a character.
    if (first == 127)
      key = Character(8);
    else if (first == 0)
      key = Scan(3);
    else
      key = Character(first);
    return Verdict::kKey;
  }
  const Key lone = Character(kEsc);
  if (count == 1) {
    // A single ESC may be the Esc key or the start of a sequence; only `complete` settles it.
    if (!complete) return Verdict::kNeedMore;
    key = lone;
    used = 1;
    return Verdict::kKey;
  }
  const uint8_t second = bytes[1];
  if (second == '[') {
    bool incomplete = false;
    Verdict verdict = Csi(bytes, count, key, used, incomplete);
    // The flag, not the verdict, says whether the sequence was cut short; a finished one is passed
    // on, dropped or not.
    if (!incomplete) return verdict;
    if (!complete) return Verdict::kNeedMore;
    // What came was not a whole sequence: an Esc typed before a "[".
    key = lone;
    // Only the ESC is used up. The "[" and what follows it are decoded by later calls as ordinary
    // characters.
    used = 1;
    return Verdict::kKey;
  }
  if (second == 'O') {
    if (count >= 3) {
      used = 3;
      return Ss3(bytes[2], key);
    }
    if (!complete) return Verdict::kNeedMore;
    // "ESC O" with nothing after it can only be Alt with O once the input is complete.
    key = Scan(kLetterScan['O' - 'A']);  // Alt with O
    used = 2;
    return Verdict::kKey;
  }
  uint8_t letter = second;
  // Alt with a capital gives the same scan code as with the small letter.
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<uint8_t>(letter - 'A' + 'a');
  if (letter >= 'a' && letter <= 'z') {
    key = Scan(kLetterScan[letter - 'a']);
    used = 2;
    return Verdict::kKey;
  }
  if (second >= '0' && second <= '9') {
    // Alt with 1 .. 9, 0: the PC's codes 120 .. 129.
    key = Scan(static_cast<uint8_t>(second == '0' ? 129 : 120 + (second - '1')));
    used = 2;
    return Verdict::kKey;
  }
  // Any other byte after ESC is left for the next call: "ESC ESC [ A" gives Esc, then Up.
  key = lone;
  used = 1;
  return Verdict::kKey;
}

}  // namespace keys

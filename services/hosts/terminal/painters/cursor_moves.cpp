// Cursor moves as short as the control sequences allow: a parameter of 1 (a count of one, the
// first row or column) is the default and left out. No carriage return: what the terminal's
// driver makes of one (ocrnl, onocr) is the user's setting.
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {
namespace {

int Digits(int number) {
  int digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

// ESC [ n final, with n left out when it is 1.
int SequenceLength(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

void AppendSequence(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

// The ways to take the cursor to its place, each then built by Append.
enum class Way { kNone, kAbsolute, kColumn, kForward, kBack };

struct Move {
  Way vertical = Way::kNone;  // kNone, or kForward (down) / kBack (up) by rows
  Way horizontal = Way::kNone;
  int length = 0;
};

int AbsoluteLength(CursorSpot to) {
  return 3 + (to.row > 0 ? Digits(to.row + 1) : 0) + (to.column > 0 ? 1 + Digits(to.column + 1) : 0);
}

// The shortest way along the row from `from` (a column, -1 unknown) to column `to`.
Move AlongTheRow(int from, int to) {
  Move best{Way::kNone, Way::kColumn, SequenceLength(to + 1)};
  const auto consider = [&best](Way way, int length) {
    if (length < best.length) best = Move{Way::kNone, way, length};
  };
  if (from == to) consider(Way::kNone, 0);
  if (from >= 0 && to > from) consider(Way::kForward, SequenceLength(to - from));
  if (from >= 0 && to < from) consider(Way::kBack, SequenceLength(from - to));
  return best;
}

Move Shortest(CursorSpot from, CursorSpot to) {
  Move best{Way::kNone, Way::kAbsolute, AbsoluteLength(to)};
  if (from.row < 0) return best;
  Move relative = AlongTheRow(from.column, to.column);
  if (to.row != from.row) {
    relative.vertical = to.row > from.row ? Way::kForward : Way::kBack;
    relative.length += SequenceLength(to.row > from.row ? to.row - from.row : from.row - to.row);
  }
  return relative.length < best.length ? relative : best;
}

}  // namespace

void AppendNumber(std::string& out, int number) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (length > 0) out += digits[--length];
}

int CursorMoveLength(CursorSpot from, CursorSpot to) { return Shortest(from, to).length; }

void AppendCursorMove(CursorSpot from, CursorSpot to, std::string& out) {
  const Move move = Shortest(from, to);
  if (move.horizontal == Way::kAbsolute) {
    out += "\x1b[";
    if (to.row > 0) AppendNumber(out, to.row + 1);
    if (to.column > 0) {
      out += ';';
      AppendNumber(out, to.column + 1);
    }
    out += 'H';
    return;
  }
  if (move.vertical == Way::kForward) AppendSequence(to.row - from.row, 'B', out);
  if (move.vertical == Way::kBack) AppendSequence(from.row - to.row, 'A', out);
  switch (move.horizontal) {
    case Way::kColumn: AppendSequence(to.column + 1, 'G', out); break;
    case Way::kForward: AppendSequence(to.column - from.column, 'C', out); break;
    case Way::kBack: AppendSequence(from.column - to.column, 'D', out); break;
    case Way::kNone:
    case Way::kAbsolute: break;
  }
}

}  // namespace velmo
